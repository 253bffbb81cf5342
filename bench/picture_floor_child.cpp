// A floor of tavro-view -o's memory: a process that only builds the arrays the canvas's
// own mesh stores of a mesh file (read, fitted, made two-sided, the file's mesh released;
// tavro-view stored them so before it drew through the scene) and draws one frame
// of them, lit, into the back buffer of a width x height window, as a picture is drawn:
// 6 units ahead, turned 25 degrees about x and -30 about y, as tavro-view's picture shows
// the model (llvmpipe's memory for a frame depends on what is in view).
// Usage: tavro_bench_picture_floor FILE WIDTH HEIGHT
#include <SDL_opengl.h>

#include <cstdio>
#include <cstdlib>

#include "raw_gl.h"
#include <tavro_meshfile.h>

namespace {

tavro_bench::StoredArrays stored_arrays_of(const char* path) {
    tavro::meshfile::Mesh m = tavro::meshfile::read(path);
    tavro::meshfile::fit_in_sphere(m, 2);
    return tavro_bench::two_sided(m.vertices, m.colors, m.triangles);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s FILE WIDTH HEIGHT\n", argv[0]);
        return 2;
    }
    const tavro_bench::StoredArrays stored = stored_arrays_of(argv[1]);
    if (!tavro_bench::raw_open(std::atoi(argv[2]), std::atoi(argv[3]))) return 1;
    glTranslatef(0, 0, -6);
    glRotatef(25, 1, 0, 0);
    glRotatef(-30, 0, 1, 0);
    glEnable(GL_LIGHTING);
    tavro_bench::raw_picture_filled(stored);
    glFinish();
    return 0;
}
