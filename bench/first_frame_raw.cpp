// Start-up floor: the same first frame of the demo's cube chain written directly against
// SDL and OpenGL. Prints the monotonic time in ns once the frame is presented.
#include <SDL.h>
#include <SDL_opengl.h>

#include <cstdio>

#include "clock.h"
#include "kocka.h"
#include "raw_gl.h"

int main(int, char**) {
    std::vector<float> positions, colours;
    std::vector<std::uint32_t> indices;
    cube_chain(positions, colours, indices);

    if (!tavro_bench::raw_open(640, 480)) {
        std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
        return 1;
    }
    const tavro_bench::StoredArrays arrays = tavro_bench::two_sided(positions, colours, indices);
    glTranslatef(0, 0, -6);
    tavro_bench::raw_frame_filled(arrays);
    std::printf("%lld\n", static_cast<long long>(tavro_bench::now_ns()));
    SDL_Quit();
    return 0;
}
