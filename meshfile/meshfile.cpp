#include "tavro_meshfile.h"

#include "polygons.h"

#include <tavro_colormap.h>
#include <sys/mman.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <optional>
#include <utility>

namespace tavro::meshfile {
namespace {

using Words = std::vector<std::string_view>;
using Corners = std::vector<std::uint32_t>;

std::string str(std::string_view s) { return std::string(s); }

// The plural of `what`: "vertices", "faces", "line segments"... or "NAME records" for
// the other elements of a file.
std::string plural(std::string_view what) {
    static const char* const nouns[] = {"face",        "triangle",     "line segment",
                                        "header line", "line element", "point element"};
    if (what == "vertex") return "vertices";
    if (std::find(std::begin(nouns), std::end(nouns), what) != std::end(nouns)) return str(what) + "s";
    return str(what) + " records";
}

// "the file ends after 2 of 3 vertices": what a file cut short is told.
std::string ends_after(std::uint64_t read, std::uint64_t announced, std::string_view what) {
    return "the file ends after " + std::to_string(read) + " of " + std::to_string(announced) + " " + plural(what);
}

// The one message for a face corner that names no vertex; `so_far` for a format whose
// faces may only use the vertices before them.
std::string vertex_out_of_range(std::string_view number, std::uint64_t vertices, bool so_far = false) {
    return "vertex number " + str(number) + " out of range (" + std::to_string(vertices) + " vertices" +
           (so_far ? " so far)" : ")");
}

// Where something is in a file: its name and, in text, the line (from 1), or 0 for binary
// data and for the file as a whole. Every message and warning the readers give begins here.
struct Place {
    const std::string& file;
    long long line = 0;

    // "FILE:LINE: what" or "FILE: what".
    std::string tell(const std::string& what) const {
        return file + (line > 0 ? ":" + std::to_string(line) : "") + ": " + what;
    }

