#include <OpenGL_lib.h>

int main() {
    tavro::glout.open(640, 480);
    tavro::glout.setVertices({0, 0, 0, 1, 0, 0, 0, 1, 0}, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 1, 2},
                             tavro::DRAW_TRIANGLES);
    tavro::glout.show();
}
