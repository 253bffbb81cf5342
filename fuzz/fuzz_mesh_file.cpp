// Fuzz target for the mesh viewer's file readers (meshfile/meshfile.cpp): the first byte
// picks the format (OBJ, OFF, PLY, STL), the rest is the file. A file is either refused
// with one line that names it, or read into a mesh that setVertices can take as it is:
// every vertex a finite position and a colour from 0 to 1, every index a vertex, whole
// triangles, the draw mode that suits them, one value per vertex in each property. Besides the sanitizers' checks, libFuzzer's -malloc_limit_mb catches an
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

void check_mesh(const meshfile::Mesh& m) {
    if (m.vertices.empty() || m.vertices.size() % 3 != 0) broken("no whole vertices");
    if (m.colors.size() != m.vertices.size()) broken("colours not one per vertex");
    for (float v : m.vertices)
        if (!std::isfinite(v)) broken("a position not finite");
    for (float c : m.colors)
        if (!(c >= 0 && c <= 1)) broken("a colour outside 0 to 1");
    if (m.triangles.size() % 3 != 0) broken("a part of a triangle");
    for (std::uint32_t i : m.triangles)
        if (i >= m.vertices.size() / 3) broken("an index past the vertices");
    if (m.mode != (m.triangles.empty() ? tavro::DRAW_POINTS : tavro::DRAW_TRIANGLES)) broken("a draw mode that does not suit");
    for (const meshfile::Property& p : m.properties)
        if (p.values.size() != m.vertices.size() / 3) broken("a property not one value per vertex");
    if (m.warning.find('\n') != std::string::npos) broken("a warning of more than one line");
}

void check_error(const std::string& what, const std::string& name) {
    if (what.compare(0, name.size(), name) != 0) broken("an error that does not name the file");
    if (what.find('\n') != std::string::npos) broken("an error of more than one line");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    static const meshfile::Format formats[] = {meshfile::Format::obj, meshfile::Format::off, meshfile::Format::ply,
                                               meshfile::Format::stl};
    const std::string name = "fuzz";
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    try {
        check_mesh(meshfile::parse(formats[data[0] % 4], bytes, name));
    } catch (const meshfile::Error& e) {
        check_error(e.what(), name);
    }
    return 0;
}
