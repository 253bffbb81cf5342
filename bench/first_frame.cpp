// Start-up through the canvas: the demo's cube chain, opened, ingested and drawn as
// show() draws its first frame; prints the monotonic time in ns once that frame is
// presented, then ends.
#include <OpenGL_lib.h>

#include <cstdio>

#include "clock.h"
#include "kocka.h"

int main() {
    std::vector<float> positions, colours;
    std::vector<std::uint32_t> indices;
    cube_chain(positions, colours, indices);

    using tavro::glout;
    glout.open(640, 480);
    glout.setVertices(positions, colours, indices, tavro::DRAW_TRIANGLES);
    glout.translate_abs(0, 0, -6);  // show()'s first steps, up to its first frame
    glout.rotate_abs_OC(0, 0, 0);
    glout.refresh();
    std::printf("%lld\n", static_cast<long long>(tavro_bench::now_ns()));
    return 0;
}
