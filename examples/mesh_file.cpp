#include "mesh_file.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <utility>

namespace meshfile {
namespace {

using Tokens = std::vector<std::string>;

// Reads a text file line by line: skips blank lines and comments, splits the rest into
// words and knows the line number for error messages.
class LineReader {
public:
    LineReader(std::istream& in, std::string name) : in_(in), name_(std::move(name)) {}

    // The words of the next line that has any; false at the end of the file.
    bool next(Tokens& words) {
        std::string text;
        while (std::getline(in_, text)) {
            ++line_;
            check_text(text);
            words = split(text.substr(0, text.find('#')));
            if (!words.empty()) return true;
        }
        if (in_.bad()) fail("read error");
        return false;
    }

    [[noreturn]] void fail(const std::string& what) const {
        throw Error(name_ + ":" + std::to_string(std::max(line_, 1)) + ": " + what);
    }

    int line() const { return line_; }

private:
    // Text is UTF-8 without control characters other than tab and carriage return.
    void check_text(const std::string& text) const {
        for (std::size_t i = 0; i < text.size();) {
            const std::size_t n = text_char_length(text, i);
            if (n == 0) {
                char code[8];
                std::snprintf(code, sizeof code, "0x%02x", static_cast<unsigned char>(text[i]));
                fail(std::string("not a text file (byte ") + code + ")");
            }
            i += n;
        }
    }

    // Bytes in the character at text[i], or 0 for a control character or bad UTF-8.
    static std::size_t text_char_length(const std::string& text, std::size_t i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) return (c < 0x20 && c != '\t' && c != '\r') || c == 0x7f ? 0 : 1;
        const std::size_t n = c >= 0xc2 && c < 0xe0 ? 2 : c >= 0xe0 && c < 0xf0 ? 3 : c >= 0xf0 && c < 0xf5 ? 4 : 0;
        for (std::size_t k = 1; k < n; ++k)
            if (i + k >= text.size() || (static_cast<unsigned char>(text[i + k]) & 0xc0) != 0x80) return 0;
        return n;
    }

    static Tokens split(const std::string& text) {
        std::istringstream words(text);
        Tokens out;
        for (std::string w; words >> w;) out.push_back(w);
        return out;
    }

