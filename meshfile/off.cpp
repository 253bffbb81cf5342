// The OFF reader and its relatives' (COFF, NOFF, STOFF...): counts, vertex lines with what
// the header word announces, and faces.

#include "formats.h"
#include "text_lines.h"

namespace tavro::meshfile::detail {
namespace {

// What the header word announces in each vertex line besides x y z.
struct OffLayout {
    bool normal = false;   // N: nx ny nz
    bool colour = false;   // C: r g b or r g b a
    bool texture = false;  // ST: s t
};

// Reads the header word's prefixes in their order: ST, C, N (then 4 or n, which are
// refused). Fails for a word that ends in "OFF" but is no OFF header.
OffLayout off_layout(const TextLines& r, std::string_view word) {
    OffLayout layout;
    std::string_view rest = word.substr(0, word.size() - 3);
    const auto take = [&](std::string_view prefix) {
        if (rest.substr(0, prefix.size()) != prefix) return false;
        rest.remove_prefix(prefix.size());
        return true;
    };
    layout.texture = take("ST");
    layout.colour = take("C");
    layout.normal = take("N");
    if (take("4") || take("n")) r.fail("OFF files of other than 3 dimensions are not read (" + str(word) + ")");
    if (!rest.empty()) r.fail("unknown header '" + str(word) + "'");
    return layout;
}

bool is_off_header(std::string_view word) {
    return word.size() >= 3 && word.substr(word.size() - 3) == "OFF";
}

// The header and counts line: returns the layout, vertices and faces.
std::pair<OffLayout, std::pair<std::uint32_t, std::uint32_t>> read_off_counts(TextLines& r, Words& words) {
    if (!r.next(words)) r.fail("empty file");
    OffLayout layout;
    if (is_off_header(words[0])) {
        layout = off_layout(r, words[0]);
        words.erase(words.begin());
        if (!words.empty() && words[0] == "BINARY") r.fail("binary OFF files are not read");
        if (words.empty() && !r.next(words)) r.fail("the file ends before the counts line");
    }
    // The edge count is not used and may be left out, but when given it must be a number.
    if (words.size() != 2 && words.size() != 3) r.fail("expected the counts line: vertices faces [edges]");
    if (words.size() == 3) parse_count(r, words[2]);
    const std::uint32_t vertices = parse_count(r, words[0]);
    if (vertices == 0) r.fail("no vertices in the file");
    return {layout, {vertices, parse_count(r, words[1])}};
}

// The colours of an OFF file as written: whole numbers from 0 to 255 unless any is
// written with a decimal point or exponent, then all from 0 to 1. Decided once the whole
// file is read.
class OffColours {
public:
    void add(const TextLines& r, const Words& words, std::size_t first) {
        for (std::size_t i = first; i < first + 3; ++i) {
            const float v = parse_float(r, words[i]);
            if (v < 0) r.fail("bad colour value '" + str(words[i]) + "'");
            if (v > largest_) {
                largest_ = v;
                largest_line_ = r.line();
            }
            decimals_ = decimals_ || words[i].find_first_of(".eE") != std::string_view::npos;
            raw_.push_back(v);
        }
    }

    // The colours from 0 to 1; fails for a value over 1 in a file of decimal colours.
    std::vector<float> scaled(const std::string& name) {
        const float scale = !decimals_ && largest_ > 1 ? 1 / 255.f : 1;
        if (largest_ * scale > 1) Place{name, largest_line_}.fail("colour value over 1 (or over 255 in whole numbers)");
        for (float& v : raw_) v *= scale;
        return std::move(raw_);
    }

private:
    std::vector<float> raw_;
    float largest_ = 0;
    long long largest_line_ = 0;
    bool decimals_ = false;
};

// "3 numbers: x y z", "6 or 7 numbers: x y z r g b [a]" and so on.
std::string off_vertex_shape(const OffLayout& layout) {
    const std::size_t n = 3 + (layout.normal ? 3 : 0) + (layout.colour ? 3 : 0) + (layout.texture ? 2 : 0);
    return std::to_string(n) + (layout.colour ? " or " + std::to_string(n + 1) : "") + " numbers: x y z" +
           (layout.normal ? " nx ny nz" : "") + (layout.colour ? " r g b [a]" : "") + (layout.texture ? " s t" : "");
}

void add_off_vertex(const TextLines& r, const Words& words, const OffLayout& layout, Mesh& m, OffColours& colours) {
    const std::size_t fixed = 3 + (layout.normal ? 3 : 0) + (layout.texture ? 2 : 0);
    const bool alpha = layout.colour && words.size() == fixed + 4;
    if (words.size() != fixed + (layout.colour ? 3 : 0) + (alpha ? 1 : 0))
        r.fail("a vertex needs " + off_vertex_shape(layout));
    for (std::size_t i = 0; i < 3; ++i) m.vertices.push_back(parse_coordinate(r, words[i]));
    for (std::size_t i = 3; i < words.size(); ++i) parse_any_number(r, words[i]);  // all must be numbers
    for (std::size_t i = 3; layout.normal && i < 6; ++i) m.normals.push_back(parse_float(r, words[i]));
    if (layout.colour) colours.add(r, words, 3 + (layout.normal ? 3 : 0));
}

void add_off_face(const TextLines& r, const Words& words, Mesh& m, Corners& corners) {
    const std::uint32_t n = parse_count(r, words[0]);
    if (n < 3) r.fail("a face needs at least 3 vertices");
    if (words.size() - 1 < n) r.fail("the face lists fewer than its " + std::to_string(n) + " vertices");
    corners.clear();
    for (std::uint32_t i = 1; i <= n; ++i) {
        const long long v = parse_integer(r, words[i]);
        if (v < 0 || v >= static_cast<long long>(vertex_count(m)))
            r.fail(vertex_out_of_range(words[i], vertex_count(m)));
        corners.push_back(static_cast<std::uint32_t>(v));
    }
    add_face(corners, m);
}

// Reads `count` lines, handing each to `add`; `what` names them when the file ends early.
template <class Add>
void read_lines(TextLines& r, std::uint64_t count, std::string_view what, Add add) {
    Words words;
    for (std::uint64_t i = 0; i < count; ++i) {
        if (!r.next(words))
            r.fail(ends_after(i, count, what));
        add(words);
    }
}

}  // namespace

Mesh parse_off(std::string_view bytes, const std::string& name, bool) {
    const std::string_view text = without_utf8_mark(bytes);
    TextLines r(text, name);
    Mesh m;
    Words words;
    const auto header = read_off_counts(r, words);
    const OffLayout& layout = header.first;
    const auto& counts = header.second;
    OffColours colours;
    Corners corners;
    m.vertices.reserve(3 * affordable(counts.first, text.size(), 6));
    read_lines(r, counts.first, "vertex", [&](const Words& w) { add_off_vertex(r, w, layout, m, colours); });
    read_lines(r, counts.second, "face", [&](const Words& w) { add_off_face(r, w, m, corners); });
    add_warning(m, warn_of_more_lines(r));
    if (layout.colour) m.colors = colours.scaled(name);
    return finish(std::move(m), name);
}

}  // namespace tavro::meshfile::detail
