// What a mesh of the scene keeps: tavro_bench_scene_memory TRIANGLES MODE opens a window,
// adds the grid surface as a mesh of the scene (MODE: smooth, flat or unlit) and prints
// the process's resident bytes that the mesh added, once drawn, and the bytes of the
// arrays it was given. Everything the library keeps counts: its own arrays (the index
// list, the colours) and the buffer objects the GL holds (on Mesa's software renderer
// they live in the process too).
#include <OpenGL_lib.h>
#include <malloc.h>
#include <unistd.h>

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

struct Added {
    tavro::mesh_id id;
    double given;  // bytes of the arrays handed over
};

// The grid surface of `triangles` as a mesh of the scene in `mode`, drawn once.
Added add_grid(std::size_t triangles, const std::string& mode) {
    tavro_bench::Mesh m = tavro_bench::grid_triangles(triangles, tavro_bench::Order::coherent);
    const double given = static_cast<double>(m.positions.size() * 4 + m.colours.size() * 4 + m.indices.size() * 4);
    const tavro::mesh_id id = tavro::glout.add_mesh(std::move(m.positions), std::move(m.indices), tavro::DRAW_TRIANGLES,
                                                    std::move(m.colours));
    tavro::mesh_style look = tavro::glout.get_mesh_style(id);
    look.smooth = mode == "smooth";
    look.lit = mode != "unlit";
    tavro::glout.set_mesh_style(id, look);
    tavro::glout.refresh();
    return {id, given};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s TRIANGLES smooth|flat|unlit\n", argv[0]);
        return 2;
    }
    // Freed arrays go back to the system at once: the figure is what stays.
    mallopt(M_MMAP_THRESHOLD, 64 * 1024);
    mallopt(M_TRIM_THRESHOLD, 0);
    const std::string mode = argv[2];
    tavro::glout.open(320, 240);
    tavro::glout.lighting(true);
    // A small mesh of the same style drawn first: the window's own buffers and the code
    // that Mesa's software renderer compiles for the style (about 14 MB, whatever the
    // mesh's size) are in place before the figure starts.
    tavro::glout.remove_mesh(add_grid(1000, mode).id);
    const double before = resident_bytes();
    const Added big = add_grid(std::stoul(argv[1]), mode);
    malloc_trim(0);
    std::printf("%.0f %.0f\n", resident_bytes() - before, big.given);
    return 0;
}
