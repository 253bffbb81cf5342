#include "kocka.h"

namespace {

// The twelve triangles of a box as corner numbers, two per face, in the order
// x = x1, y = y1, z = z1, z = z2, y = y2, x = x2.
const std::uint32_t kBoxTriangles[12][3] = {
    {0, 1, 3}, {0, 2, 3}, {0, 1, 5}, {0, 4, 5}, {0, 2, 6}, {0, 4, 6},
    {7, 3, 1}, {7, 5, 1}, {7, 3, 2}, {7, 6, 2}, {7, 5, 4}, {7, 6, 4},
};

const float kGrey = 0.8f;

}  // namespace

void kocka(std::vector<float>& vert, std::vector<float>& rgb, std::vector<std::uint32_t>& face,
           float x1, float y1, float z1, float x2, float y2, float z2) {
    const std::uint32_t s = static_cast<std::uint32_t>(vert.size() / 3);
    for (int k = 0; k < 8; ++k) {
        pushback3(vert, k & 4 ? x2 : x1, k & 2 ? y2 : y1, k & 1 ? z2 : z1);
        pushback3(rgb, kGrey, kGrey, kGrey);
    }
    for (const auto& t : kBoxTriangles) pushback3(face, s + t[0], s + t[1], s + t[2]);
}

void cube_chain(std::vector<float>& Vertices, std::vector<float>& Colors,
                std::vector<std::uint32_t>& Indices) {
    float t = 0;  // x where the next cube begins
    float d = 1;  // edge of the next cube
    for (int i = 0; i < 6; ++i) {
        kocka(Vertices, Colors, Indices, t, d / -2 + 0.5f, d / -2 + 0.5f, t + d, d / 2 + 0.5f,
              d / 2 + 0.5f);
        t = t + d;
        d = d / 2;
    }
}