    [[noreturn]] void fail(const std::string& what) const { throw Error(tell(what)); }
};

// ---- memory -----------------------------------------------------------------------------

// Room for `n` elements in `v`, in 2 MiB huge pages where the kernel offers them (the whole
// 2 MiB blocks inside the room): a mesh's arrays are written once right after they are
// made, and on fresh 4 KiB pages every first write of a page is a page fault.
template <class T>
void reserve_in_huge_pages(std::vector<T>& v, std::size_t n) {
    v.reserve(n);
    constexpr std::uintptr_t huge_page = std::uintptr_t{2} << 20;
    const auto start = reinterpret_cast<std::uintptr_t>(v.data());
    const std::uintptr_t first = (start + huge_page - 1) & ~(huge_page - 1);
    const std::uintptr_t end = (start + n * sizeof(T)) & ~(huge_page - 1);
    if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);  // advice only
}

// ---- bytes ------------------------------------------------------------------------------

enum class ByteOrder { little, big };

template <std::size_t N> struct BitsOf;
template <> struct BitsOf<1> { using type = std::uint8_t; };
template <> struct BitsOf<2> { using type = std::uint16_t; };
template <> struct BitsOf<4> { using type = std::uint32_t; };
template <> struct BitsOf<8> { using type = std::uint64_t; };

// The bytes b[0] ... b[n-1] as one n-byte number, least significant first (little) or
// most significant first (big). Written as one expression, which compilers turn into a
// single load, byte-swapped when the order is not the machine's.
template <class Bits, std::size_t... K>
Bits assemble(const unsigned char* b, ByteOrder order, std::index_sequence<K...>) {
    constexpr std::size_t last = sizeof...(K) - 1;
    if (order == ByteOrder::little) return static_cast<Bits>(((Bits{b[K]} << 8 * K) | ...));
    return static_cast<Bits>(((Bits{b[K]} << 8 * (last - K)) | ...));
}

// The value of type T stored in the sizeof(T) bytes at `p` in the given byte order,
// whatever the order of the machine: the one way binary data is decoded.
template <class T>
T decode(const char* p, ByteOrder order) {
    using Bits = typename BitsOf<sizeof(T)>::type;
    const Bits bits = assemble<Bits>(reinterpret_cast<const unsigned char*>(p), order,
                                     std::make_index_sequence<sizeof(T)>());
    T v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// ---- text -------------------------------------------------------------------------------

// Whether the words after `keyword` are a name or a remark that the reader does not use.
using IsFreeText = bool (*)(std::string_view keyword);

bool no_free_text(std::string_view) { return false; }

// Reads text line by line: skips blank lines and comments, splits the rest into words and
// knows the line number for messages.
class TextLines {
public:
    // `comment`: the character that starts a comment, or 0 for none. `free_text`: the
    // keywords whose lines may, like comments, be in any 8-bit encoding.
    TextLines(std::string_view text, const std::string& name, char comment = '#',
              IsFreeText free_text = no_free_text)
        : text_(text), name_(name), comment_(comment), free_text_(free_text) {}

    // The words of the next line that has any; false at the end of the text.
    bool next(Words& words) {
        while (pos_ < text_.size()) {
            const std::size_t end = std::min(text_.find('\n', pos_), text_.size());
            std::string_view line = text_.substr(pos_, end - pos_);
            pos_ = end + 1;
            ++line_;
            if (comment_ != 0) line = line.substr(0, line.find(comment_));
            split(line, words);
            // Once the comment, which may be in any 8-bit encoding, is cut off.
            check_text(line, !words.empty() && free_text_(words[0]));
            if (!words.empty()) return true;
        }
        return false;
    }

    [[noreturn]] void fail(const std::string& what) const { place().fail(what); }

    // The line last read (the first before any).
    Place place() const { return {name_, std::max(line_, 1LL)}; }
    // Where the text after the line last read starts.
    std::size_t position() const { return std::min(pos_, text_.size()); }
    long long line() const { return line_; }

private:
    // Text outside comments is UTF-8 (any 8-bit encoding on a line of free text) without
    // control characters other than tab and carriage return.
    void check_text(std::string_view line, bool any_8bit) const {
        for (std::size_t i = 0; i < line.size();) {
            const bool eight_bit = any_8bit && static_cast<unsigned char>(line[i]) >= 0x80;
            const std::size_t n = eight_bit ? 1 : text_char_length(line, i);
            if (n == 0) {
                char code[8];
                std::snprintf(code, sizeof code, "0x%02x", static_cast<unsigned char>(line[i]));
                fail(std::string("not a text file (byte ") + code + ")");
            }
            i += n;
        }
    }

    // Bytes in the character at line[i], or 0 for a control character or bad UTF-8.
    static std::size_t text_char_length(std::string_view line, std::size_t i) {
        const unsigned char c = static_cast<unsigned char>(line[i]);
        if (c < 0x80) return (c < 0x20 && c != '\t' && c != '\r') || c == 0x7f ? 0 : 1;
        const std::size_t n = c >= 0xc2 && c < 0xe0 ? 2 : c >= 0xe0 && c < 0xf0 ? 3 : c >= 0xf0 && c < 0xf5 ? 4 : 0;
        for (std::size_t k = 1; k < n; ++k)
            if (i + k >= line.size() || (static_cast<unsigned char>(line[i + k]) & 0xc0) != 0x80) return 0;
        return n;
    }

    static void split(std::string_view line, Words& words) {
        words.clear();
        constexpr std::string_view blanks = " \t\r";
        for (std::size_t at = line.find_first_not_of(blanks); at != std::string_view::npos;) {
            const std::size_t end = std::min(line.find_first_of(blanks, at), line.size());
            words.push_back(line.substr(at, end - at));
            at = line.find_first_not_of(blanks, end);
        }
    }

    std::string_view text_;
    const std::string& name_;
    char comment_;
    IsFreeText free_text_;
    std::size_t pos_ = 0;
    long long line_ = 0;
};

// ---- encodings ------------------------------------------------------------------------

// Text that begins with a UTF-8 byte-order mark, without it; other bytes as they are.
std::string_view without_utf8_mark(std::string_view bytes) {
    constexpr std::string_view mark = "\xef\xbb\xbf";
    return bytes.substr(0, 3) == mark ? bytes.substr(3) : bytes;
}

// The byte order of text that begins with a UTF-16 byte-order mark, or nothing.
std::optional<ByteOrder> utf16_order(std::string_view bytes) {
    if (bytes.substr(0, 2) == "\xff\xfe") return ByteOrder::little;
    if (bytes.substr(0, 2) == "\xfe\xff") return ByteOrder::big;
    return std::nullopt;
}

void append_utf8(std::string& out, std::uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
        return;
    }
    static const unsigned lead[] = {0, 0xc0, 0xe0, 0xf0};  // 110xxxxx, 1110xxxx, 11110xxx
    const int tail = c < 0x800 ? 1 : c < 0x10000 ? 2 : 3;
    out += static_cast<char>(lead[tail] | (c >> (6 * tail)));
    for (int k = tail - 1; k >= 0; --k) out += static_cast<char>(0x80 | ((c >> (6 * k)) & 0x3f));
}

// UTF-16 text in the byte order of its byte-order mark, as UTF-8 without the mark; fails
// for bytes that are no UTF-16 (an odd number of them, a lone surrogate).
std::string utf8_of_utf16(std::string_view bytes, ByteOrder order, const std::string& name) {
    const auto fail = [&](std::size_t at) {
        Place{name}.fail("not UTF-16 text, though it begins with a UTF-16 byte-order mark (byte " +
                         std::to_string(at) + ")");
    };
    if (bytes.size() % 2) fail(bytes.size() - 1);
    std::string out;
    out.reserve(bytes.size() / 2);
    for (std::size_t i = 2; i < bytes.size(); i += 2) {
        std::uint32_t c = decode<std::uint16_t>(bytes.data() + i, order);
        const bool high = c >= 0xd800 && c < 0xdc00;
        const std::uint32_t low = high && i + 2 < bytes.size() ? decode<std::uint16_t>(bytes.data() + i + 2, order) : 0;
        if (low >= 0xdc00 && low < 0xe000) {
            c = 0x10000 + ((c - 0xd800) << 10) + (low - 0xdc00);
            i += 2;
        } else if (c >= 0xd800 && c < 0xe000) {
            fail(i);
        }
        append_utf8(out, c);
    }
    return out;
}

// Reads the whole word as a number of type T, written as C writes it (a "+" allowed, no
// hexadecimal); false if it is not one or out of T's range.
template <class T>
bool read_number(std::string_view word, T& v) {
    if (word.size() > 1 && word[0] == '+' && word[1] != '-') word.remove_prefix(1);
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
    return ec == std::errc() && end == word.data() + word.size();
}

// Any number as C writes it, "nan" and "inf" included; fails for a word that is none.
double parse_any_number(const TextLines& r, std::string_view word) {
    double v = 0;
    if (!read_number(word, v)) r.fail("bad number '" + str(word) + "'");
    return v;
}

// A number that a float holds, finite.
double parse_number(const TextLines& r, std::string_view word) {
    const double v = parse_any_number(r, word);
    if (!(std::abs(v) <= std::numeric_limits<float>::max())) r.fail("bad number '" + str(word) + "'");
    return v;
}

float parse_float(const TextLines& r, std::string_view word) { return static_cast<float>(parse_number(r, word)); }

// A value read as a double, as a float: beyond the float range, an infinity; NaN stays
// NaN. A coordinate that is not finite leaves its vertex out (see leave_out_non_finite).
float to_float(double v) {
    constexpr double kMax = std::numeric_limits<float>::max();
    return v > kMax ? std::numeric_limits<float>::infinity() : v < -kMax ? -std::numeric_limits<float>::infinity()
                                                                         : static_cast<float>(v);
}

// A coordinate in text: any number; one that is not finite as a float leaves its vertex out.
float parse_coordinate(const TextLines& r, std::string_view word) { return to_float(parse_any_number(r, word)); }

long long parse_integer(const TextLines& r, std::string_view word) {
    long long v = 0;
    if (!read_number(word, v)) r.fail("bad whole number '" + str(word) + "'");
    return v;
}

std::uint32_t parse_count(const TextLines& r, std::string_view word) {
    const long long n = parse_integer(r, word);
    if (n < 0 || n > std::numeric_limits<std::int32_t>::max()) r.fail("bad count " + str(word));
    return static_cast<std::uint32_t>(n);
}

// ---- the mesh being built -----------------------------------------------------------------

std::size_t vertex_count(const Mesh& m) { return m.vertices.size() / 3; }

// Cuts the polygon into triangles inside its outline.
void add_face(const Corners& corners, Mesh& m) { detail::add_polygon(corners, m.vertices, m.triangles); }

void add_warning(Mesh& m, std::string line) {
    if (!line.empty()) m.warnings.push_back(std::move(line));
}

// "1 triangle", "5 triangles".
std::string count_of(std::size_t n, std::string_view what) {
    return std::to_string(n) + " " + (n == 1 ? str(what) : plural(what));
}

// Without branches: the three tests are cheaper than a mispredicted jump, and loops over
// many vertices stay straight.
bool is_finite_vertex(const float* p) { return std::isfinite(p[0]) & std::isfinite(p[1]) & std::isfinite(p[2]); }

std::size_t count_non_finite(const std::vector<float>& vertices) {
    std::size_t n = 0;
    for (std::size_t i = 0; i + 2 < vertices.size(); i += 3) n += !is_finite_vertex(&vertices[i]);
    return n;
}

constexpr std::uint32_t kLeftOut = std::numeric_limits<std::uint32_t>::max();

// Keeps the groups of `size` vertex numbers whose vertices all stay, renumbered by
// `new_number`; returns how many groups are left out.
std::size_t renumber(std::vector<std::uint32_t>& indices, std::size_t size,
                     const std::vector<std::uint32_t>& new_number) {
    std::size_t kept = 0;
    for (std::size_t g = 0; g + size <= indices.size(); g += size) {
        bool whole = true;
        for (std::size_t k = 0; k < size; ++k) whole = whole && new_number[indices[g + k]] != kLeftOut;
        for (std::size_t k = 0; whole && k < size; ++k) indices[kept + k] = new_number[indices[g + k]];
        kept += whole ? size : 0;
    }
    const std::size_t left_out = (indices.size() - kept) / size;
    indices.resize(kept);
    return left_out;
}

// Keeps the `width` values of each vertex that stays, in their new places.
void keep_vertex_values(std::vector<float>& values, std::size_t width, const std::vector<std::uint32_t>& new_number) {
    std::size_t kept = 0;
    for (std::size_t k = 0; k < new_number.size(); ++k)
        if (new_number[k] != kLeftOut) std::copy_n(&values[width * k], width, &values[width * kept++]);
    values.resize(width * kept);
}

// Leaves out the `non_finite` vertices that have a NaN or infinite coordinate, with their
// colours and other values and the triangles and segments that use them, and says so in
// one warning; fails when no vertex is left.
void leave_out_non_finite(Mesh& m, const std::string& name, std::size_t non_finite) {
    if (non_finite == 0) return;
    const std::size_t total = vertex_count(m);
    if (non_finite >= total)
        Place{name}.fail("no vertex has finite coordinates (" + count_of(total, "vertex") + ", all NaN or infinite)");
    std::vector<std::uint32_t> new_number(total, kLeftOut);
    std::uint32_t kept = 0;
    for (std::size_t k = 0; k < total; ++k)
        if (is_finite_vertex(&m.vertices[3 * k])) new_number[k] = kept++;
    if (m.colors.size() == m.vertices.size())
        keep_vertex_values(m.colors, 3, new_number);
    else
        m.colors.clear();  // coloured by height once the vertices are known
    if (m.normals.size() == m.vertices.size()) keep_vertex_values(m.normals, 3, new_number);
    keep_vertex_values(m.vertices, 3, new_number);
    for (Property& p : m.properties) keep_vertex_values(p.values, 1, new_number);
    const std::size_t triangles = renumber(m.triangles, 3, new_number), segments = renumber(m.lines, 2, new_number);
    std::string users = triangles ? ", and " + count_of(triangles, "triangle") + " using them" : "";
    if (segments) users += ", and " + count_of(segments, "line segment") + " using them";
    add_warning(m, Place{name}.tell("left out " + std::to_string(non_finite) + " of " + count_of(total, "vertex") +
                                    " whose coordinates are NaN or infinite" + users));
}

// The mesh as it is handed out: vertices that are not finite (`non_finite` of them) left
// out; the file's own colours when every vertex has one, else colours by height (y)
// through kHeightMap over the vertices' own range; the draw mode that suits its elements.
// The PLY vertex properties nx, ny, nz as the mesh's normals, when all three are there.
void take_property_normals(Mesh& m) {
    const std::vector<float>* axes[3] = {property(m, "nx"), property(m, "ny"), property(m, "nz")};
    if (!axes[0] || !axes[1] || !axes[2]) return;
    m.normals.resize(m.vertices.size());
    for (std::size_t k = 0; k < m.normals.size() / 3; ++k)
        for (int a = 0; a < 3; ++a) m.normals[3 * k + a] = (*axes[a])[k];
}

// Normals are kept only where the file gives a finite one for every vertex.
void keep_whole_normals(Mesh& m) {
    const bool whole = m.normals.size() == m.vertices.size() &&
                       std::all_of(m.normals.begin(), m.normals.end(), [](float v) { return std::isfinite(v); });
    if (!whole) m.normals.clear();
}

Mesh finish(Mesh m, const std::string& name, std::size_t non_finite) {
    leave_out_non_finite(m, name, non_finite);
    if (m.normals.empty()) take_property_normals(m);
    keep_whole_normals(m);
    if (m.colors.size() != m.vertices.size())
        m.colors = colormap::colours(colormap::coordinate(m.vertices, 1), colormap::Map(kHeightMap));
    m.mode = !m.triangles.empty() ? DRAW_TRIANGLES : !m.lines.empty() ? DRAW_LINES : DRAW_POINTS;
    return m;
}

Mesh finish(Mesh m, const std::string& name) {
    const std::size_t non_finite = count_non_finite(m.vertices);
    return finish(std::move(m), name, non_finite);
}

// The one line said when a file holds more than it announces: "WHERE: WHAT than ...".
std::string more_than_announced(const Place& where, const std::string& what) {
    return where.tell(what + " than the file announces; they are passed over");
}

// Records announced, bounded by what `bytes` can hold at `least` bytes each: what to
// reserve room for before reading them.
std::size_t affordable(std::uint64_t announced, std::size_t bytes, std::size_t least) {
    return static_cast<std::size_t>(std::min<std::uint64_t>(announced, bytes / std::max<std::size_t>(least, 1)));
}

// ---- OBJ --------------------------------------------------------------------------------

// Statements that name something (a group, an object, a material and its file) or switch
// smoothing: none of it plays a part here, so their text may be in any encoding.
bool is_obj_name(std::string_view keyword) {
    static const char* const kinds[] = {"g", "o", "s", "mtllib", "usemtl"};
    return std::find(std::begin(kinds), std::end(kinds), keyword) != std::end(kinds);
}

// Statements that may appear in an OBJ file but play no part in the shape shown here.
bool is_passed_over(std::string_view keyword) {
    static const char* const kinds[] = {"vt", "vp"};
    return is_obj_name(keyword) || std::find(std::begin(kinds), std::end(kinds), keyword) != std::end(kinds);
}

// "v x y z", "v x y z w" or "v x y z r g b".
void add_obj_vertex(const TextLines& r, const Words& words, Mesh& m) {
    const std::size_t numbers = words.size() - 1;
    if (numbers != 3 && numbers != 4 && numbers != 6)
        r.fail("a vertex needs x y z, optionally followed by r g b (found " + std::to_string(numbers) +
               " numbers)");
    for (std::size_t i = 1; i <= 3; ++i) m.vertices.push_back(parse_coordinate(r, words[i]));
    if (numbers == 4) parse_any_number(r, words[4]);
    for (std::size_t i = 4; numbers == 6 && i <= 6; ++i) {
        const float c = parse_float(r, words[i]);
        if (c < 0 || c > 1) r.fail("bad colour value '" + str(words[i]) + "' (colours are from 0 to 1)");
        m.colors.push_back(c);
    }
}

// A face corner "i", "i/t", "i//n" or "i/t/n": the vertex number, from 0.
std::uint32_t obj_corner(const TextLines& r, std::string_view word, std::size_t count) {
    const std::string_view number = word.substr(0, word.find('/'));
    long long i = parse_integer(r, number);
    if (i < 0) i += static_cast<long long>(count) + 1;  // -1 is the last vertex so far
    if (i < 1 || i > static_cast<long long>(count))
        r.fail(vertex_out_of_range(number, count, true));
    return static_cast<std::uint32_t>(i - 1);
}

// The vertex numbers of an element ("f", "l" or "p") of at least `least` vertices.
const Corners& obj_corners(const TextLines& r, const Words& words, std::size_t least, const char* what,
                           const Mesh& m, Corners& corners) {
    if (words.size() - 1 < least) r.fail(std::string("a ") + what + " needs at least " + count_of(least, "vertex"));
    corners.clear();
    for (std::size_t i = 1; i < words.size(); ++i) corners.push_back(obj_corner(r, words[i], vertex_count(m)));
    return corners;
}

// The file's "vn" normals and the one each vertex is given by the faces' "i//n" or
// "i/t/n" corners. A vertex that the faces give two different normals (the corners of a
// sharp edge) makes the file's normals unusable as one normal per vertex.
struct ObjNormals {
    std::vector<float> given;             // x, y, z per "vn" line
    std::vector<std::uint32_t> of_vertex;  // the "vn" number of each vertex, or kNone
    bool usable = true;
    static constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

