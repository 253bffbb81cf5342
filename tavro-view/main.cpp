// tavro-view: shows a mesh file in the library's viewer (installed with the library).
// Usage: tavro-view FILE | --help | --version
// A file that cannot be read gets one line on stderr and exit status 2; a file with more
// than it announces, or with parts that are left out or passed over, is shown after one
// warning line on stderr for each kind of thing.
#include <OpenGL_lib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include <tavro_meshfile.h>

using namespace tavro;

namespace {

const char kUsage[] = "usage: tavro-view FILE | --help | --version\n";

const char kHelp[] =
    "Shows a mesh file in a window.\n"
    "\n"
    "Formats (by the file name's extension):\n"
    "  .obj  Wavefront OBJ: vertices (with r g b when given) and polygons; lines (l)\n"
    "        when there are no polygons; else a point cloud\n"
    "  .off  OFF and its relatives COFF, NOFF, CNOFF, STOFF...: colours 0-255 or 0-1\n"
    "  .ply  PLY, ASCII or binary of either byte order: per-vertex colours, polygons,\n"
    "        or a point cloud when there are no faces\n"
    "  .stl  STL, ASCII or binary\n"
    "A file without colours of its own is coloured by height (blue low, red high).\n"
    "\n"
    "Mouse:\n"
    "  left drag          turn the model\n"
    "  middle drag        roll the model about the viewing axis\n"
    "  right drag         pan\n"
    "  left + right drag  turn the view about the eye point\n"
    "  wheel              nearer / farther\n"
    "Keys:\n"
    "  l                  lighting on and off\n"
    "  w                  filled triangles or the hidden-line wireframe\n"
    "  p                  save the picture as tavro-0001.png, tavro-0002.png... in the\n"
    "                     current directory\n"
    "  + / -              points larger / smaller, one pixel a press (also = and the\n"
    "                     keypad's + and -); a point cloud starts at 8 pixels for up to\n"
    "                     400 points, down to 1 pixel for more than 10,000\n"
    "Close the window to end.\n"
    "\n"
    "A file that cannot be read gets one line on stderr and exit status 2. Parts that\n"
    "the picture can do without (vertices that are not finite numbers, OBJ lines beside\n"
    "faces, PLY header lines without a keyword...) are left out or passed over with one\n"
    "warning line on stderr for each kind.\n";

constexpr int kWidth = 800, kHeight = 600;

// Pixels across each point of a cloud of `points`: a quarter of the window's smaller side
// shared out over a row of sqrt(points) points, from 1 to 8. A handful of points shows
// clearly, and the points of a dense scan do not run into one another.
float point_size_for(std::size_t points) {
    const double row = std::sqrt(static_cast<double>(std::max<std::size_t>(points, 1)));
    const double side = std::min(kWidth, kHeight) / (4 * row);
    return static_cast<float>(std::clamp(std::round(side), 1.0, 8.0));
}

// The draw mode for the mesh's shape, with the vertex numbers that the mode reads.
std::pair<DrawMode, std::vector<std::uint32_t>> elements_of(meshfile::Mesh& mesh) {
    switch (mesh.shape) {
    case meshfile::Shape::triangles: return {DRAW_TRIANGLES, std::move(mesh.triangles)};
    case meshfile::Shape::lines: return {DRAW_LINES, std::move(mesh.lines)};
    case meshfile::Shape::points: break;
    }
    return {DRAW_POINTS, {}};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << kUsage;
        return 2;
    }
    if (std::strcmp(argv[1], "--help") == 0) {
        std::cout << kUsage << kHelp;
        return 0;
    }
    if (std::strcmp(argv[1], "--version") == 0) {
        std::cout << "tavro-view " << TAVRO_VERSION_MAJOR << '.' << TAVRO_VERSION_MINOR << '.' << TAVRO_VERSION_PATCH
                  << '\n';
        return 0;
    }
    meshfile::Mesh mesh;
    try {
        mesh = meshfile::read(argv[1]);
    } catch (const meshfile::Error& e) {
        std::cerr << "tavro-view: " << e.what() << '\n';
        return 2;
    }
    for (const std::string& warning : mesh.warnings) std::cerr << "tavro-view: warning: " << warning << '\n';
    meshfile::fit_in_sphere(mesh, 2);  // whatever its size, the model fills the window

    glout.open(kWidth, kHeight);
    glout.setPointSize(point_size_for(mesh.vertices.size() / 3));
    auto [mode, indices] = elements_of(mesh);
    glout.setVertices(std::move(mesh.vertices), std::move(mesh.colors), std::move(indices), mode);
    glout.rotate_abs_OC(25, -30, 0);  // seen from a little above and to the side
    glout.show();
    return 0;
}
