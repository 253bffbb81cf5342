// What a mesh of the scene costs on the renderer the process gets (TAVRO_RENDERER):
// tavro_bench_scene TRIANGLES STYLE FRAMES opens a 640 x 480 window, adds the grid surface
// as a mesh of the scene (STYLE: smooth, flat, unlit or wireframe) and prints the
// process's resident bytes that the mesh added, once drawn, the bytes of the arrays it
// was given, the shortest of FRAMES frames (refresh and glFinish, ms), the shortest of
// FRAMES picks at the window's middle (ms) and the renderer's name. Everything the library
// keeps counts in the bytes: its own arrays (the index list, the colours) and the buffer
// objects the GL holds (on Mesa's software renderer they live in the process too).
#include <OpenGL_lib.h>
#include <SDL_opengl.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "mesh.h"

namespace {

// Resident bytes of the process.
double resident_bytes() {
    std::ifstream statm("/proc/self/statm");
    double pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<double>(sysconf(_SC_PAGESIZE));
}

// The shortest of `runs` runs of `work`, in ms.
template <class Work>
double shortest_ms(int runs, Work work) {
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    return best;
}

struct Added {
    tavro::mesh_id id;
    double given;  // bytes of the arrays handed over
};

// The grid surface of `triangles` as a mesh of the scene in `mode`.
Added add_grid(std::size_t triangles, const std::string& mode) {
    tavro_bench::Mesh m = tavro_bench::grid_triangles(triangles, tavro_bench::Order::coherent);
    const double given = static_cast<double>(m.positions.size() * 4 + m.colours.size() * 4 + m.indices.size() * 4);
    tavro::mesh_style look;
    look.smooth = mode == "smooth";
    look.lit = mode != "unlit";
    if (mode == "wireframe") look.mode = tavro::DRAW_WIREFRAME;
    const tavro::mesh_id id =
        tavro::glout.add_mesh(std::move(m.positions), std::move(m.indices), look, std::move(m.colours));
    return {id, given};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s TRIANGLES smooth|flat|unlit|wireframe FRAMES\n", argv[0]);
        return 2;
    }
    const int frames = std::stoi(argv[3]);
    // Freed arrays go back to the system at once: the figure is what stays.
    mallopt(M_MMAP_THRESHOLD, 64 * 1024);
    mallopt(M_TRIM_THRESHOLD, 0);
    const std::string mode = argv[2];
    tavro::glout.open(640, 480);
    tavro::glout.lighting(true);
    // The grid (x and y from -1 to 1) seen from 3 units away, tilted, as the other frames
    // of the benchmark see it.
    tavro::glout.translate_abs(0, 0, -3);
    tavro::glout.rotate_abs_OC(-35, 0, 20);
    // A small mesh of the same style drawn first: the window's own buffers and the code
    // that Mesa's software renderer compiles for the style (about 14 MB, whatever the
    // mesh's size) are in place before the figure starts.
    const tavro::mesh_id small = add_grid(1000, mode).id;
    tavro::glout.refresh();
    tavro::glout.remove_mesh(small);
    // The bytes are counted once the mesh is handed over, before its first frame: a frame
    // makes Mesa's software renderer keep memory of its own for the triangles it bins
    // (about 50 bytes a triangle in view), which a GPU keeps on the card.
    const double before = resident_bytes();
    const Added big = add_grid(std::stoul(argv[1]), mode);
    malloc_trim(0);
    const double kept = resident_bytes() - before;
    // The frames with the allocator's usual reuse of freed memory.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024);
    const double frame = shortest_ms(frames, [] {
        tavro::glout.refresh();
        glFinish();
    });
    const double pick = shortest_ms(frames, [] { tavro::glout.pick_pixel(320, 240); });
    std::printf("%.0f %.0f %.3f %.3f %s\n", kept, big.given, frame, pick, tavro::glout.renderer());
    return 0;
}
