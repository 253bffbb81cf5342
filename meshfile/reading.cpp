// The messages and the finishing of a mesh that every format reader shares.

#include "reading.h"

#include <tavro_colormap.h>

namespace tavro::meshfile::detail {

std::string plural(std::string_view what) {
    static const char* const nouns[] = {"face",        "triangle",     "line segment",
                                        "header line", "line element", "point element"};
    if (what == "vertex") return "vertices";
    if (std::find(std::begin(nouns), std::end(nouns), what) != std::end(nouns)) return str(what) + "s";
    return str(what) + " records";
}

std::string ends_after(std::uint64_t read, std::uint64_t announced, std::string_view what) {
    return "the file ends after " + std::to_string(read) + " of " + std::to_string(announced) + " " + plural(what);
}

std::string vertex_out_of_range(std::string_view number, std::uint64_t vertices, bool so_far) {
    return "vertex number " + str(number) + " out of range (" + std::to_string(vertices) + " vertices" +
           (so_far ? " so far)" : ")");
}

void throw_changed(const std::string& name) {
    Place{name}.fail("read error (the file changed while it was read?)");
}

void add_warning(Mesh& m, std::string line) {
    if (!line.empty()) m.warnings.push_back(std::move(line));
}

std::string count_of(std::size_t n, std::string_view what) {
    return std::to_string(n) + " " + (n == 1 ? str(what) : plural(what));
}

namespace {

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

}  // namespace

Mesh finish(Mesh m, const std::string& name, std::size_t non_finite) {
    leave_out_non_finite(m, name, non_finite);
    if (m.normals.empty()) take_property_normals(m);
    keep_whole_normals(m);
    m.file_colors = m.colors.size() == m.vertices.size();
    if (!m.file_colors) m.colors = colormap::colours(colormap::coordinate(m.vertices, 1), colormap::Map(kHeightMap));
    m.mode = !m.triangles.empty() ? DRAW_TRIANGLES : !m.lines.empty() ? DRAW_LINES : DRAW_POINTS;
    return m;
}

Mesh finish(Mesh m, const std::string& name) {
    const std::size_t non_finite = count_non_finite(m.vertices);
    return finish(std::move(m), name, non_finite);
}

std::string more_than_announced(const Place& where, const std::string& what) {
    return where.tell(what + " than the file announces; they are passed over");
}

}  // namespace tavro::meshfile::detail