    void add(const TextLines& r, const Words& words) {
        if (words.size() != 4) r.fail("a normal needs x y z (found " + std::to_string(words.size() - 1) + " numbers)");
        for (std::size_t i = 1; i <= 3; ++i) given.push_back(parse_float(r, words[i]));
    }

    // The normal numbers of the face corners `words`, whose vertices are `corners`.
    void note(const TextLines& r, const Words& words, const Corners& corners) {
        for (std::size_t i = 1; usable && i < words.size(); ++i) {
            const std::size_t slash = words[i].rfind('/');
            if (slash == std::string_view::npos || words[i].find('/') == slash) {
                usable = false;  // a corner without a normal
                break;
            }
            long long n = parse_integer(r, words[i].substr(slash + 1));
            if (n < 0) n += static_cast<long long>(given.size() / 3) + 1;
            if (n < 1 || n > static_cast<long long>(given.size() / 3)) r.fail("no normal " + str(words[i]));
            set(corners[i - 1], static_cast<std::uint32_t>(n - 1));
        }
    }

    void set(std::uint32_t vertex, std::uint32_t normal) {
        if (of_vertex.size() <= vertex) of_vertex.resize(vertex + 1, kNone);
        std::uint32_t& mine = of_vertex[vertex];
        if (mine != kNone && mine != normal && !std::equal(&given[3 * mine], &given[3 * mine + 3], &given[3 * normal]))
            usable = false;
        mine = normal;
    }

