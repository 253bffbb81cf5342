// tavro-view: shows a mesh file in the library's viewer (installed with the library).
// Usage: tavro-view FILE | --help | --version
// A file that cannot be read gets one line on stderr and exit status 2; a file with more
// than it announces is shown with one warning line on stderr.
#include <OpenGL_lib.h>

#include <cstring>
#include <filesystem>
#include <iostream>
#include <utility>

#include <tavro_meshfile.h>

using namespace tavro;

namespace {

const char kUsage[] = "usage: tavro-view FILE | --help | --version\n";

const char kHelp[] =
    "Shows a mesh file in a window.\n"
    "\n"
    "Formats (by the file name's extension):\n"
    "  .obj  Wavefront OBJ: vertices (with r g b when given) and polygons\n"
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
    "Close the window to end.\n"
    "\n"
    "A file that cannot be read gets one line on stderr and exit status 2.\n";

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
    if (!mesh.warning.empty()) std::cerr << "tavro-view: warning: " << mesh.warning << '\n';
    meshfile::fit_in_sphere(mesh, 2);  // whatever its size, the model fills the window

    const DrawMode mode = mesh.triangles.empty() ? DRAW_POINTS : DRAW_TRIANGLES;
    glout.title(std::filesystem::path(argv[1]).filename().string() + " - tavro-view");
    glout.open(800, 600);
    glout.setVertices(std::move(mesh.vertices), std::move(mesh.colors), std::move(mesh.triangles), mode);
    glout.rotate_abs_OC(25, -30, 0);  // seen from a little above and to the side
    glout.show();
    return 0;
}
