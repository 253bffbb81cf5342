// A picture with no window to look at: draws a lit pyramid and saves it as a PNG file,
// then ends. The canvas draws off screen where the SDL in use can (sdl12-compat), with or
// without a display; classic SDL 1.2 shows its window for the moment it takes, and with
// no display says in one line that it needs one (xvfb-run).
// Usage: picture [FILE.png]   (default pyramid.png in the current directory)
#include <OpenGL_lib.h>

using namespace tavro;

int main(int argc, char** argv) {
    const char* file = argc > 1 ? argv[1] : "pyramid.png";
    glout.open_offscreen(320, 240);  // the picture's size; no window where SDL can help it
    // A square base and four sides, one colour per corner.
    glout.setVertices({-1, -1, -1, 1, -1, -1, 1, -1, 1, -1, -1, 1, 0, 1, 0},
                      {1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 0, 1, 1, 1},
                      {0, 1, 2, 0, 2, 3, 0, 1, 4, 1, 2, 4, 2, 3, 4, 3, 0, 4}, DRAW_TRIANGLES);
    glout.lighting(true);
    glout.translate_abs(0, 0, -5);  // in front of the eye
    glout.rotate_abs_OC(20, 30, 0);
    return glout.screenshot(file) ? 0 : 1;  // screenshot() said why on stderr
}
