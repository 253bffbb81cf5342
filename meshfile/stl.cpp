// The STL reader: ASCII solids of facets, or binary triangle records, which a file is read
// in blocks for rather than held whole. Each triangle gives its corners' positions, and
// the corners at one position are welded into one vertex (WeldedCorners, reading.h).

#include "formats.h"
#include "text_lines.h"

#include <cctype>
#include <fstream>

namespace tavro::meshfile::detail {
namespace {

constexpr std::size_t kStlHeader = 84, kStlTriangle = 50;
static_assert(kStlHeader <= kStartBytes, "the first bytes of a file hold a binary STL header");

// True if `word` is the lower-case `keyword` in any case: some writers use capitals.
bool is_keyword(std::string_view word, std::string_view keyword) {
    return word.size() == keyword.size() && std::equal(word.begin(), word.end(), keyword.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == b;
           });
}

// The next line, which must begin with `keyword`; returns its words.
const Words& expect_line(TextLines& r, Words& words, std::string_view keyword) {
    if (!r.next(words)) r.fail("the file ends before '" + str(keyword) + "'");
    if (!is_keyword(words[0], keyword)) r.fail("expected '" + str(keyword) + "', found '" + str(words[0]) + "'");
    return words;
}

// "facet normal ..." up to "endfacet": three corners.
void read_stl_facet(TextLines& r, Words& words, WeldedCorners& corners) {
    expect_line(r, words, "outer");
    for (int k = 0; k < 3; ++k) {
        if (expect_line(r, words, "vertex").size() != 4) r.fail("a vertex needs 3 numbers: x y z");
        float xyz[3];
        for (std::size_t i = 1; i <= 3; ++i) xyz[i - 1] = parse_coordinate(r, words[i]);
        corners.add(xyz);
    }
    expect_line(r, words, "endloop");
    expect_line(r, words, "endfacet");
}

// The mesh of the corners read, welded into shared vertices.
Mesh welded(WeldedCorners& corners, const std::string& name, Mesh m = {}) {
    const std::size_t non_finite = corners.weld_into(m);
    return finish(std::move(m), name, non_finite);
}

// "solid NAME", facets, "endsolid NAME"; more solids may follow.
Mesh parse_stl_text(std::string_view text, const std::string& name) {
    TextLines r(text, name, 0);
    WeldedCorners corners;
    Words words;
    while (r.next(words)) {
        if (!is_keyword(words[0], "solid")) r.fail("expected 'solid', found '" + str(words[0]) + "'");
        while (true) {
            if (!r.next(words)) r.fail("the file ends before 'endsolid'");
            if (is_keyword(words[0], "endsolid")) break;
            if (!is_keyword(words[0], "facet")) r.fail("expected 'facet' or 'endsolid', found '" + str(words[0]) + "'");
            read_stl_facet(r, words, corners);
        }
    }
    if (corners.size() == 0) r.fail("no triangles in the file");
    return welded(corners, name);
}

// The size a binary file of the header's triangle count has; `start`: its first 84 bytes.
std::uint64_t stl_binary_size(std::string_view start) {
    return kStlHeader + std::uint64_t{kStlTriangle} * decode<std::uint32_t>(start.data() + 80, ByteOrder::little);
}

// True if the first 84 bytes hold no control character: a binary header's triangle count
// has a zero byte below 2^24 triangles, and more would need gigabytes.
bool is_text(std::string_view start) {
    return std::none_of(start.begin(), start.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x20 && c != '\n' && c != '\r' && c != '\t';
    });
}

// Text when the file begins with "solid" (in any case, after blanks) and is text.
bool looks_like_stl_text(std::string_view start) {
    const std::size_t first = std::min(start.find_first_not_of(" \t\r\n"), start.size());
    return is_keyword(start.substr(first, 5), "solid") && is_text(start);
}