    std::istream& in_;
    std::string name_;
    int line_ = 0;
};

float parse_float(const LineReader& r, const std::string& token) {
    errno = 0;
    char* end = nullptr;
    const float v = std::strtof(token.c_str(), &end);
    if (end == token.c_str() || *end != '\0' || errno == ERANGE || !std::isfinite(v))
        r.fail("bad number '" + token + "'");
    return v;
}

long long parse_integer(const LineReader& r, const std::string& token) {
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(token.c_str(), &end, 10);
    if (end == token.c_str() || *end != '\0' || errno == ERANGE)
        r.fail("bad whole number '" + token + "'");
    return v;
}

// Appends `count` numbers from words[first...] to `out`.
void append_floats(const LineReader& r, const Tokens& words, std::size_t first, std::size_t count,
                   std::vector<float>& out) {
    for (std::size_t i = first; i < first + count; ++i) out.push_back(parse_float(r, words[i]));
}

std::size_t vertex_count(const Mesh& m) { return m.vertices.size() / 3; }

// Splits the polygon into triangles that share its first corner.
void add_fan(const std::vector<std::uint32_t>& corners, Mesh& m) {
    for (std::size_t i = 1; i + 1 < corners.size(); ++i)
        m.triangles.insert(m.triangles.end(), {corners[0], corners[i], corners[i + 1]});
}

// Blue at the lowest vertex, green half way up, red at the highest.
std::vector<float> colour_by_height(const std::vector<float>& vertices) {
    float low = std::numeric_limits<float>::max(), high = std::numeric_limits<float>::lowest();
    for (std::size_t i = 1; i < vertices.size(); i += 3) {
        low = std::min(low, vertices[i]);
        high = std::max(high, vertices[i]);
    }
    std::vector<float> colors;
    for (std::size_t i = 1; i < vertices.size(); i += 3) {
        const float t = high > low ? 2 * (vertices[i] - low) / (high - low) - 1 : 0;  // -1 to 1
        colors.insert(colors.end(), {std::max(t, 0.f), 1 - std::abs(t), std::max(-t, 0.f)});
    }
    return colors;
}

void check_has_vertices(const LineReader& r, const Mesh& m) {
    if (r.line() == 0) r.fail("empty file");
    if (m.vertices.empty()) r.fail("no vertices in the file");
}

// ---- OBJ ------------------------------------------------------------------------------

// Statements that may appear in an OBJ file but play no part in the shape shown here.
bool is_passed_over(const std::string& keyword) {
    static const char* const kinds[] = {"vt", "vn", "vp", "g", "o", "s", "mtllib", "usemtl", "l", "p"};
    return std::find(std::begin(kinds), std::end(kinds), keyword) != std::end(kinds);
}

// "v x y z", "v x y z w" or "v x y z r g b"; clears `all_coloured` for an uncoloured one.
void add_obj_vertex(const LineReader& r, const Tokens& words, Mesh& m, bool& all_coloured) {
    const std::size_t numbers = words.size() - 1;
    if (numbers != 3 && numbers != 4 && numbers != 6)
        r.fail("a vertex needs x y z, optionally followed by r g b (found " + std::to_string(numbers) +
               " numbers)");
    append_floats(r, words, 1, 3, m.vertices);
    if (numbers == 4) parse_float(r, words[4]);
    if (numbers == 6)
        append_floats(r, words, 4, 3, m.colors);
    else
        all_coloured = false;
}

// A face corner "i", "i/t", "i//n" or "i/t/n": the vertex number, from 0.
std::uint32_t obj_corner(const LineReader& r, const std::string& word, std::size_t count) {
    const std::string number = word.substr(0, word.find('/'));
    long long i = parse_integer(r, number);
    if (i < 0) i += static_cast<long long>(count) + 1;  // -1 is the last vertex so far
    if (i < 1 || i > static_cast<long long>(count))
        r.fail("vertex number " + number + " out of range (" + std::to_string(count) + " vertices so far)");
    return static_cast<std::uint32_t>(i - 1);
}

void add_obj_face(const LineReader& r, const Tokens& words, Mesh& m) {
    if (words.size() < 4) r.fail("a face needs at least 3 vertices");
    std::vector<std::uint32_t> corners;
    for (std::size_t i = 1; i < words.size(); ++i) corners.push_back(obj_corner(r, words[i], vertex_count(m)));
    add_fan(corners, m);
}

// ---- OFF ------------------------------------------------------------------------------

std::uint32_t parse_count(const LineReader& r, const std::string& word) {
    const long long n = parse_integer(r, word);
    if (n < 0 || n > std::numeric_limits<std::int32_t>::max()) r.fail("bad count " + word);
    return static_cast<std::uint32_t>(n);
}

// The counts line, after an optional "OFF" line or word: returns vertices and faces.
std::pair<std::uint32_t, std::uint32_t> read_off_counts(LineReader& r, Tokens& words) {
    if (!r.next(words)) r.fail("empty file");
    if (words[0] == "OFF") {
        words.erase(words.begin());
        if (words.empty() && !r.next(words)) r.fail("the file ends before the counts line");
    } else if (words[0].size() > 3 && words[0].compare(words[0].size() - 3, 3, "OFF") == 0) {
        r.fail("only plain OFF files are read, not " + words[0]);
    }
    if (words.size() != 3) r.fail("expected the counts line: vertices faces edges");
    parse_count(r, words[2]);  // the edge count is not used, but must be a number
    const std::uint32_t vertices = parse_count(r, words[0]);
    if (vertices == 0) r.fail("no vertices in the file");
    return {vertices, parse_count(r, words[1])};
}

void add_off_face(const LineReader& r, const Tokens& words, Mesh& m) {
    const std::uint32_t n = parse_count(r, words[0]);
    if (n < 3) r.fail("a face needs at least 3 vertices");
    if (words.size() - 1 < n) r.fail("the face lists fewer than its " + std::to_string(n) + " vertices");
    std::vector<std::uint32_t> corners;
    for (std::uint32_t i = 1; i <= n; ++i) {
        const long long v = parse_integer(r, words[i]);
        if (v < 0 || v >= static_cast<long long>(vertex_count(m)))
            r.fail("vertex number " + words[i] + " out of range (" + std::to_string(vertex_count(m)) +
                   " vertices)");
        corners.push_back(static_cast<std::uint32_t>(v));
    }
    add_fan(corners, m);
}

// Reads `count` lines, handing each to `add`; `what` names them when the file ends early.
template <class Add>
void read_off_lines(LineReader& r, std::uint32_t count, const char* what, Add add) {
    Tokens words;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (!r.next(words))
            r.fail("the file ends after " + std::to_string(i) + " of " + std::to_string(count) + " " + what);
        add(words);
    }
}

}  // namespace

