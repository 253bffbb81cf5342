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
    tavro::glout.refresh();  // the window's own buffers, before the figure starts
    const double before = resident_bytes();
    tavro_bench::Mesh m = tavro_bench::grid_triangles(std::stoul(argv[1]), tavro_bench::Order::coherent);
    const double given = static_cast<double>(m.positions.size() * 4 + m.colours.size() * 4 + m.indices.size() * 4);
    const tavro::mesh_id id = tavro::glout.add_mesh(std::move(m.positions), std::move(m.indices), tavro::DRAW_TRIANGLES,
                                                    std::move(m.colours));
    tavro::mesh_style look = tavro::glout.get_mesh_style(id);
    look.smooth = mode == "smooth";
    look.lit = mode != "unlit";
    tavro::glout.set_mesh_style(id, look);
    tavro::glout.refresh();
    malloc_trim(0);
    std::printf("%.0f %.0f\n", resident_bytes() - before, given);
    return 0;
}
