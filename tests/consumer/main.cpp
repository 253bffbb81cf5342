// A library user's program: checks the header's version, opens the window, draws one
// triangle with a line of text at the top-left corner (the installed library's own font),
// saves it as a picture (the path given as the first argument, if any) and
// ends with status 0.
#include <OpenGL_lib.h>

using namespace tavro;

static_assert(TAVRO_VERSION_MAJOR >= 0 && TAVRO_VERSION_MINOR >= 0 && TAVRO_VERSION_PATCH >= 0,
              "the header gives the library's version");
// The build hands over the version that the package says it is (CMake's package version,
// or pkg-config's --modversion); it must be the header's.
#ifdef PACKAGE_VERSION_MAJOR
static_assert(TAVRO_VERSION_MAJOR == PACKAGE_VERSION_MAJOR && TAVRO_VERSION_MINOR == PACKAGE_VERSION_MINOR &&
                  TAVRO_VERSION_PATCH == PACKAGE_VERSION_PATCH,
              "the header's version is the CMake package's version");
#endif

int main(int argc, char** argv) {
    if (!glout) return 1;  // the canvas was made before main
    glout.open(320, 240);
    glout.setVertices({0, 0, 0, 1, 0, 0, 0, 1, 0}, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 1, 2}, DRAW_TRIANGLES);
    glout.translate_abs(0, 0, -3);
    glout.text(4, 4, "tavro text");
    if (argc > 1 && !glout.screenshot(argv[1])) return 1;
    glout.refresh();
    return 0;
}
