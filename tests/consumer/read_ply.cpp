// A library user's program that reads a PLY file through the installed mesh-file
// component, colours it by its vertex property `quality` through the colour map viridis,
// draws it and saves the picture.
// Usage: read_ply PICTURE FILE.ply; status 0 when the picture is saved, 2 for a file that
// cannot be read or has no quality, 1 for a picture not saved.
#include <OpenGL_lib.h>
#include <tavro_colormap.h>
#include <tavro_meshfile.h>

#include <iostream>
#include <utility>

using namespace tavro;

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    meshfile::Mesh m;
    try {
        m = meshfile::read(argv[2]);
    } catch (const meshfile::Error& e) {
        std::cerr << e.what() << '\n';
        return 2;
    }
    const std::vector<float>* quality = meshfile::property(m, "quality");
    if (!quality) {
        std::cerr << argv[2] << ": no vertex property 'quality'\n";
        return 2;
    }
    m.colors = colormap::colours(*quality, colormap::Map("viridis"));
    meshfile::fit_in_sphere(m, 1);
    glout.open(320, 240);
    glout.setVertices(std::move(m.vertices), std::move(m.colors), std::move(m.triangles), m.mode);
    glout.translate_abs(0, 0, -3);
    glout.rotate_abs_OC(40, 0, 0);
    if (!glout.screenshot(argv[1])) return 1;
    glout.refresh();
    return 0;
}
