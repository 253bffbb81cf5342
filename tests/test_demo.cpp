// The demo's mesh: pushback3, kocka and the chain of six cubes that the demo shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "kocka.h"
#include "param_name.h"

namespace {

using Floats = std::vector<float>;
using Indices = std::vector<std::uint32_t>;

// The twelve triangles of a box as corner numbers, in the order kocka appends them.
const Indices kTriangleCorners = {0, 1, 3, 0, 2, 3, 0, 1, 5, 0, 4, 5, 0, 2, 6, 0, 4, 6,
                                  7, 3, 1, 7, 5, 1, 7, 3, 2, 7, 6, 2, 7, 5, 4, 7, 6, 4};

// vert and rgb take three floats a vertex and face three vertex numbers a triangle, so vertex k
// starts at vert[3 * k].
struct Mesh {
    Floats vert, rgb;
    Indices face;
};

Mesh demo_chain() {
    Mesh m;
    cube_chain(m.vert, m.rgb, m.face);
    return m;
}

// The position of vertex k.
std::vector<float> vertex(const Floats& vert, std::size_t k) {
    // operator[] checks no range: k must be below vert.size() / 3.
    return {vert[3 * k], vert[3 * k + 1], vert[3 * k + 2]};
}

TEST(Pushback3, AppendsInOrderAfterExistingElements) {
    Floats f = {9};
    pushback3(f, 1.f, 2.f, 3.f);
    EXPECT_EQ(f, (Floats{9, 1, 2, 3}));
    Indices u = {7, 8};
    // The literals are int while the vector holds std::uint32_t, so the element type is named.
    pushback3<std::uint32_t>(u, 3, 2, 1);
    EXPECT_EQ(u, (Indices{7, 8, 3, 2, 1}));
}

TEST(Kocka, CornersFollowTheirNumber) {
    Mesh m;
    // Six different values, so that a swapped axis or end shows. Corner 5 is binary 101: x2, y1,
    // z2, which is (4, 2, 6).
    kocka(m.vert, m.rgb, m.face, 1, 2, 3, 4, 5, 6);
    ASSERT_EQ(m.vert.size(), 24u);
    // Corner k = 4X + 2Y + Z takes x2, y2, z2 where X, Y, Z are 1.
    const std::vector<std::vector<float>> corners = {{1, 2, 3}, {1, 2, 6}, {1, 5, 3}, {1, 5, 6},
                                                     {4, 2, 3}, {4, 2, 6}, {4, 5, 3}, {4, 5, 6}};
    for (std::size_t k = 0; k < 8; ++k) EXPECT_EQ(vertex(m.vert, k), corners[k]) << "corner " << k;
    EXPECT_EQ(m.face, kTriangleCorners);
}

TEST(Kocka, EveryColourIsTheFloatNearestToPointEight) {
    Mesh m;
    kocka(m.vert, m.rgb, m.face, 0, 0, 0, 1, 1, 1);
    ASSERT_EQ(m.rgb.size(), 24u);
    for (float c : m.rgb) {
        std::uint32_t bits;
        // Copying the bytes reads the float's bits without breaking the aliasing rules, and
        // comparing them allows no rounding difference.
        std::memcpy(&bits, &c, sizeof bits);
        EXPECT_EQ(bits, 0x3F4CCCCDu);  // 0.800000011920928955078125
    }
}

TEST(Kocka, CountsOnFromTheVerticesAlreadyThere) {
    Mesh m;
    // Fifteen floats make five vertices, so the box's corners become vertices 5 to 12.
    for (int k = 0; k < 15; ++k) {
        m.vert.push_back(100.f + k);
        m.rgb.push_back(0.01f * k);
    }
    m.face = {4, 3, 2, 1, 0};
    const Mesh before = m;
    kocka(m.vert, m.rgb, m.face, -1, -1, -1, 1, 1, 1);

    // These stop the test on a wrong size, because the comparisons below read that far without
    // checking.
    ASSERT_EQ(m.vert.size(), 15u + 24u);
    ASSERT_EQ(m.rgb.size(), 15u + 24u);
    ASSERT_EQ(m.face.size(), 5u + 36u);
    EXPECT_TRUE(std::equal(before.vert.begin(), before.vert.end(), m.vert.begin()));
    EXPECT_TRUE(std::equal(before.rgb.begin(), before.rgb.end(), m.rgb.begin()));
    EXPECT_TRUE(std::equal(before.face.begin(), before.face.end(), m.face.begin()));
    // The 5 in the subscript skips the old indices; the 5 added is the number of old vertices.
    // Corner 3 at i = 2 is thus stored as 8 in m.face[7].
    for (std::size_t i = 0; i < 36; ++i) EXPECT_EQ(m.face[5 + i], 5 + kTriangleCorners[i]) << i;
    EXPECT_EQ(vertex(m.vert, 5), (std::vector<float>{-1, -1, -1}));
    EXPECT_EQ(vertex(m.vert, 12), (std::vector<float>{1, 1, 1}));
}

TEST(CubeChain, SizesAndIndexRange) {
    const Mesh m = demo_chain();
    // Six boxes of 8 corners give 48 vertices and 144 floats; six times 12 triangles give 216
    // indices, the highest being 47.
    EXPECT_EQ(m.vert.size(), 144u);
    EXPECT_EQ(m.rgb.size(), 144u);
    EXPECT_EQ(m.face.size(), 216u);
    EXPECT_EQ(*std::max_element(m.face.begin(), m.face.end()), 47u);
    EXPECT_TRUE(std::all_of(m.rgb.begin(), m.rgb.end(), [](float c) { return c == 0.8f; }));
}

TEST(CubeChain, EndsAtOneAndThirtyOneThirtySeconds) {
    const Mesh m = demo_chain();
    float end = 0;
    for (std::size_t k = 0; k < 48; ++k) end = std::max(end, m.vert[3 * k]);
    // 1 + 1/2 + 1/4 + 1/8 + 1/16 + 1/32. Sums of such powers of two are exact in a float, so no
    // tolerance is needed.
    EXPECT_EQ(end, 1.96875f);
}

struct BoxCase {
    std::string name;
    std::size_t box;
    float x_from, x_to, yz_from, yz_to;
};

// Each box starts at the x where the one before ends, has half its edge and stays centred on y = z
// = 0.5: Quarter spans 0.5 - 0.125 to 0.5 + 0.125.
const BoxCase kBoxes[] = {
    {"UnitCube", 0, 0, 1, 0, 1},
    {"Half", 1, 1, 1.5f, 0.25f, 0.75f},
    {"Quarter", 2, 1.5f, 1.75f, 0.375f, 0.625f},
    {"Eighth", 3, 1.75f, 1.875f, 0.4375f, 0.5625f},
    {"Sixteenth", 4, 1.875f, 1.9375f, 0.46875f, 0.53125f},
    {"ThirtySecond", 5, 1.9375f, 1.96875f, 0.484375f, 0.515625f},
};

class ChainBox : public testing::TestWithParam<BoxCase> {};

TEST_P(ChainBox, CornersAndIndices) {
    const BoxCase& c = GetParam();
    const Mesh m = demo_chain();
    const std::size_t s = 8 * c.box;
    for (std::size_t k = 0; k < 8; ++k) {
        // Bit 4 of k picks the x end, bit 2 the y end and bit 1 the z end.
        const std::vector<float> expected = {k & 4 ? c.x_to : c.x_from, k & 2 ? c.yz_to : c.yz_from,
                                             k & 1 ? c.yz_to : c.yz_from};
        EXPECT_EQ(vertex(m.vert, s + k), expected) << "corner " << k;
    }
    // Indices count from the start of the whole mesh: box 2 has its own from m.face[72] on, and
    // its first triangle is 16, 17, 19.
    for (std::size_t i = 0; i < 36; ++i)
        EXPECT_EQ(m.face[36 * c.box + i], s + kTriangleCorners[i]) << "index " << i;
}

INSTANTIATE_TEST_SUITE_P(Demo, ChainBox, testing::ValuesIn(kBoxes),
                         tavro_test::ParamName());

}  // namespace
