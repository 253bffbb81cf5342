// Opening a mesh file as tavro-view does, measured in a process of its own (fresh memory
// on both sides, as a user's first open has).
//   tavro_bench_open write-ply FILE T   writes the scanned-looking mesh of about T triangles
//   tavro_bench_open write-stl FILE T   as a binary PLY with colours or a binary STL
//   tavro_bench_open view FILE          prints the ns from the start of reading the file to
//                                       the first frame presented: read, fit in the window,
//                                       setVertices, first frame (the window is open before)
//   tavro_bench_open floor FILE         prints the ns of the floor: reading the file's bytes
//                                       from the page cache into fresh memory, plus
//                                       setVertices of the same mesh (made before) and the
//                                       first frame
#include <OpenGL_lib.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "clock.h"
#include <tavro_meshfile.h>
#include "scan_mesh.h"

using tavro::glout;
namespace meshfile = tavro::meshfile;

namespace {

// The window and view of tavro-view, before the clock starts.
void open_window() {
    glout.open(800, 600);
    glout.rotate_abs_OC(25, -30, 0);
}

void show_first_frame(meshfile::Mesh m) {
    const tavro::DrawMode mode = m.triangles.empty() ? tavro::DRAW_POINTS : tavro::DRAW_TRIANGLES;
    glout.setVertices(std::move(m.vertices), std::move(m.colors), std::move(m.triangles), mode);
    glout.refresh();
}

long long view(const std::string& path) {
    open_window();
    const std::int64_t t0 = tavro_bench::now_ns();
    meshfile::Mesh m = meshfile::read(path);
    meshfile::fit_in_sphere(m, 2);
    show_first_frame(std::move(m));
    return tavro_bench::now_ns() - t0;
}

long long floor_of(const std::string& path) {
    meshfile::Mesh m = meshfile::read(path);
    meshfile::fit_in_sphere(m, 2);
    open_window();
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    const auto size = static_cast<std::size_t>(in.tellg());
    in.seekg(0);
    const std::int64_t t0 = tavro_bench::now_ns();
    std::unique_ptr<char[]> bytes(new char[size]);
    in.read(bytes.get(), static_cast<std::streamsize>(size));
    show_first_frame(std::move(m));
    const std::int64_t t1 = tavro_bench::now_ns();
    if (!in) std::exit(1);
    return t1 - t0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (argc == 4 && (mode == "write-ply" || mode == "write-stl")) {
        const tavro_bench::ScanMesh m = tavro_bench::scan_mesh(static_cast<std::size_t>(std::atoll(argv[3])));
        mode == "write-ply" ? tavro_bench::write_binary_ply(m, argv[2]) : tavro_bench::write_binary_stl(m, argv[2]);
        return 0;
    }
    if (argc == 3 && (mode == "view" || mode == "floor")) {
        std::printf("%lld\n", mode == "view" ? view(argv[2]) : floor_of(argv[2]));
        return 0;
    }
    std::fprintf(stderr, "usage: %s write-ply|write-stl FILE TRIANGLES | view|floor FILE\n", argv[0]);
    return 2;
}