// Binary when the size is exactly what a binary header would announce, else text when it
// looks like text (after a UTF-8 byte-order mark) or begins with a UTF-16 byte-order mark,
// else binary. `start`: the first 84 bytes of a file of `size` bytes.
bool stl_is_binary(std::string_view start, std::uint64_t size) {
    if (stl_binary_by_size(start, size)) return true;
    return !utf16_order(start) && !looks_like_stl_text(without_utf8_mark(start));
}

// A binary file of `size` bytes: 80 bytes of header and the triangle count (`start`),
// then per triangle the normal, three corners (12 little-endian floats) and two bytes of
// attributes. `next_block(n)` hands over the next n whole triangle records; the header is
// checked against the size before.
template <class NextBlock>
Mesh read_stl_binary(std::string_view start, std::uint64_t size, const std::string& name, NextBlock next_block) {
    const Place file{name};
    if (size < kStlHeader) file.fail("not an STL file (no 'solid' line, and too short for a binary header)");
    if (stl_binary_size(start) > size && is_text(start))
        file.fail("not an STL file (no 'solid' line, and text where a binary header has its triangle count)");
    const std::uint32_t count = decode<std::uint32_t>(start.data() + 80, ByteOrder::little);
    if (stl_binary_size(start) > size) file.fail(ends_after((size - kStlHeader) / kStlTriangle, count, "triangle"));
    if (count == 0) file.fail("no triangles in the file");
    constexpr std::size_t kBlock = 16384;  // triangles handed over at once
    Mesh m;
    if (stl_binary_size(start) < size)
        add_warning(m, more_than_announced(file, std::to_string(size - stl_binary_size(start)) + " bytes more"));
    WeldedCorners corners;
    corners.reserve(std::size_t{3} * count);
    for (std::size_t t = 0; t < count;) {
        const std::string_view block = next_block(std::min<std::size_t>(kBlock, count - t));
        for (std::size_t at = 0; at < block.size(); at += kStlTriangle, ++t) {
            float xyz[9];
            for (std::size_t k = 0; k < 9; ++k)
                xyz[k] = decode<float>(block.data() + at + 12 + 4 * k, ByteOrder::little);
            for (std::size_t k = 0; k < 9; k += 3) corners.add(xyz + k);
        }
    }
    return welded(corners, name, std::move(m));
}

}  // namespace

bool stl_binary_by_size(std::string_view start, std::uint64_t size) {
    return size >= kStlHeader && stl_binary_size(start.substr(0, kStlHeader)) == size;
}

Mesh parse_stl(std::string_view bytes, const std::string& name, bool) {
    if (bytes.empty()) Place{name, 1}.fail("empty file");
    const std::string_view start = bytes.substr(0, kStlHeader);
    if (!stl_is_binary(start, bytes.size())) return parse_stl_text(without_utf8_mark(bytes), name);
    std::size_t at = kStlHeader;
    return read_stl_binary(start, bytes.size(), name, [&](std::size_t n) {
        at += n * kStlTriangle;
        return bytes.substr(at - n * kStlTriangle, n * kStlTriangle);
    });
}

// A binary STL file read in blocks as it is parsed, not held whole; nothing for a text
// one (then `in` is back at its start).
std::optional<Mesh> read_stl_binary_file(std::ifstream& in, std::uint64_t size, const std::string& name) {
    char header[kStlHeader] = {};
    const std::size_t start_size = static_cast<std::size_t>(std::min<std::uint64_t>(size, kStlHeader));
    const bool read_start = size > 0 && in.read(header, static_cast<std::streamsize>(start_size));
    if (read_start) refuse_other_kinds(Format::stl, std::string_view(header, start_size), size, name);
    if (!read_start || !stl_is_binary(std::string_view(header, start_size), size)) {
        in.clear();
        in.seekg(0);
        return std::nullopt;
    }
    std::vector<char> buffer;
    return read_stl_binary(std::string_view(header, start_size), size, name, [&](std::size_t n) {
        buffer.resize(n * kStlTriangle);
        if (!in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()))) throw_changed(name);
        return std::string_view(buffer.data(), buffer.size());
    });
}

}  // namespace tavro::meshfile::detail
