// Fuzz target for the mesh viewer's file readers (meshfile/): the first byte
// picks the format (OBJ, OFF, PLY, STL), the rest is the file. A file is either refused
// with one line that names it, or read into a mesh that setVertices can take as it is:
// every vertex a finite position and a colour from 0 to 1, every index a vertex, whole
// triangles and segments, the draw mode that suits them and only the index array it
// reads, one value per vertex in each property, one-line warnings that name the file.
// Besides the sanitizers' checks, libFuzzer's -malloc_limit_mb catches an
// allocation that the input's size does not justify.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tavro_meshfile.h"

namespace meshfile = tavro::meshfile;

namespace {

[[noreturn]] void broken(const char* what) {
    std::fprintf(stderr, "mesh file invariant broken: %s\n", what);
    std::abort();
}

const std::string kName = "fuzz";  // the file name given to the reader

// One line that begins with the file's name.
void check_line(const std::string& line, const std::string& what) {
    if (line.compare(0, kName.size(), kName) != 0) broken((what + " that does not name the file").c_str());
    if (line.find('\n') != std::string::npos) broken((what + " of more than one line").c_str());
}

void check_mesh(const meshfile::Mesh& m) {
    if (m.vertices.empty() || m.vertices.size() % 3 != 0) broken("no whole vertices");
    if (m.colors.size() != m.vertices.size()) broken("colours not one per vertex");
    for (float v : m.vertices)
        if (!std::isfinite(v)) broken("a position not finite");
    for (float c : m.colors)
        if (!(c >= 0 && c <= 1)) broken("a colour outside 0 to 1");
    if (m.triangles.size() % 3 != 0) broken("a part of a triangle");
    if (m.lines.size() % 2 != 0) broken("a part of a line segment");
    for (const std::vector<std::uint32_t>* indices : {&m.triangles, &m.lines})
        for (std::uint32_t i : *indices)
            if (i >= m.vertices.size() / 3) broken("an index past the vertices");
    const tavro::DrawMode suits =
        !m.triangles.empty() ? tavro::DRAW_TRIANGLES : !m.lines.empty() ? tavro::DRAW_LINES : tavro::DRAW_POINTS;
    if (m.mode != suits) broken("a draw mode that does not suit");
    if (m.mode != tavro::DRAW_LINES && !m.lines.empty()) broken("line segments beside triangles");
    for (const meshfile::Property& p : m.properties)
        if (p.values.size() != m.vertices.size() / 3) broken("a property not one value per vertex");
    for (const std::string& warning : m.warnings) check_line(warning, "a warning");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    static const meshfile::Format formats[] = {meshfile::Format::obj, meshfile::Format::off, meshfile::Format::ply,
                                               meshfile::Format::stl};
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    try {
        check_mesh(meshfile::parse(formats[data[0] % 4], bytes, kName));
    } catch (const meshfile::Error& e) {
        check_line(e.what(), "an error");
    }
    return 0;
}
