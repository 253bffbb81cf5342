// Opening a mesh file as tavro-view does, measured in a process of its own (fresh memory
// on both sides, as a user's first open has).
//   tavro_bench_open write-ply FILE T   writes the scanned-looking mesh of about T triangles
//   tavro_bench_open write-stl FILE T   as a binary PLY with colours or a binary STL
//   tavro_bench_open read FILE          prints the ns of meshfile::read of FILE, the bytes
//                                       of the mesh's arrays, and the bytes the process's
//                                       peak resident size grew by while reading
//   tavro_bench_open view FILE          prints the ns from the start of reading the file to
//                                       the first frame presented: read, fit in the window,
//                                       setVertices, first frame (the window is open before)
//   tavro_bench_open floor FILE         prints the ns of the floor: reading the file's bytes
//                                       from the page cache into fresh memory, plus
//                                       setVertices of the same mesh (made before) and the
//                                       first frame
//   tavro_bench_open picture FILE OUT   prints the ns of tavro-view -o from the start of
//                                       reading the file: read, fit, setVertices, the
//                                       picture drawn, encoded and written to OUT
//   tavro_bench_open picture-floor FILE prints the ns of its floor: reading the file's
//                                       bytes, setVertices of the same mesh (made before),
//                                       one frame drawn by hand (the canvas's calls) and
//                                       not presented, its pixels read back and PNG-encoded
//                                       in memory
//   tavro_bench_open screenshot FILE OUT prints the shortest ns of screenshot(OUT), of the
//                                       refresh and glFinish right after it (the window
//                                       shows the picture's frame, as after the key p) and
//                                       of one frame drawn (refresh and glFinish after a
//                                       present), taking turns, with the model of FILE
//                                       placed and lit as tavro-view shows it; then the
//                                       bytes of OUT and of the same picture PNG-encoded
//                                       with libpng's default compression
//   tavro_bench_open frames FILE EDGES  prints the shortest ns of seven frames (refresh
//                                       and glFinish) of the model of FILE placed and lit
//                                       as tavro-view shows it, in a window made with
//                                       EDGES "smooth" (multisampled; status 3 where the
//                                       GL gives no samples) or "jagged"
// The window (or, with no display, the off-screen surface) is made before the clock starts.
#include <OpenGL_lib.h>

#include <GL/gl.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "clock.h"
#include "proc_status.h"
#include "raw_gl.h"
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

template <class T>
std::size_t bytes_of(const std::vector<T>& v) {
    return v.capacity() * sizeof(T);
}

// The file read and nothing else (no window): its time, the bytes its mesh holds and
// the peak's growth.
void read_only(const std::string& path) {
    const long long peak = tavro_bench::status_bytes("VmHWM");
    const std::int64_t t0 = tavro_bench::now_ns();
    const meshfile::Mesh m = meshfile::read(path);
    const long long ns = tavro_bench::now_ns() - t0;
    std::size_t stored = bytes_of(m.vertices) + bytes_of(m.colors) + bytes_of(m.triangles) + bytes_of(m.lines) +
                         bytes_of(m.normals);
    for (const meshfile::Property& p : m.properties) stored += bytes_of(p.values);
    std::printf("%lld %zu %lld\n", ns, stored, tavro_bench::status_bytes("VmHWM") - peak);
}

long long view(const std::string& path) {
    open_window();
    const std::int64_t t0 = tavro_bench::now_ns();
    meshfile::Mesh m = meshfile::read(path);
    meshfile::fit_in_sphere(m, 2);
    show_first_frame(std::move(m));
    return tavro_bench::now_ns() - t0;
}

// The mesh of `path`, fitted in the window as tavro-view fits it.
meshfile::Mesh fitted(const std::string& path) {
    meshfile::Mesh m = meshfile::read(path);
    meshfile::fit_in_sphere(m, 2);
    return m;
}

// The file's bytes read from the page cache into fresh memory; ends the process if the
// file cannot be read.
void read_bytes(std::ifstream& in, std::size_t size) {
    std::unique_ptr<char[]> bytes(new char[size]);
    in.read(bytes.get(), static_cast<std::streamsize>(size));
    if (!in) std::exit(1);
}

// The floor's frame as a picture: the pixels read back and encoded as a PNG in memory
// with libpng's default compression; returns its bytes.
std::size_t encode_frame_as_png() {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = 800;
    image.height = 600;
    image.format = PNG_FORMAT_RGB;
    std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(image));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, 800, 600, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    std::vector<unsigned char> png(PNG_IMAGE_PNG_SIZE_MAX(image));
    png_alloc_size_t size = png.size();
    if (!png_image_write_to_memory(&image, png.data(), &size, 0, rgb.data(), 0, nullptr)) std::exit(1);
    return size;
}

// The model where tavro-view's viewer and its pictures show it: 6 units ahead, lit.
void place_and_light() {
    glout.translate_abs(0, 0, -6);
    glout.lighting(true);
}

