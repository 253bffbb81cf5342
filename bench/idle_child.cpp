// A window left alone, measured from outside by tavro_bench (bench_idle.cpp).
//   tavro_bench_idle show         the demo mesh in show()
//   tavro_bench_idle timer-off    the same, after a 20 ms timer was armed and disarmed
// Prints "ready" once the window is open, then runs show() until it is ended.
#include <OpenGL_lib.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "kocka.h"

int main(int argc, char** argv) {
    const bool timer_off = argc == 2 && std::strcmp(argv[1], "timer-off") == 0;
    if (argc != 2 || (!timer_off && std::strcmp(argv[1], "show") != 0)) {
        std::fputs("usage: tavro_bench_idle show|timer-off\n", stderr);
        return 2;
    }
    std::vector<float> vertices, colours;
    std::vector<std::uint32_t> faces;
    cube_chain(vertices, colours, faces);
    tavro::glout.open(640, 480);
    tavro::glout.setVertices(vertices, colours, faces, tavro::DRAW_TRIANGLES);
    if (timer_off) {
        tavro::glout.timer(20);
        tavro::glout.timer(0);
    }
    std::puts("ready");
    std::fflush(stdout);
    tavro::glout.show();
    return 0;
}