Mesh read_obj(std::istream& in, const std::string& name) {
    LineReader r(in, name);
    Mesh m;
    bool all_coloured = true;
    for (Tokens words; r.next(words);) {
        if (words[0] == "v")
            add_obj_vertex(r, words, m, all_coloured);
        else if (words[0] == "f")
            add_obj_face(r, words, m);
        else if (!is_passed_over(words[0]))
            r.fail("unknown statement '" + words[0] + "'");
    }
    check_has_vertices(r, m);
    if (!all_coloured) m.colors = colour_by_height(m.vertices);
    return m;
}

Mesh read_off(std::istream& in, const std::string& name) {
    LineReader r(in, name);
    Mesh m;
    Tokens words;
    const auto [vertices, faces] = read_off_counts(r, words);
    read_off_lines(r, vertices, "vertices", [&](const Tokens& w) {
        if (w.size() != 3) r.fail("a vertex needs 3 numbers: x y z");
        append_floats(r, w, 0, 3, m.vertices);
    });
    read_off_lines(r, faces, "faces", [&](const Tokens& w) { add_off_face(r, w, m); });
    if (r.next(words)) r.fail("more lines than the counts line announces");
    m.colors = colour_by_height(m.vertices);
    return m;
}

Mesh read(const std::string& path) {
    std::string ext = std::filesystem::path(path).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    if (ext != ".obj" && ext != ".off") throw Error(path + ": not an .obj or .off file name");
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) throw Error(path + ": is a directory");
    std::ifstream in(path, std::ios::binary);
    if (!in) throw Error(path + ": cannot open: " + std::strerror(errno));
    return ext == ".obj" ? read_obj(in, path) : read_off(in, path);
}

void fit_in_sphere(Mesh& mesh, float radius) {
    std::vector<float>& v = mesh.vertices;
    float middle[3];
    double farthest = 0;
    for (int axis = 0; axis < 3; ++axis) {
        float low = std::numeric_limits<float>::max(), high = std::numeric_limits<float>::lowest();
        for (std::size_t i = axis; i < v.size(); i += 3) {
            low = std::min(low, v[i]);
            high = std::max(high, v[i]);
        }
        middle[axis] = low / 2 + high / 2;
    }
    for (std::size_t i = 0; i < v.size(); i += 3) {
        const double dx = v[i] - middle[0], dy = v[i + 1] - middle[1], dz = v[i + 2] - middle[2];
        farthest = std::max(farthest, std::sqrt(dx * dx + dy * dy + dz * dz));
    }
    const float scale = farthest > 0 ? static_cast<float>(radius / farthest) : 1;
    for (std::size_t i = 0; i < v.size(); ++i) v[i] = (v[i] - middle[i % 3]) * scale;
}

}  // namespace meshfile
