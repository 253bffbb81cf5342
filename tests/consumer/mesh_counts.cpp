// A library user's program that links the mesh-file component alone (no window, nothing
// of libtavro): reads a mesh file and prints what it holds, "VERTICES vertices, TRIANGLES
// triangles, coloured by height" for a file without colours of its own (the component
// colours it through the colour maps, which it links itself).
// Usage: mesh_counts FILE; status 0 when the file is read, 2 when it cannot be.
#include <tavro_meshfile.h>

#include <iostream>

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    tavro::meshfile::Mesh m;
    try {
        m = tavro::meshfile::read(argv[1]);
    } catch (const tavro::meshfile::Error& e) {
        std::cerr << e.what() << '\n';
        return 2;
    }
    std::cout << m.vertices.size() / 3 << " vertices, " << m.triangles.size() / 3 << " triangles, "
              << (m.file_colors ? "in the file's colours" : "coloured by height") << '\n';
    return 0;
}
