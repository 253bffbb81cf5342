// Fuzz target for mesh ingestion, drawing and picking: arbitrary positions, colours,
// indices and draw modes (values outside the four included) go through setVertices,
// refresh and pick_pixel on a 64 x 64 window, and then through add_mesh() and the
// scene's other operations. Besides the sanitizers' checks, what refresh
// hands to OpenGL is checked against the input: the primitive of the mode, every index
// drawn names a vertex given with a whole position and a whole colour (and is drawn with
// them), and the triangle arrays run in parallel (the draw recorder copies every enabled
// array over the vertices drawn, so AddressSanitizer sees a draw past an array).
//
// Input layout (missing bytes count as absent):
//   byte 0        draw mode (see decode_mode)
//   byte 1        bit 0: the lighting switch; the whole byte: the scene mesh's style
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

#include "draw_capture.h"

namespace {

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

bool same(float a, float b) { return a == b || (a != a && b != b); }

// The triangle modes: one unindexed draw of whole pairs of triangles (two for the
// wireframe), no more pairs than whole input triangles, the arrays of the same length.
void check_triangles_drawn(std::int32_t mode, const std::vector<tavro_test::DrawCall>& draws, std::size_t input_indices) {
    if (draws.size() > (mode == tavro::DRAW_WIREFRAME ? 2u : 1u)) broken("more draws than the mode's passes");
    for (const tavro_test::DrawCall& d : draws) {
        if (d.primitive != GL_TRIANGLES || d.indexed || d.first != 0) broken("triangles not drawn unindexed from 0");
        if (d.count % 6 != 0) broken("triangle positions not in whole pairs of triangles");
        if (std::size_t(d.count) / 6 > input_indices / 3) broken("more triangles drawn than given");
        if (d.vertices.size() != 3 * std::size_t(d.count)) broken("no positions for the triangles");
        if (d.colour_array && d.colours.size() != d.vertices.size()) broken("triangle arrays not parallel");
        if (d.normal_array && d.normals.size() != d.vertices.size()) broken("triangle arrays not parallel");
    }
    if (mode == tavro::DRAW_TRIANGLES && !draws.empty() && !draws[0].normal_array) broken("filled triangles without normals");
}

// Points and lines: one indexed draw of the mode's primitive; every index names a vertex
// given whole, drawn with its given position and colour.
void check_indexed_drawn(std::int32_t mode, const std::vector<tavro_test::DrawCall>& draws,
                         const std::vector<float>& positions, const std::vector<float>& colours) {
    if (draws.size() > 1) broken("points or lines in more than one draw");
    const std::size_t usable = std::min(positions.size(), colours.size()) / 3;
    for (const tavro_test::DrawCall& d : draws) {
        if (!d.indexed || d.primitive != GLenum(mode == tavro::DRAW_LINES ? GL_LINES : GL_POINTS))
            broken("mode not drawn as given");
        for (std::uint32_t k : d.indices) {
            if (k >= usable) broken("index past the given vertices");
            for (std::size_t i = 3 * std::size_t(k); i < 3 * std::size_t(k) + 3; ++i)
                if (!same(d.vertices[i], positions[i]) || !same(d.colours[i], colours[i])) broken("vertex not drawn as given");
        }
    }
}

void check_drawn_mesh(std::int32_t mode, std::size_t input_indices, const std::vector<float>& positions,
                      const std::vector<float>& colours) {
    const std::vector<tavro_test::DrawCall> draws = tavro_test::draws_of_refresh();
    if (mode == tavro::DRAW_TRIANGLES || mode == tavro::DRAW_WIREFRAME)
        check_triangles_drawn(mode, draws, input_indices);
    else
        check_indexed_drawn(mode, draws, positions, colours);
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
        if (!same(p.r, c[0]) || !same(p.g, c[1]) || !same(p.b, c[2])) broken("picked colour not the vertex's");
    }
}

// The same arrays as a mesh of the scene, in a style the flags byte chooses: added (or
// refused for a mode outside the five), drawn, picked, animated, recoloured and removed.
// A pick of it names one of its vertices; updates of the right count are taken.
void check_scene(std::int32_t mode, std::uint8_t flags, const std::vector<float>& positions,
                 const std::vector<float>& colours, const std::vector<std::uint32_t>& indices) {
    const tavro::mesh_id id =
        tavro::glout.add_mesh(positions, indices, static_cast<tavro::DrawMode>(mode), colours);
    if ((id != 0) != (mode >= tavro::DRAW_POINTS && mode <= tavro::DRAW_SURFACE_EDGES)) broken("mesh refused or taken wrongly");
    if (id == 0) return;
    tavro::mesh_style look = tavro::glout.get_mesh_style(id);
    look.smooth = flags & 2;
    look.lit = flags & 4;
    look.crease_degrees = static_cast<float>(flags) * 0.7f;
    look.point_size = look.line_width = static_cast<float>(flags % 9);
    if (mode >= tavro::DRAW_TRIANGLES) look.mode = static_cast<tavro::DrawMode>(tavro::DRAW_TRIANGLES + (flags >> 3) % 3);
    if (!tavro::glout.set_mesh_style(id, look)) broken("a style of the mesh's own kind refused");
    tavro::glout.refresh();
    const std::size_t vertices = positions.size() / 3;
    for (const int xy : {32 * 64 + 32, 40 * 64 + 16}) {
        const tavro::pick_result p = tavro::glout.pick_pixel(xy % 64, xy / 64);
        if (p.hit && p.mesh == id && p.vertex >= vertices) broken("picked vertex not one of the mesh's");
    }
    std::vector<float> moved(positions.begin(), positions.begin() + 3 * vertices);
    for (float& v : moved) v = v / 2 + 0.25f;
    if (!tavro::glout.update_positions(id, moved)) broken("positions of the right count refused");
    const bool fits = colours.size() == 3 || colours.size() == 3 * vertices;
    if (tavro::glout.update_colours(id, colours) != fits) broken("colours taken or refused wrongly");
    tavro::glout.fit_view();
    tavro::glout.refresh();
    if (!tavro::glout.remove_mesh(id) || !tavro::glout.meshes().empty()) broken("mesh not removed");
    tavro::glout.reset_view();
    tavro::glout.translate_abs(0, 0, -4);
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
    const std::vector<std::uint32_t> given_indices = indices;
    tavro::glout.setVertices(std::move(positions), std::move(colours), std::move(indices),
                             static_cast<tavro::DrawMode>(mode));
    check_drawn_mesh(mode, index_count, given_positions, given_colours);
    check_picks(given_positions, given_colours);
    check_scene(mode, in.byte(1), given_positions, given_colours, given_indices);
    return 0;
}
