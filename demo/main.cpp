// The cube-chain demo: six cubes, each half the size of the one before, in the library's
// interactive viewer. Left drag turns, middle drag rolls, right drag pans, left + right
// drag turns the view, the wheel moves nearer or farther, 'l' switches lighting, 'w'
// switches to the wireframe and back. Closing the window ends the program.
#include <OpenGL_lib.h>

#include "kocka.h"

int main(int, char**) {
    std::vector<float> Colors;
    std::vector<float> Vertices;
    std::vector<std::uint32_t> Indices;
    cube_chain(Vertices, Colors, Indices);

    tavro::glout.open(640, 480);
    tavro::glout.setVertices(Vertices, Colors, Indices, tavro::DRAW_TRIANGLES);
    tavro::glout.show();
    return 0;
}
