// Fuzz target for mesh ingestion, drawing and picking: arbitrary positions, colours,
// indices and draw modes (values outside the four included) go through setVertices,
// refresh and pick_pixel on a 64 x 64 window. Besides the sanitizers' checks, every input is checked against what
// refresh relies on: every index it draws names a vertex with a whole position and a
// whole colour, and the triangle arrays run in parallel.
//
// Input layout (missing bytes count as absent):
//   byte 0        draw mode (see decode_mode)
//   byte 1        bit 0: the lighting switch
//   byte 2, 3     number of position floats P, number of colour floats C
//   next P bytes  positions, next C bytes colours (see decode_float), one byte each
//   the rest      indices, one byte each (see decode_index)
#include <OpenGL_lib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <utility>
#include <vector>

#include "canvas_peer.h"

namespace {

using P = tavro::GLcanvasTestPeer;

// Mostly the four modes; 0xE0 to 0xFF give values outside them, both signs and extremes.
std::int32_t decode_mode(std::uint8_t b) {
    if (b < 0xE0) return b % 4;
    if (b == 0xFE) return std::numeric_limits<std::int32_t>::max();
    if (b == 0xFF) return std::numeric_limits<std::int32_t>::min();
    if (b < 0xF0) return 4 + (b - 0xE0);
    return -(b - 0xEF);
}

// Small coordinates in sixteenths, with a few byte values for values that break maths.
float decode_float(std::uint8_t b) {
    switch (b) {
    case 0x80: return std::numeric_limits<float>::quiet_NaN();
    case 0x81: return std::numeric_limits<float>::infinity();
    case 0x82: return -std::numeric_limits<float>::infinity();
    case 0x83: return 1e30f;
    case 0x84: return -1e30f;
    case 0x85: return std::numeric_limits<float>::denorm_min();
    default: return static_cast<float>(static_cast<std::int8_t>(b)) / 16;
    }
}

// Small vertex numbers, and at the top of the byte range numbers far out of range,
// including ones whose triple overflows 32 bits.
std::uint32_t decode_index(std::uint8_t b) {
    static const std::uint32_t far[8] = {0xFFFFFFFFu, 0xFFFFFFFEu, 0x80000000u, 0x7FFFFFFFu,
                                         0x40000000u, 0x55555556u, 0xAAAAAAABu, 0x10000u};
    return b < 0xF8 ? b : far[b - 0xF8];
}

struct Reader {
    const std::uint8_t* data;
    std::size_t size;
    std::uint8_t byte(std::size_t at) const { return at < size ? data[at] : 0; }
    template <class T, class Decode>
    std::vector<T> take(std::size_t& at, std::size_t count, Decode decode) const {
        std::vector<T> out;
        for (; count > 0 && at < size; --count) out.push_back(decode(data[at++]));
        return out;
    }
};

[[noreturn]] void broken(const char* what) {
    std::fprintf(stderr, "mesh invariant broken: %s\n", what);
    std::abort();
}

// What refresh relies on, checked on the canvas's stored arrays.
void check_stored_mesh(std::int32_t mode, std::size_t input_indices) {
    if (P::Mode() != mode) broken("mode not stored as given");
    const std::vector<float> v = P::Vertices(), c = P::Colors();
    if (mode == tavro::DRAW_TRIANGLES || mode == tavro::DRAW_WIREFRAME) {
        if (v.size() % 18 != 0) broken("triangle positions not in whole pairs of triangles");
        if (c.size() != v.size() || P::Normals().size() != v.size()) broken("triangle arrays not parallel");
        if (v.size() / 18 > input_indices / 3) broken("more triangles stored than given");
        return;
    }
    const std::size_t vertices = std::min(v.size(), c.size()) / 3;
    for (std::uint32_t k : P::Indices())
        if (k >= vertices) broken("index past the stored vertices");
}

// What pick_pixel finds on a few pixels: nothing, or a vertex that was given with a
// whole position and colour, reported with that colour.
void check_picks(const std::vector<float>& positions, const std::vector<float>& colours) {
    const std::size_t usable = std::min(positions.size(), colours.size()) / 3;
    for (const int xy : {32 * 64 + 32, 0, 63 * 64 + 63, 40 * 64 + 16, 20 * 64 + 50}) {
        const tavro::pick_result p = tavro::glout.pick_pixel(xy % 64, xy / 64);
        if (!p.hit) continue;
        if (p.vertex >= usable) broken("picked vertex not one that was given whole");
        const float* c = colours.data() + 3 * std::size_t(p.vertex);
        const auto same = [](float a, float b) { return a == b || (a != a && b != b); };
        if (!same(p.r, c[0]) || !same(p.g, c[1]) || !same(p.b, c[2])) broken("picked colour not the vertex's");
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    tavro::glout.open(64, 64);
    tavro::glout.translate_abs(0, 0, -4);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Reader in{data, size};
    const std::int32_t mode = decode_mode(in.byte(0));
    tavro::glout.lighting(in.byte(1) & 1);
    std::size_t at = 4;
    std::vector<float> positions = in.take<float>(at, in.byte(2), decode_float);
    std::vector<float> colours = in.take<float>(at, in.byte(3), decode_float);
    std::vector<std::uint32_t> indices = in.take<std::uint32_t>(at, size, decode_index);
    const std::size_t index_count = indices.size();
    const std::vector<float> given_positions = positions, given_colours = colours;
    tavro::glout.setVertices(std::move(positions), std::move(colours), std::move(indices),
                             static_cast<tavro::DrawMode>(mode));
    check_stored_mesh(mode, index_count);
    tavro::glout.refresh();
    check_picks(given_positions, given_colours);
    return 0;
}
