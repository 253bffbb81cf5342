// The cube chain in the viewer, in a window of the size given, turned so that all three
// axes show: the picture that the window tests compare a resized window with.
// Usage: tavro_sized_viewer WIDTH HEIGHT
#include <OpenGL_lib.h>

#include <cstdlib>
#include <cstdint>
#include <vector>

#include "kocka.h"

using namespace tavro;

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    std::vector<float> vertices, colours;
    std::vector<std::uint32_t> faces;
    cube_chain(vertices, colours, faces);
    glout.open(std::atoi(argv[1]), std::atoi(argv[2]));
    glout.setVertices(vertices, colours, faces, DRAW_TRIANGLES);
    glout.rotate_abs_OC(20, -35, 0);
    glout.translate_abs(-1, 0, 0);
    glout.show();
    return 0;
}