    // One normal per vertex, or none.
    std::vector<float> per_vertex(std::size_t vertices) const {
        std::vector<float> normals;
        if (!usable || of_vertex.size() != vertices ||
            std::find(of_vertex.begin(), of_vertex.end(), kNone) != of_vertex.end())
            return normals;
        for (std::uint32_t n : of_vertex) normals.insert(normals.end(), &given[3 * n], &given[3 * n + 3]);
        return normals;
    }
};

// A polyline "l a b c ...": the segments a-b, b-c, ...
void add_obj_line(const Corners& corners, Mesh& m) {
    for (std::size_t i = 0; i + 1 < corners.size(); ++i) m.lines.insert(m.lines.end(), {corners[i], corners[i + 1]});
}

// A mesh is shown as one kind of element: faces if it has any, else lines. Leaves out the
// line elements beside faces and the point elements beside faces or lines, with a warning
// that names them.
void keep_one_shape(Mesh& m, const std::string& name, std::size_t line_elements, std::size_t point_elements) {
    const bool faces = !m.triangles.empty();
    if (!faces) line_elements = 0;
    if (!faces && m.lines.empty()) point_elements = 0;
    if (line_elements + point_elements == 0) return;
    if (faces) m.lines.clear();
    std::string left_out = line_elements ? count_of(line_elements, "line element") + " ('l')" : "";
    if (point_elements)
        left_out += (line_elements ? " and " : "") + count_of(point_elements, "point element") + " ('p')";
    add_warning(m, Place{name}.tell(std::string("only the ") + (faces ? "faces" : "lines") + " are shown, not the " +
                                    left_out));
}

Mesh parse_obj(std::string_view text, const std::string& name) {
    TextLines r(text, name, '#', is_obj_name);
    Mesh m;
    Corners corners;
    std::size_t line_elements = 0, point_elements = 0;
    ObjNormals normals;
    for (Words words; r.next(words);) {
        if (words[0] == "v") {
            add_obj_vertex(r, words, m);
        } else if (words[0] == "vn") {
            normals.add(r, words);
        } else if (words[0] == "f") {
            add_face(obj_corners(r, words, 3, "face", m, corners), m);
            normals.note(r, words, corners);
        } else if (words[0] == "l") {
            add_obj_line(obj_corners(r, words, 2, "line", m, corners), m);
            ++line_elements;
        } else if (words[0] == "p") {
            obj_corners(r, words, 1, "point element", m, corners);  // every vertex is shown as a point
            ++point_elements;
        } else if (!is_passed_over(words[0])) {
            r.fail("unknown statement '" + str(words[0]) + "'");
        }
    }
    if (r.line() == 0) r.fail("empty file");
    if (m.vertices.empty()) r.fail("no vertices in the file");
    keep_one_shape(m, name, line_elements, point_elements);
    m.normals = normals.per_vertex(vertex_count(m));
    return finish(std::move(m), name);
}

// ---- OFF --------------------------------------------------------------------------------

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

// The warning for lines after the announced ones, or nothing.
std::string warn_of_more_lines(TextLines& r) {
    Words words;
    if (!r.next(words)) return {};
    return more_than_announced(r.place(), "more lines");
}

Mesh parse_off(std::string_view text, const std::string& name) {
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

// ---- PLY --------------------------------------------------------------------------------

enum class Type { i8, u8, i16, u16, i32, u32, f32, f64 };

struct TypeName {
    const char* name;
    Type type;
};
const TypeName kTypeNames[] = {
    {"char", Type::i8},   {"int8", Type::i8},     {"uchar", Type::u8},  {"uint8", Type::u8},
    {"short", Type::i16}, {"int16", Type::i16},   {"ushort", Type::u16}, {"uint16", Type::u16},
    {"int", Type::i32},   {"int32", Type::i32},   {"uint", Type::u32},  {"uint32", Type::u32},
    {"float", Type::f32}, {"float32", Type::f32}, {"double", Type::f64}, {"float64", Type::f64},
};

std::size_t size_of(Type t) {
    static const std::size_t sizes[] = {1, 1, 2, 2, 4, 4, 4, 8};
    return sizes[static_cast<int>(t)];
}

bool is_whole(Type t) { return t != Type::f32 && t != Type::f64; }

// The largest value of a colour of type `t`: 1 for floats, 65535 for ushort, else 255.
double colour_scale(Type t) { return !is_whole(t) ? 1 : t == Type::u16 ? 65535 : 255; }

struct PlyProperty {
    std::string name;
    Type type;
    bool list = false;
    Type count_type = Type::u8;  // for a list
};

struct PlyElement {
    std::string name;
    std::uint64_t count;
    std::vector<PlyProperty> properties;
};

enum class Encoding { ascii, little, big };

struct PlyHeader {
    Encoding encoding = Encoding::ascii;
    std::vector<PlyElement> elements;
    std::string passed_over;  // the warning for header lines that are no PLY keyword, or empty
};

// Lines of remarks, whose text may be in any encoding.
bool is_ply_remark(std::string_view keyword) { return keyword == "comment" || keyword == "obj_info"; }

// One warning for the header lines that begin with no PLY keyword: how many, and where
// the first one is.
class PassedOverLines {
public:
    void add(const TextLines& r, std::string_view first_word) {
        if (count_++ == 0) first_ = r.place().tell(""), word_ = str(first_word);
    }
    std::string warning() const {
        if (count_ == 0) return {};
        return first_ + "passed over " + count_of(count_, "header line") + " that begin" + (count_ == 1 ? "s" : "") +
               " with no PLY keyword (the first with '" + word_ + "')";
    }

private:
    std::size_t count_ = 0;
    std::string first_;  // "FILE:LINE: " of the first
    std::string word_;
};

Type ply_type(const TextLines& r, std::string_view word) {
    for (const TypeName& t : kTypeNames)
        if (word == t.name) return t.type;
    r.fail("unknown property type '" + str(word) + "'");
}

void read_ply_format(const TextLines& r, const Words& words, PlyHeader& h) {
    if (words.size() != 3) r.fail("expected 'format ENCODING 1.0'");
    if (words[1] == "ascii")
        h.encoding = Encoding::ascii;
    else if (words[1] == "binary_little_endian")
        h.encoding = Encoding::little;
    else if (words[1] == "binary_big_endian")
        h.encoding = Encoding::big;
    else
        r.fail("unknown format '" + str(words[1]) + "'");
}

void read_ply_element(const TextLines& r, const Words& words, PlyHeader& h) {
    if (words.size() != 3) r.fail("expected 'element NAME COUNT'");
    const long long n = parse_integer(r, words[2]);
    if (n < 0 || n > std::numeric_limits<std::uint32_t>::max()) r.fail("bad count " + str(words[2]));
    h.elements.push_back({str(words[1]), static_cast<std::uint64_t>(n), {}});
}

void read_ply_property(const TextLines& r, const Words& words, PlyHeader& h) {
    if (h.elements.empty()) r.fail("a property before any element");
    PlyProperty p;
    if (words.size() == 5 && words[1] == "list") {
        p.list = true;
        p.count_type = ply_type(r, words[2]);
        if (!is_whole(p.count_type)) r.fail("a list's count must be of a whole-number type");
        p.type = ply_type(r, words[3]);
    } else if (words.size() == 3) {
        p.type = ply_type(r, words[1]);
    } else {
        r.fail("expected 'property TYPE NAME' or 'property list COUNT-TYPE TYPE NAME'");
    }
    p.name = str(words.back());
    h.elements.back().properties.push_back(std::move(p));
}

// Reads the header up to "end_header"; leaves `r` at the first byte of the data.
PlyHeader read_ply_header(TextLines& r) {
    Words words;
    if (!r.next(words)) r.fail("empty file");
    if (words.size() != 1 || words[0] != "ply") r.fail("not a PLY file (it must begin with 'ply')");
    PlyHeader h;
    PassedOverLines passed_over;
    bool has_format = false;
    while (true) {
        if (!r.next(words)) r.fail("the file ends before 'end_header'");
        const std::string_view key = words[0];
        if (key == "end_header") break;
        if (key == "format")
            read_ply_format(r, words, h), has_format = true;
        else if (key == "element")
            read_ply_element(r, words, h);
        else if (key == "property")
            read_ply_property(r, words, h);
        else if (!is_ply_remark(key))
            passed_over.add(r, key);  // an exporter's own line, such as "Created by ..."
    }
    if (!has_format) r.fail("no 'format' line in the header");
    h.passed_over = passed_over.warning();
    return h;
}

// The values of an ASCII PLY file: one record a line.
class AsciiValues {
public:
    explicit AsciiValues(TextLines& r) : r_(r) {}

    void begin(const PlyElement& e, std::uint64_t i) {
        if (!r_.next(words_))
            r_.fail(ends_after(i, e.count, e.name));
        at_ = 0;
    }

    double value(Type t) {
        if (at_ >= words_.size()) r_.fail("fewer values on the line than its element has");
        const std::string_view word = words_[at_++];
        if (!is_whole(t)) return parse_any_number(r_, word);  // a coordinate may be NaN
        const long long v = parse_integer(r_, word);
        if (!fits(v, t)) r_.fail("value " + str(word) + " out of range for its type");
        return static_cast<double>(v);
    }

    void end() const {
        if (at_ < words_.size()) r_.fail("more values on the line than its element has");
    }

    [[noreturn]] void fail(const std::string& what) const { r_.fail(what); }

    std::string trailing_warning() { return warn_of_more_lines(r_); }

private:
    static bool fits(long long v, Type t) {
        static const long long low[] = {-128, 0, -32768, 0, -2147483648LL, 0};
        static const long long high[] = {127, 255, 32767, 65535, 2147483647LL, 4294967295LL};
        const int k = static_cast<int>(t);
        return v >= low[k] && v <= high[k];
    }

    TextLines& r_;
    Words words_;
    std::size_t at_ = 0;
};

// The values of a binary PLY file, in either byte order.
class BinaryValues {
public:
    BinaryValues(std::string_view data, const std::string& name, ByteOrder order)
        : data_(data), file_{name}, order_(order) {}

    void begin(const PlyElement& e, std::uint64_t i) { element_ = &e, record_ = i; }

    double value(Type t) {
        const std::size_t n = size_of(t);
        if (data_.size() - at_ < n) file_.fail(ends_after(record_, element_->count, element_->name));
        const char* p = data_.data() + at_;
        at_ += n;
        switch (t) {
        case Type::i8: return decode<std::int8_t>(p, order_);
        case Type::u8: return decode<std::uint8_t>(p, order_);
        case Type::i16: return decode<std::int16_t>(p, order_);
        case Type::u16: return decode<std::uint16_t>(p, order_);
        case Type::i32: return decode<std::int32_t>(p, order_);
        case Type::u32: return decode<std::uint32_t>(p, order_);
        case Type::f32: return decode<float>(p, order_);
        case Type::f64: return decode<double>(p, order_);
        }
        return 0;
    }

    void end() {}

    // The bytes not read yet, and passing over `n` of them (at most rest().size()).
    std::string_view rest() const { return data_.substr(at_); }
    void pass_over(std::size_t n) { at_ += n; }
    ByteOrder order() const { return order_; }

    [[noreturn]] void fail(const std::string& what) const {
        file_.fail(element_->name + " " + std::to_string(record_ + 1) + " of " + std::to_string(element_->count) +
                   ": " + what);
    }

    std::string trailing_warning() const {
        if (at_ == data_.size()) return {};
        return more_than_announced(file_, std::to_string(data_.size() - at_) + " bytes more");
    }

private:
    std::string_view data_;
    Place file_;
    ByteOrder order_;
    std::size_t at_ = 0;
    const PlyElement* element_ = nullptr;
    std::uint64_t record_ = 0;
};

// What a property of the vertex or face element means here.
// kScalar: any other single value of a vertex, kept as a Mesh::Property.
enum Role : int { kX, kY, kZ, kRed, kGreen, kBlue, kCorners, kScalar, kNone };

// The names that writers give a vertex's position and colour.
bool names_role(std::string_view name, Role role) {
    static const std::vector<std::string_view> names[] = {
        {"x"}, {"y"}, {"z"}, {"red", "r", "diffuse_red"}, {"green", "g", "diffuse_green"}, {"blue", "b", "diffuse_blue"}};
    return std::find(names[role].begin(), names[role].end(), name) != names[role].end();
}

Role vertex_role(const PlyProperty& p) {
    if (p.list) return kNone;
    for (int k = kX; k <= kBlue; ++k)
        if (names_role(p.name, static_cast<Role>(k))) return static_cast<Role>(k);
    return kScalar;
}

std::vector<Role> ply_roles(const PlyElement& e) {
    std::vector<Role> roles;
    for (const PlyProperty& p : e.properties) {
        Role role = kNone;
        if (e.name == "vertex") role = vertex_role(p);
        if (e.name == "face" && p.list && (p.name == "vertex_indices" || p.name == "vertex_index")) role = kCorners;
        roles.push_back(role);
    }
    return roles;
}


// One Mesh::Property for each kScalar property of the element, in the file's order;
// returns, for each property, its place in m.properties (or none).
std::vector<std::size_t> add_scalar_properties(const PlyElement& e, const std::vector<Role>& roles, std::size_t room,
                                               Mesh& m) {
    std::vector<std::size_t> slots(roles.size(), 0);
    for (std::size_t k = 0; k < roles.size(); ++k) {
        if (roles[k] != kScalar) continue;
        slots[k] = m.properties.size();
        m.properties.push_back({e.properties[k].name, {}});
        m.properties.back().values.reserve(room);
    }
    return slots;
}

bool has_roles(const std::vector<Role>& roles, Role first, Role last) {
    for (int k = first; k <= last; ++k)
        if (std::find(roles.begin(), roles.end(), static_cast<Role>(k)) == roles.end()) return false;
    return true;
}

// ---- The common binary layouts, read straight ----
// Most binary files that writers make have vertices of x, y, z as floats (with red, green
// and blue as bytes) and faces of a byte count and int or uint vertex numbers. Their
// records are decoded here a whole record at a time, without the general loop's value by
// value conversion through double, which took most of the time of opening a large file.
// They give the same floats in the same order. A record that the general loop would fail,
// or one cut short, is left to it, so that its message stays the same.

// Where each kept value lies in a vertex record of fixed size.
struct PlainVertex {
    std::size_t bytes = 0;          // of a record
    std::size_t at[kCorners] = {};  // the offset of x, y, z, red, green, blue
    bool coloured = false;
    struct Scalar {
        std::size_t at, slot;  // its offset, and its place in Mesh::properties
    };
    std::vector<Scalar> scalars;  // other values (normals, say), floats
};

// The layout of the element's records if they are plain vertices: x, y and z as floats,
// red, green and blue as bytes, each once, and other values as floats. `slots`: the
// places of the other values in Mesh::properties.
std::optional<PlainVertex> plain_vertex(const PlyElement& e, const std::vector<Role>& roles,
                                        const std::vector<std::size_t>& slots) {
    if (e.name != "vertex") return std::nullopt;
    PlainVertex layout;
    bool seen[kCorners] = {};
    for (std::size_t k = 0; k < roles.size(); ++k) {
        const Role role = roles[k];
        const Type wanted = role <= kZ || role == kScalar ? Type::f32 : Type::u8;
        if (role > kScalar || e.properties[k].type != wanted) return std::nullopt;
        if (role == kScalar) {
            layout.scalars.push_back({layout.bytes, slots[k]});
        } else {
            if (seen[role]) return std::nullopt;
            seen[role] = true;
            layout.at[role] = layout.bytes;
        }
        layout.bytes += size_of(wanted);
    }
    layout.coloured = seen[kRed] && seen[kGreen] && seen[kBlue];
    return layout;
}

// Reads the vertex records that the data holds whole; returns how many.
std::uint64_t read_plain_vertices(BinaryValues& in, const PlyElement& e, const PlainVertex& layout, Mesh& m) {
    const std::uint64_t n = std::min<std::uint64_t>(e.count, in.rest().size() / layout.bytes);
    const char* record = in.rest().data();
    const std::size_t first = m.vertices.size();
    m.vertices.resize(first + 3 * n);
    float* position = m.vertices.data() + first;
    float* colour = nullptr;
    if (layout.coloured) {
        m.colors.resize(first + 3 * n);
        colour = m.colors.data() + first;
    }
    for (std::uint64_t i = 0; i < n; ++i, record += layout.bytes) {
        for (int c = kX; c <= kZ; ++c) *position++ = decode<float>(record + layout.at[c], in.order());
        for (int c = kRed; colour && c <= kBlue; ++c)
            *colour++ = static_cast<float>(decode<std::uint8_t>(record + layout.at[c], in.order()) / 255.0);
        for (const PlainVertex::Scalar& v : layout.scalars)
            m.properties[v.slot].values.push_back(decode<float>(record + v.at, in.order()));
    }
    in.pass_over(n * layout.bytes);
    return n;
}

// The faces' only property, a list of vertex numbers with a byte count: its number type
// (int or uint), or nothing.
std::optional<Type> plain_face(const PlyElement& e, const std::vector<Role>& roles) {
    if (e.name != "face" || roles.size() != 1 || roles[0] != kCorners) return std::nullopt;
    const PlyProperty& p = e.properties[0];
    if (p.count_type != Type::u8 || (p.type != Type::i32 && p.type != Type::u32)) return std::nullopt;
    return p.type;
}

// A vertex number of type `t` (int or uint) at `p`, or none if it is out of range.
std::optional<std::uint32_t> plain_corner(const char* p, Type t, ByteOrder order, std::uint64_t vertices) {
    const std::int64_t v = t == Type::i32 ? std::int64_t{decode<std::int32_t>(p, order)}
                                          : std::int64_t{decode<std::uint32_t>(p, order)};
    if (v < 0 || static_cast<std::uint64_t>(v) >= vertices) return std::nullopt;
    return static_cast<std::uint32_t>(v);
}

// Reads face records while they are whole and right; returns how many.
std::uint64_t read_plain_faces(BinaryValues& in, const PlyElement& e, Type type, std::uint64_t vertices, Mesh& m) {
    Corners corners;
    std::uint64_t i = 0;
    for (; i < e.count; ++i) {
        const std::string_view rest = in.rest();
        const std::size_t n = rest.empty() ? 0 : static_cast<unsigned char>(rest[0]);
        if (n < 3 || rest.size() < 1 + 4 * n) break;
        corners.clear();
        for (std::size_t j = 0; j < n; ++j) {
            const std::optional<std::uint32_t> v = plain_corner(rest.data() + 1 + 4 * j, type, in.order(), vertices);
            if (!v) return i;
            corners.push_back(*v);
        }
        add_face(corners, m);
        in.pass_over(1 + 4 * n);
    }
    return i;
}

// The records at the start of the element that the common layouts read; the general
// loop reads the rest. Text has none.
template <class Values>
std::uint64_t read_plain_records(Values&, const PlyElement&, const std::vector<Role>&, const std::vector<std::size_t>&,
                                 std::uint64_t, Mesh&) {
    return 0;
}

std::uint64_t read_plain_records(BinaryValues& in, const PlyElement& e, const std::vector<Role>& roles,
                                 const std::vector<std::size_t>& slots, std::uint64_t vertices, Mesh& m) {
    if (const std::optional<PlainVertex> layout = plain_vertex(e, roles, slots))
        return read_plain_vertices(in, e, *layout, m);
    if (const std::optional<Type> type = plain_face(e, roles)) return read_plain_faces(in, e, *type, vertices, m);
    return 0;
}

// Reads every record of one element; keeps positions and colours of vertices and the
// corners of faces, passes over everything else.
template <class Values>
void read_ply_element_data(Values& in, const PlyElement& e, std::uint64_t vertices, std::size_t room, Mesh& m) {
    const std::vector<Role> roles = ply_roles(e);
    const std::vector<std::size_t> slots = add_scalar_properties(e, roles, room, m);
    const bool is_vertex = e.name == "vertex", is_face = e.name == "face";
    const bool coloured = is_vertex && has_roles(roles, kRed, kBlue);
    double scale[3] = {1, 1, 1};
    Corners corners;
    for (std::uint64_t i = read_plain_records(in, e, roles, slots, vertices, m); i < e.count && !e.properties.empty(); ++i) {
        in.begin(e, i);
        double kept[kCorners] = {};
        corners.clear();
        for (std::size_t k = 0; k < e.properties.size(); ++k) {
            const PlyProperty& p = e.properties[k];
            if (!p.list) {
                const double v = in.value(p.type);
                if (roles[k] < kCorners) kept[roles[k]] = v;
                if (roles[k] == kScalar) m.properties[slots[k]].values.push_back(to_float(v));
                if (roles[k] >= kRed && roles[k] <= kBlue) scale[roles[k] - kRed] = colour_scale(p.type);
                continue;
            }
            const double n = in.value(p.count_type);
            if (n < 0) in.fail("negative list length");
            for (double j = 0; j < n; ++j) {
                const double v = in.value(p.type);
                if (roles[k] != kCorners) continue;
                if (!(v >= 0 && v < static_cast<double>(vertices)) || v != std::floor(v))
                    in.fail(vertex_out_of_range(std::to_string(static_cast<long long>(v)), vertices));
                corners.push_back(static_cast<std::uint32_t>(v));
            }
            if (roles[k] == kCorners && corners.size() < 3) in.fail("a face needs at least 3 vertices");
        }
        in.end();
        if (is_face) add_face(corners, m);
        if (!is_vertex) continue;
        for (int c = kX; c <= kZ; ++c) m.vertices.push_back(to_float(kept[c]));
        for (int c = kRed; coloured && c <= kBlue; ++c) {
            const double v = kept[c] / scale[c - kRed];
            if (!(v >= 0 && v <= 1)) in.fail("colour value out of range");
            m.colors.push_back(static_cast<float>(v));
        }
    }
}

// The smallest number of bytes a record of `e` takes in the data.
std::size_t least_record_bytes(const PlyElement& e, bool binary) {
    std::size_t n = 0;
    for (const PlyProperty& p : e.properties) n += binary ? size_of(p.list ? p.count_type : p.type) : 2;
    return n;
}

template <class Values>
Mesh read_ply_data(Values& in, const PlyHeader& h, std::size_t data_bytes) {
    Mesh m;
    std::uint64_t vertices = 0;
    const auto room = [&](const PlyElement& e) {
        return affordable(e.count, data_bytes, least_record_bytes(e, h.encoding != Encoding::ascii));
    };
    for (const PlyElement& e : h.elements) {
        if (e.name == "vertex") vertices = e.count;
        if (e.name == "vertex") reserve_in_huge_pages(m.vertices, 3 * room(e)), reserve_in_huge_pages(m.colors, 3 * room(e));
        if (e.name == "face") reserve_in_huge_pages(m.triangles, 3 * room(e));
    }
    add_warning(m, h.passed_over);
    for (const PlyElement& e : h.elements) read_ply_element_data(in, e, vertices, room(e), m);
    add_warning(m, in.trailing_warning());
    return m;
}

// The header describes one vertex element with x, y and z, and faces with whole vertex
// numbers.
void check_ply_header(const TextLines& r, const PlyHeader& h) {
    bool has_vertices = false;
    for (const PlyElement& e : h.elements) {
        const std::vector<Role> roles = ply_roles(e);
        for (std::size_t k = 0; k < roles.size(); ++k)
            if (roles[k] == kCorners && !is_whole(e.properties[k].type))
                r.fail("the face element's vertex numbers must be of a whole-number type");
        if (e.name != "vertex") continue;
        if (has_vertices) r.fail("more than one vertex element in the header");
        if (!has_roles(roles, kX, kZ)) r.fail("the vertex element has no x, y and z");
        if (e.count == 0) r.fail("no vertices in the file");
        has_vertices = true;
    }
    if (!has_vertices) r.fail("no vertex element in the header");
}

// `from_utf16`: the bytes are text converted from UTF-16, which cannot hold binary data.
Mesh parse_ply(std::string_view bytes, const std::string& name, bool from_utf16) {
    TextLines r(bytes, name, 0, is_ply_remark);
    const PlyHeader h = read_ply_header(r);
    check_ply_header(r, h);
    const std::string_view data = bytes.substr(r.position());
    if (h.encoding == Encoding::ascii) {
        AsciiValues in(r);
        return finish(read_ply_data(in, h, data.size()), name);
    }
    if (from_utf16) Place{name}.fail("a UTF-16 text file cannot hold binary PLY data");
    BinaryValues in(data, name, h.encoding == Encoding::big ? ByteOrder::big : ByteOrder::little);
    return finish(read_ply_data(in, h, data.size()), name);
}

// ---- STL --------------------------------------------------------------------------------

constexpr std::size_t kStlHeader = 84, kStlTriangle = 50;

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

// "facet normal ..." up to "endfacet": three vertices.
void read_stl_facet(TextLines& r, Words& words, Mesh& m) {
    expect_line(r, words, "outer");
    for (int k = 0; k < 3; ++k) {
        if (expect_line(r, words, "vertex").size() != 4) r.fail("a vertex needs 3 numbers: x y z");
        for (std::size_t i = 1; i <= 3; ++i) m.vertices.push_back(parse_coordinate(r, words[i]));
    }
    expect_line(r, words, "endloop");
    expect_line(r, words, "endfacet");
    const auto first = static_cast<std::uint32_t>(vertex_count(m) - 3);
    m.triangles.insert(m.triangles.end(), {first, first + 1, first + 2});
}

// "solid NAME", facets, "endsolid NAME"; more solids may follow.
Mesh parse_stl_text(std::string_view text, const std::string& name) {
    TextLines r(text, name, 0);
    Mesh m;
    Words words;
    while (r.next(words)) {
        if (!is_keyword(words[0], "solid")) r.fail("expected 'solid', found '" + str(words[0]) + "'");
        while (true) {
            if (!r.next(words)) r.fail("the file ends before 'endsolid'");
            if (is_keyword(words[0], "endsolid")) break;
            if (!is_keyword(words[0], "facet")) r.fail("expected 'facet' or 'endsolid', found '" + str(words[0]) + "'");
            read_stl_facet(r, words, m);
        }
    }
    if (m.vertices.empty()) r.fail("no triangles in the file");
    return finish(std::move(m), name);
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
    if (size >= kStlHeader && stl_binary_size(start) == size) return true;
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
    // Reserved and appended, not resized: zero-filling would be one more pass over memory.
    reserve_in_huge_pages(m.vertices, std::size_t{9} * count);
    reserve_in_huge_pages(m.triangles, std::size_t{3} * count);
    std::size_t non_finite = 0;  // counted here, where the corners are at hand
    for (std::size_t t = 0; t < count;) {
        const std::string_view block = next_block(std::min<std::size_t>(kBlock, count - t));
        for (std::size_t at = 0; at < block.size(); at += kStlTriangle, ++t) {
            float xyz[9];
            for (std::size_t k = 0; k < 9; ++k)
                xyz[k] = decode<float>(block.data() + at + 12 + 4 * k, ByteOrder::little);
            for (std::size_t k = 0; k < 9; k += 3) non_finite += !is_finite_vertex(xyz + k);
            for (float f : xyz) m.vertices.push_back(f);
            for (std::uint32_t k = 0; k < 3; ++k) m.triangles.push_back(static_cast<std::uint32_t>(3 * t + k));
        }
    }
    return finish(std::move(m), name, non_finite);
}

Mesh parse_stl(std::string_view bytes, const std::string& name) {
    if (bytes.empty()) Place{name, 1}.fail("empty file");
    const std::string_view start = bytes.substr(0, kStlHeader);
    if (!stl_is_binary(start, bytes.size())) return parse_stl_text(without_utf8_mark(bytes), name);
    std::size_t at = kStlHeader;
    return read_stl_binary(start, bytes.size(), name, [&](std::size_t n) {
        at += n * kStlTriangle;
        return bytes.substr(at - n * kStlTriangle, n * kStlTriangle);
    });
}

// ---- files of other kinds ----------------------------------------------------------------

// The first bytes of files that are plainly no mesh, and what they are.
struct Magic {
    std::string_view start;
    const char* kind;
};

constexpr Magic kOtherKinds[] = {
    {"\x89PNG\r\n\x1a\n", "a PNG picture"}, {"\xff\xd8\xff", "a JPEG picture"},
    {"GIF87a", "a GIF picture"},            {"GIF89a", "a GIF picture"},
    {"PK\x03\x04", "a ZIP archive"},         {"PK\x05\x06", "a ZIP archive"},
    {"%PDF-", "a PDF document"},
};

// Refuses a file whose first bytes (`start`, of a file of `size` bytes) are those of
// another kind of file, before the format's own parser reads on and finds a fault deep
// inside. A binary STL header is 80 free bytes, so an STL file whose size matches its
// triangle count is read whatever its header begins with.
void refuse_other_kinds(Format format, std::string_view start, std::uint64_t size, const std::string& name) {
    if (format == Format::stl && size >= kStlHeader && stl_binary_size(start.substr(0, kStlHeader)) == size) return;
    static const char* const kFormats[] = {"an OBJ", "an OFF", "a PLY", "an STL"};  // in Format's order
    for (const Magic& magic : kOtherKinds)
        if (start.substr(0, magic.start.size()) == magic.start)
            Place{name}.fail(std::string("not ") + kFormats[static_cast<int>(format)] + " file (it looks like " +
                             magic.kind + ")");
}

[[noreturn]] void throw_changed(const std::string& name) {
    Place{name}.fail("read error (the file changed while it was read?)");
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

}  // namespace

Format format_of(const std::string& path) {
    std::string ext = std::filesystem::path(path).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    static const std::pair<const char*, Format> known[] = {
        {".obj", Format::obj}, {".off", Format::off}, {".ply", Format::ply}, {".stl", Format::stl}};
    for (const auto& [name, format] : known)
        if (ext == name) return format;
    Place{path}.fail("not an .obj, .off, .ply or .stl file name");
}

namespace {

// `from_utf16`: the bytes are text converted from UTF-16.
Mesh parse_format(Format format, std::string_view bytes, const std::string& name, bool from_utf16) {
    switch (format) {
    case Format::obj: return parse_obj(without_utf8_mark(bytes), name);
    case Format::off: return parse_off(without_utf8_mark(bytes), name);
    case Format::ply: return parse_ply(without_utf8_mark(bytes), name, from_utf16);
    case Format::stl: return parse_stl(bytes, name);  // a binary header may begin with any bytes
    }
    Place{name}.fail("unknown format");
}

}  // namespace

Mesh parse(Format format, std::string_view bytes, const std::string& name) {
    refuse_other_kinds(format, bytes.substr(0, kStlHeader), bytes.size(), name);
    const std::optional<ByteOrder> utf16 = utf16_order(bytes);
    if (utf16 && !(format == Format::stl && stl_is_binary(bytes.substr(0, kStlHeader), bytes.size())))
        return parse_format(format, utf8_of_utf16(bytes, *utf16, name), name, true);
    return parse_format(format, bytes, name, false);
}

Mesh read(const std::string& path) {
    const Format format = format_of(path);
    // Checked before opening: opening a named pipe waits for a writer.
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(path, ec);
    const Place file{path};
    if (std::filesystem::is_directory(status)) file.fail("is a directory");
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) file.fail("not a regular file");
    std::ifstream in(path, std::ios::binary);
    if (!in) file.fail(std::string("cannot open: ") + std::strerror(errno));
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) file.fail("cannot read: " + ec.message());
    if (format == Format::stl)
        if (std::optional<Mesh> m = read_stl_binary_file(in, size, path)) return std::move(*m);
    // Not a std::string: its zero-filling would touch every page once more.
    std::unique_ptr<char[]> bytes(new char[size]);
    if (!in.read(bytes.get(), static_cast<std::streamsize>(size)) || in.peek() != std::char_traits<char>::eof())
        throw_changed(path);
    return parse(format, std::string_view(bytes.get(), size), path);
}

