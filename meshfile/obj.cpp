// The OBJ reader: vertices, faces, polylines and points, and the normals the faces give
// their vertices.

#include "formats.h"
#include "text_lines.h"

namespace tavro::meshfile::detail {
namespace {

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

// The vertex colours of a file, as written: from 0 to 1, or from 0 to 255 as some
// exporters write them. Which scale a file uses shows only once all its colours are read
// (a value over 1 may come last), so they are kept as written and scaled at the end.
struct ObjColours {
    float largest = 0;

    void add(const TextLines& r, std::string_view word, Mesh& m) {
        const float c = parse_float(r, word);
        if (c < 0 || c > 255) r.fail("bad colour value '" + str(word) + "' (colours are from 0 to 1, or from 0 to 255)");
        largest = std::max(largest, c);
        m.colors.push_back(c);
    }

    // The colours from 0 to 1: divided by 255 where one of them is over 1.
    void scale(Mesh& m) const {
        if (largest <= 1) return;
        for (float& c : m.colors) c /= 255;
    }
};

// "v x y z", "v x y z w" or "v x y z r g b".
void add_obj_vertex(const TextLines& r, const Words& words, Mesh& m, ObjColours& colours) {
    const std::size_t numbers = words.size() - 1;
    if (numbers != 3 && numbers != 4 && numbers != 6)
        r.fail("a vertex needs x y z, optionally followed by r g b (found " + std::to_string(numbers) +
               " numbers)");
    for (std::size_t i = 1; i <= 3; ++i) m.vertices.push_back(parse_coordinate(r, words[i]));
    if (numbers == 4) parse_any_number(r, words[4]);
    for (std::size_t i = 4; numbers == 6 && i <= 6; ++i) colours.add(r, words[i], m);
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

}  // namespace

Mesh parse_obj(std::string_view bytes, const std::string& name, bool) {
    TextLines r(without_utf8_mark(bytes), name, '#', is_obj_name);
    Mesh m;
    Corners corners;
    std::size_t line_elements = 0, point_elements = 0;
    ObjNormals normals;
    ObjColours colours;
    for (Words words; r.next(words);) {
        if (words[0] == "v") {
            add_obj_vertex(r, words, m, colours);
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
    colours.scale(m);
    m.normals = normals.per_vertex(vertex_count(m));
    return finish(std::move(m), name);
}

}  // namespace tavro::meshfile::detail