// Times `work` on the mesh of `path` (read and fitted before the clock starts), after the
// file's bytes have been read as the clock's first step; `as_picture` places and lights
// the model first, as the picture shows it.
template <class Work>
long long floor_with(const std::string& path, bool as_picture, Work work) {
    meshfile::Mesh m = fitted(path);
    open_window();
    if (as_picture) place_and_light();
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    const auto size = static_cast<std::size_t>(in.tellg());
    in.seekg(0);
    const std::int64_t t0 = tavro_bench::now_ns();
    read_bytes(in, size);
    work(std::move(m));
    return tavro_bench::now_ns() - t0;
}

long long floor_of(const std::string& path) { return floor_with(path, false, show_first_frame); }

long long picture_floor(const std::string& path) {
    const meshfile::Mesh m = fitted(path);
    const tavro_bench::StoredArrays stored = tavro_bench::two_sided(m.vertices, m.colors, m.triangles);
    return floor_with(path, true, [&](meshfile::Mesh m) {
        glout.setVertices(std::move(m.vertices), std::move(m.colors), std::move(m.triangles), tavro::DRAW_TRIANGLES);
        tavro_bench::raw_picture_filled(stored);
        encode_frame_as_png();
    });
}

// As tavro-view -o does it: the mesh read, fitted, placed and lit, then the picture saved.
long long picture(const std::string& path, const std::string& out) {
    open_window();
    const std::int64_t t0 = tavro_bench::now_ns();
    meshfile::Mesh m = meshfile::read(path);
    meshfile::fit_in_sphere(m, 2);
    const tavro::DrawMode mode = m.triangles.empty() ? tavro::DRAW_POINTS : tavro::DRAW_TRIANGLES;
    glout.setVertices(std::move(m.vertices), std::move(m.colors), std::move(m.triangles), mode);
    place_and_light();
    if (!glout.screenshot(out)) std::exit(1);
    return tavro_bench::now_ns() - t0;
}

// Nanoseconds that `work` takes.
template <class Work>
long long timed(Work work) {
    const std::int64_t t0 = tavro_bench::now_ns();
    work();
    return tavro_bench::now_ns() - t0;
}

// One frame presented, its drawing finished.
void frame() {
    glout.refresh();
    glFinish();
}

// Frames of a window made with or without smooth edges: the shortest of seven.
long long frames_in_window(const std::string& path, bool smooth) {
    glout.smooth_edges(smooth);
    open_window();
    GLint sample_buffers = 0;
    glGetIntegerv(GL_SAMPLE_BUFFERS, &sample_buffers);
    if (smooth && sample_buffers == 0) std::exit(3);
    show_first_frame(fitted(path));
    place_and_light();
    long long shortest = -1;
    for (int i = 0; i < 7; ++i) {
        const long long f = timed(frame);
        shortest = shortest < 0 ? f : std::min(shortest, f);
    }
    return shortest;
}

// screenshot() and the refresh after it against a frame drawn anew, seven of each taking
// turns; the shortest of each, then the picture's file size and its size at libpng's
// defaults (the frame that the last picture left in the back buffer, encoded again).
void screenshot_against_frame(const std::string& path, const std::string& out) {
    open_window();
    show_first_frame(fitted(path));
    place_and_light();
    long long shot = -1, shown = -1, drawn = -1;
    // Each picture follows a present, as a program's screenshot() after its refresh().
    for (int i = 0; i < 7; ++i) {
        const long long s = timed([&] {
            if (!glout.screenshot(out)) std::exit(1);
        });
        const long long after = timed(frame);
        const long long f = timed(frame);
        shot = shot < 0 ? s : std::min(shot, s);
        shown = shown < 0 ? after : std::min(shown, after);
        drawn = drawn < 0 ? f : std::min(drawn, f);
    }
    if (!glout.screenshot(out)) std::exit(1);
    const std::size_t default_size = encode_frame_as_png();
    std::printf("%lld %lld %lld %llu %zu\n", shot, shown, drawn,
                static_cast<unsigned long long>(std::filesystem::file_size(out)), default_size);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (argc == 4 && (mode == "write-ply" || mode == "write-stl")) {
        const tavro_bench::ScanMesh m = tavro_bench::scan_mesh(static_cast<std::size_t>(std::atoll(argv[3])));
        mode == "write-ply" ? tavro_bench::write_binary_ply(m, argv[2]) : tavro_bench::write_binary_stl(m, argv[2]);
        return 0;
    }
    if (argc == 3 && mode == "read") {
        read_only(argv[2]);
        return 0;
    }
    if (argc == 3 && (mode == "view" || mode == "floor" || mode == "picture-floor")) {
        std::printf("%lld\n", mode == "view" ? view(argv[2]) : mode == "floor" ? floor_of(argv[2]) : picture_floor(argv[2]));
        return 0;
    }
    if (argc == 4 && mode == "screenshot") {
        screenshot_against_frame(argv[2], argv[3]);
        return 0;
    }
    if (argc == 4 && mode == "frames") {
        std::printf("%lld\n", frames_in_window(argv[2], std::string(argv[3]) == "smooth"));
        return 0;
    }
    if (argc == 4 && mode == "picture") {
        std::printf("%lld\n", picture(argv[2], argv[3]));
        return 0;
    }
    std::fprintf(stderr, "usage: %s write-ply|write-stl FILE TRIANGLES | read|view|floor|picture-floor FILE | picture|screenshot FILE OUT | frames FILE smooth|jagged\n",
                 argv[0]);
    return 2;
}