const std::vector<std::uint32_t>& indices(const Mesh& mesh) {
    return mesh.mode == DRAW_LINES ? mesh.lines : mesh.triangles;
}

std::vector<std::uint32_t>& indices(Mesh& mesh) {
    return mesh.mode == DRAW_LINES ? mesh.lines : mesh.triangles;
}

const std::vector<float>* property(const Mesh& mesh, std::string_view name) {
    for (const Property& p : mesh.properties)
        if (p.name == name) return &p.values;
    return nullptr;
}

Placement fit_in_sphere(Mesh& mesh, float radius) {
    std::vector<float>& v = mesh.vertices;
    // One pass for the bounding box, one for the farthest vertex, one to move and scale:
    // with the axes in locals of their own, each pass is a plain stream over the array.
    constexpr float kMax = std::numeric_limits<float>::max();
    float low_x = kMax, low_y = kMax, low_z = kMax, high_x = -kMax, high_y = -kMax, high_z = -kMax;
    for (std::size_t i = 0; i + 2 < v.size(); i += 3) {
        low_x = std::min(low_x, v[i]), high_x = std::max(high_x, v[i]);
        low_y = std::min(low_y, v[i + 1]), high_y = std::max(high_y, v[i + 1]);
        low_z = std::min(low_z, v[i + 2]), high_z = std::max(high_z, v[i + 2]);
    }
    const float mx = low_x / 2 + high_x / 2, my = low_y / 2 + high_y / 2, mz = low_z / 2 + high_z / 2;
    double farthest = 0;  // squared until the end
    for (std::size_t i = 0; i + 2 < v.size(); i += 3) {
        const double dx = v[i] - mx, dy = v[i + 1] - my, dz = v[i + 2] - mz;
        farthest = std::max(farthest, dx * dx + dy * dy + dz * dz);
    }
    farthest = std::sqrt(farthest);
    const float scale = farthest > 0 ? static_cast<float>(radius / farthest) : 1;
    for (std::size_t i = 0; i + 2 < v.size(); i += 3) {
        v[i] = (v[i] - mx) * scale;
        v[i + 1] = (v[i + 1] - my) * scale;
        v[i + 2] = (v[i + 2] - mz) * scale;
    }
    return {{mx, my, mz}, scale};
}

}  // namespace tavro::meshfile
