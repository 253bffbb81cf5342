// Text over a picture: a title at the top-left, a note at the bottom-right that stays in
// its corner whatever the window's size, and a label at each corner of a pyramid that
// follows the model as it turns. Saves the picture as a PNG file and ends.
// Usage: labels [FILE.png]   (default labels.png in the current directory)
#include <OpenGL_lib.h>

using namespace tavro;

int main(int argc, char** argv) {
    const char* file = argc > 1 ? argv[1] : "labels.png";
    glout.open_offscreen(480, 360);
    glout.setVertices({-1, -1, -1, 1, -1, -1, 1, -1, 1, -1, -1, 1, 0, 1, 0},
                      {1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 0, 1, 1, 1},
                      {0, 1, 2, 0, 2, 3, 0, 1, 4, 1, 2, 4, 2, 3, 4, 3, 0, 4}, DRAW_TRIANGLES);
    glout.lighting(true);
    glout.translate_abs(0, 0, -5);
    glout.rotate_abs_OC(20, 30, 0);

    glout.text(10, 10, "A pyramid, its corners labelled", 20);  // from the top-left
    glout.text(-10, -10, "480 x 360 pixels");                   // from the bottom-right
    glout.label(0, 1, 0, "apex (0, 1, 0)");                     // model coordinates
    glout.label(1, -1, 1, "(1, -1, 1)");
    glout.label(-1, -1, 1, "(-1, -1, 1)");
    glout.label(-1, -1, -1, "(-1, -1, -1)");
    return glout.screenshot(file) ? 0 : 1;
}
