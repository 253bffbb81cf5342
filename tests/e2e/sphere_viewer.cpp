// The viewer on a mesh of the size of an ordinary scanned object: a sphere of 100,000
// triangles, coloured by direction so that every turn shows, in show(). For the
// end-to-end drag test.
#include <OpenGL_lib.h>

#include <cmath>
#include <cstdint>
#include <vector>

using namespace tavro;

namespace {

constexpr int kRings = 250, kSegments = 200;  // 2 * 250 * 200 = 100,000 triangles

// Vertex (ring, segment) of a unit sphere: rings from pole to pole, segments around.
void put_vertex(int ring, int segment, std::vector<float>& positions, std::vector<float>& colours) {
    const double pi = 3.141592653589793;
    const double theta = pi * ring / kRings, phi = 2 * pi * segment / kSegments;
    const double x = std::sin(theta) * std::cos(phi), y = std::cos(theta), z = std::sin(theta) * std::sin(phi);
    positions.insert(positions.end(), {float(x), float(y), float(z)});
    colours.insert(colours.end(), {float(0.5 + 0.5 * x), float(0.5 + 0.5 * y), float(0.5 + 0.5 * z)});
}

}  // namespace

int main() {
    std::vector<float> positions, colours;
    for (int r = 0; r <= kRings; ++r)
        for (int s = 0; s <= kSegments; ++s) put_vertex(r, s, positions, colours);
    std::vector<std::uint32_t> indices;
    const auto at = [](int r, int s) { return static_cast<std::uint32_t>(r * (kSegments + 1) + s); };
    for (int r = 0; r < kRings; ++r)
        for (int s = 0; s < kSegments; ++s)
            indices.insert(indices.end(), {at(r, s), at(r + 1, s), at(r + 1, s + 1),  //
                                           at(r, s), at(r + 1, s + 1), at(r, s + 1)});
    glout.open(640, 480);
    glout.setVertices(positions, colours, indices, DRAW_TRIANGLES);
    glout.translate_abs(0, 0, 3);  // show() moves the model 6 units away: make that 3
    glout.show();
    return 0;
}
