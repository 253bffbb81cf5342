// Reads a mesh file with the mesh-file component (tavro::meshfile) and shows it in the
// built-in viewer: the PLY, OBJ, OFF or STL file named as the argument, or the shipped
// data/wave.ply. A file's own colours are shown; the wave has none and is coloured by
// height. A file that cannot be read gets one line, "FILE:LINE: what is wrong", and
// exit status 2. The file becomes a mesh of the scene (add_mesh), which keeps shared
// vertices and an index list as the file has them, rather than the canvas's own mesh
// (setVertices), which keeps every triangle twice with its corners split: several times
// the memory for a large file.
#include <OpenGL_lib.h>
#include <tavro_meshfile.h>

#include <iostream>
#include <string>
#include <utility>
#include <vector>

using namespace tavro;

int main(int argc, char** argv) {
    const std::string path = argc > 1 ? argv[1] : TAVRO_EXAMPLE_DATA "/wave.ply";
    meshfile::Mesh mesh;
    try {
        mesh = meshfile::read(path);
    } catch (const meshfile::Error& e) {
        std::cerr << e.what() << '\n';
        return 2;
    }
    glout.open(640, 480);
    std::vector<std::uint32_t> indices = std::move(meshfile::indices(mesh));  // triangles, or an OBJ's lines
    glout.add_mesh(std::move(mesh.vertices), std::move(indices), mesh.mode, std::move(mesh.colors),
                   std::move(mesh.normals));  // moved in: no copy
    glout.rotate_abs_OC(30, 0, 0);  // a little from above
    glout.fit_view();               // whatever its size and place, in full view
    glout.show();
    return 0;
}
