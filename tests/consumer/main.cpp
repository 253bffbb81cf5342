// A library user's program: opens the window, draws one triangle and ends with status 0.
#include <OpenGL_lib.h>

using namespace tavro;

int main() {
    if (!glout) return 1;  // the canvas was made before main
    glout.open(320, 240);
    glout.setVertices({0, 0, 0, 1, 0, 0, 0, 1, 0}, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 1, 2}, DRAW_TRIANGLES);
    glout.translate_abs(0, 0, -3);
    glout.refresh();
    return 0;
}
