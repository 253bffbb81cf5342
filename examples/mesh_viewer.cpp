// Shows a Wavefront OBJ or OFF file in the library's viewer.
// Usage: mesh_viewer FILE.obj | FILE.off
// Drag to turn, wheel to zoom, 'l' lighting, 'w' wireframe; close the window to end.
// A file that cannot be read gets one line on stderr and exit status 2.
#include <OpenGL_lib.h>

#include <iostream>

#include "mesh_file.h"

using namespace tavro;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: mesh_viewer FILE.obj | FILE.off\n";
        return 2;
    }
    meshfile::Mesh mesh;
    try {
        mesh = meshfile::read(argv[1]);
    } catch (const meshfile::Error& e) {
        std::cerr << "mesh_viewer: " << e.what() << '\n';
        return 2;
    }
    meshfile::fit_in_sphere(mesh, 2);  // whatever its size, the model fills the window

    glout.open(800, 600);
    glout.setVertices(mesh.vertices, mesh.colors, mesh.triangles,
                      mesh.triangles.empty() ? DRAW_POINTS : DRAW_TRIANGLES);
    glout.rotate_abs_OC(25, -30, 0);  // seen from a little above and to the side
    glout.show();
    return 0;
}
