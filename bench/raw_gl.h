// The floor for frames and start-up: a hand-written SDL + OpenGL path that makes the same
// calls as the canvas, without the canvas. Drawing goes to the current OpenGL context.
#pragma once

#include <cstdint>
#include <vector>

namespace tavro_bench {

// Unindexed two-sided triangles as the canvas stores them: per input triangle the corners
// 1, 2, 3 with the unit face normal, then 2, 1, 3 with its negation.
struct StoredArrays {
    std::vector<float> vertices;
    std::vector<float> colours;
    std::vector<float> normals;
};

StoredArrays two_sided(const std::vector<float>& positions, const std::vector<float>& colours,
                       const std::vector<std::uint32_t>& indices);

// SDL's video service and a width x height double-buffered OpenGL window, with the
// fixed-function state the canvas uses: perspective, depth test, culling of back faces,
// light 1 and colour material. Returns false if SDL fails.
bool raw_open(int width, int height);

// One frame of filled triangles (lit or not, as GL_LIGHTING stands), then the swap.
void raw_frame_filled(const StoredArrays& a);

// The same frame drawn into the back buffer and not presented, as a picture is made.
void raw_picture_filled(const StoredArrays& a);

// One hidden-line wireframe frame: black faces pushed back in depth, then the edges.
void raw_frame_wireframe(const StoredArrays& a);

}  // namespace tavro_bench
