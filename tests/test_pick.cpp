// Picking: what pick_pixel finds under a window pixel, checked against the exact point
// where the line of sight through the pixel's centre meets the mesh, computed here from
// the model-view matrix, the 45 degree field of view and the mesh's own triangles; after
// turns, pans, rolls and the wheel given as mouse records; in every draw mode; outside the
// window, before open() and without a mesh; and what a pick leaves in place. Also the
// viewer's pick key, through show().
#include <SDL.h>
#include <SDL_opengl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "frame_capture.h"
#include "mesh_input.h"
#include "param_name.h"
#include "sdl_input.h"

namespace {

using namespace tavro;
using namespace tavro_test;
using Vec = std::array<double, 3>;

const double kPi = 3.141592653589793;
const double kNear = 0.1, kFar = 1000;  // the canvas's projection

Vec sub(const Vec& a, const Vec& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vec cross(const Vec& a, const Vec& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double dot(const Vec& a, const Vec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
double distance(const Vec& a, const Vec& b) { return std::sqrt(dot(sub(a, b), sub(a, b))); }

Vec vertex_of(const Floats& v, std::size_t k) { return {v[3 * k], v[3 * k + 1], v[3 * k + 2]}; }

// A line of sight in model coordinates.
struct Ray {
    Vec origin, direction;
};

// The line of sight through the point (px, py) of the window (pixels from the top left),
// taken to model coordinates with the inverse of the current model-view matrix, which
// holds only turns and moves.
Ray line_of_sight(double px, double py, int width, int height) {
    float m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    const double half_height = std::tan(22.5 * kPi / 180);
    const Vec eye_direction = {(2 * px / width - 1) * half_height * width / height, (1 - 2 * py / height) * half_height,
                               -1};
    Ray r;
    for (int i = 0; i < 3; ++i) {
        // Column i of the turn is the model's axis i in eye coordinates; its transpose
        // takes eye directions back to the model.
        r.direction[i] = m[4 * i] * eye_direction[0] + m[4 * i + 1] * eye_direction[1] + m[4 * i + 2] * eye_direction[2];
        r.origin[i] = -(m[4 * i] * m[12] + m[4 * i + 1] * m[13] + m[4 * i + 2] * m[14]);
    }
    return r;
}

// Where the ray first meets a triangle of the mesh between the near and far planes (the
// ray's direction has eye-space z = -1, so its parameter is the distance along the
// viewing axis); the triangle's number, or none.
struct Hit {
    double along;  // distance from the eye along the viewing axis
    Vec point;
    std::size_t triangle;
};

std::optional<Hit> first_hit(const Ray& r, const Mesh& m) {
    std::optional<Hit> best;
    for (std::size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        const Vec a = vertex_of(m.vertices, m.indices[t]), b = vertex_of(m.vertices, m.indices[t + 1]),
                  c = vertex_of(m.vertices, m.indices[t + 2]);
        const Vec e1 = sub(b, a), e2 = sub(c, a), p = cross(r.direction, e2);
        const double det = dot(e1, p);
        if (std::fabs(det) < 1e-12) continue;
        const Vec s = sub(r.origin, a);
        const double u = dot(s, p) / det;
        const Vec q = cross(s, e1);
        const double v = dot(r.direction, q) / det;
        const double along = dot(e2, q) / det;
        if (u < 0 || v < 0 || u + v > 1 || along < kNear || along > kFar) continue;
        if (best && best->along <= along) continue;
        best = Hit{along, {r.origin[0] + along * r.direction[0], r.origin[1] + along * r.direction[1],
                           r.origin[2] + along * r.direction[2]},
                   t / 3};
    }
    return best;
}

// How far the depth buffer may put a point found at distance `along` from the eye: one
// step of a b-bit depth buffer spans along² (f - n) / (f n) / 2^b there (at most 24 bits
// count: depth is interpolated in single precision); twice that, times the ray's length
// per unit of depth (up to 1.25 in the window's corners), plus float rounding.
int depth_bits() {
    GLint bits = 0;
    glGetIntegerv(GL_DEPTH_BITS, &bits);
    return bits;
}

double tolerance(double along) {
    const double step = along * along * (kFar - kNear) / (kFar * kNear) / std::ldexp(1.0, std::min(depth_bits(), 24));
    return 2.5 * step + 1e-5 * (1 + along);
}

// The smallest distance from `p` to a vertex of the mesh among `candidates`.
double nearest_distance(const Vec& p, const Floats& vertices, const Uints& candidates) {
    double best = INFINITY;
    for (std::uint32_t k : candidates) best = std::min(best, distance(p, vertex_of(vertices, k)));
    return best;
}

Vec point_of(const pick_result& p) { return {p.x, p.y, p.z}; }

// The vertex and colour fields: the vertex is one of `candidates`, no candidate is nearer
// to the picked point, and the colour is that vertex's.
void expect_nearest_vertex(const pick_result& p, const Mesh& m, const Uints& candidates, const std::string& where) {
    ASSERT_NE(std::find(candidates.begin(), candidates.end(), p.vertex), candidates.end()) << where;
    const Vec at = point_of(p);
    EXPECT_NEAR(distance(at, vertex_of(m.vertices, p.vertex)), nearest_distance(at, m.vertices, candidates), 1e-9)
        << where << ": vertex " << p.vertex;
    EXPECT_EQ(p.r, m.colours[3 * p.vertex]) << where;
    EXPECT_EQ(p.g, m.colours[3 * p.vertex + 1]) << where;
    EXPECT_EQ(p.b, m.colours[3 * p.vertex + 2]) << where;
}

void expect_nothing(const pick_result& p, const std::string& where) {
    EXPECT_FALSE(p.hit) << where;
    EXPECT_EQ(p.x, 0) << where;
    EXPECT_EQ(p.y, 0) << where;
    EXPECT_EQ(p.z, 0) << where;
    EXPECT_EQ(p.vertex, 0u) << where;
    EXPECT_EQ(p.r + p.g + p.b, 0) << where;
}

// A square from (-1, -1) to (1, 1) at z = 0 in front of a larger one from (-3, -3) to
// (3, 3) at z = -1.5, every vertex of its own colour: the front square hides part of the
// back one from most views.
Mesh two_squares(DrawMode mode) {
    return {{-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0, -3, -3, -1.5f, 3, -3, -1.5f, 3, 3, -1.5f, -3, 3, -1.5f},
            {1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 0, 0, 1, 1, 1, 0, 1, 0.5f, 0.25f, 0, 0.25f, 0.5f, 1},
            {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7},
            mode};
}

// ---- Known views ------------------------------------------------------------------------

// Mouse records, handed to the navigation handler. Fields in declaration order: keycode,
// pos_x, pos_y, button, time, type, rel_x, rel_y.
event button(int b) { return {0, 0, 0, b, 0, ev_mouse, 0, 0}; }
event motion(int dx, int dy) { return {0, 0, 0, 0, 0, ev_mouse, dx, dy}; }

std::vector<event> drag(std::vector<int> buttons, int dx, int dy) {
    std::vector<event> r;
    for (int b : buttons) r.push_back(button(b));
    for (int k = 0; k < 4; ++k) r.push_back(motion(dx / 4, dy / 4));
    for (int b : buttons) r.push_back(button(-b));
    return r;
}

std::vector<event> wheel(int b, int notches) {
    std::vector<event> r;
    for (int k = 0; k < notches; ++k) r.push_back(button(b)), r.push_back(button(-b));
    return r;
}

std::vector<event> then(std::vector<event> a, const std::vector<event>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct ViewCase {
    std::string name;
    DrawMode mode;
    std::vector<event> navigation;  // after the model is placed 6 units in front of the eye
    int width = 640, height = 480;
};
TAVRO_PRINT_CASE_AS_NAME(ViewCase)

class PickView : public ::testing::TestWithParam<ViewCase> {};

// Over a grid of pixels across the whole window: the background where the line of sight
// meets nothing, else the point where it meets the mesh (the nearer square wherever they
// overlap, in the wireframe too), within the depth buffer's tolerance, with the nearest
// vertex and its colour. Pixels whose line of sight passes within 0.05 pixels of a
// square's edge are left out (rasterisation decides them).
TEST_P(PickView, FindsThePointOnTheLineOfSight) {
    const ViewCase& c = GetParam();
    glout.open(c.width, c.height);
    glout.lighting(true);
    const Mesh m = two_squares(c.mode);
    ingest(m);
    glout.translate_abs(0, 0, -6);
    for (const event& e : c.navigation) glout.mouseEventHandler(e);
    glout.refresh();
    last_frame().save_png(frame_dir() + "/pick_" + c.name + ".png");

    const auto square_at = [&](double px, double py) -> int {
        const std::optional<Hit> h = first_hit(line_of_sight(px, py, c.width, c.height), m);
        return h ? static_cast<int>(h->triangle / 2) : -1;
    };
    int hits = 0, background = 0, front = 0, left_out = 0;
    double worst = 0, worst_units = 0;
    for (int y = 3; y < c.height; y += c.height / 25) {
        for (int x = 2; x < c.width; x += c.width / 28) {
            const double px = x + 0.5, py = y + 0.5;
            const int square = square_at(px, py);
            if (square != square_at(px - 0.05, py) || square != square_at(px + 0.05, py) ||
                square != square_at(px, py - 0.05) || square != square_at(px, py + 0.05)) {
                ++left_out;
                continue;
            }
            const std::string where = "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ")";
            const pick_result p = glout.pick_pixel(x, y);
            const std::optional<Hit> exact = first_hit(line_of_sight(px, py, c.width, c.height), m);
            if (!exact) {
                expect_nothing(p, where);
                ++background;
                continue;
            }
            ASSERT_TRUE(p.hit) << where;
            const double error = distance(point_of(p), exact->point);
            EXPECT_LE(error, tolerance(exact->along)) << where << " at " << exact->along << " from the eye";
            worst = std::max(worst, error / tolerance(exact->along));
            worst_units = std::max(worst_units, error);
            expect_nearest_vertex(p, m, {0, 1, 2, 3, 4, 5, 6, 7}, where);
            ++hits;
            front += square == 0;
        }
    }
    std::cout << c.name << ": " << hits << " points (" << front << " on the front square), " << background
              << " background, " << left_out << " left out; worst error " << worst_units << " units, " << worst
              << " of the tolerance (" << depth_bits() << " depth bits)\n";
    EXPECT_GE(front, 20);  // the front square hides the back one there
    EXPECT_GE(hits - front, 20);
    EXPECT_LE(left_out, (hits + background) / 10);
}

const std::vector<event> kTurn = drag({btn_left}, 48, 32);      // 24 and 16 degrees
const std::vector<event> kPan = drag({btn_right}, 60, -40);     // the origin follows
const std::vector<event> kRoll = drag({btn_middle}, 40, 0);     // 20 degrees clockwise
const std::vector<event> kViewTurn = drag({btn_left, btn_right}, 24, 16);  // about the eye

const ViewCase kViewCases[] = {
    {"Straight", DRAW_TRIANGLES, {}},
    {"Turned", DRAW_TRIANGLES, kTurn},
    {"Panned", DRAW_TRIANGLES, kPan},
    {"WheelNearer", DRAW_TRIANGLES, then(kTurn, wheel(btn_wheelup, 2))},
    {"WheelFarther", DRAW_TRIANGLES, then(kPan, wheel(btn_wheeldown, 3))},
    {"RolledAndViewTurned", DRAW_TRIANGLES, then(kRoll, kViewTurn)},
    {"Everything", DRAW_TRIANGLES, then(then(then(kTurn, kPan), kRoll), then(kViewTurn, wheel(btn_wheelup, 1)))},
    {"WireframeStraight", DRAW_WIREFRAME, {}},
    {"WireframeTurned", DRAW_WIREFRAME, then(kTurn, kPan)},
    {"WireframeEverything", DRAW_WIREFRAME,
     then(then(then(kTurn, kPan), kRoll), then(kViewTurn, wheel(btn_wheeldown, 2)))},
    {"OtherWindowSize", DRAW_TRIANGLES, then(kTurn, kPan), 320, 200},
    {"TallWindow", DRAW_WIREFRAME, kTurn, 300, 500},
};
INSTANTIATE_TEST_SUITE_P(Pick, PickView, ::testing::ValuesIn(kViewCases), ParamName());

// The lighting switch changes colours only, not what is found.
TEST(PickLighting, SamePointLitAndUnlit) {
    glout.open(640, 480);
    ingest(two_squares(DRAW_TRIANGLES));
    glout.translate_abs(0, 0, -6);
    for (const event& e : kTurn) glout.mouseEventHandler(e);
    glout.lighting(true);
    const pick_result lit = glout.pick_pixel(300, 200);
    glout.lighting(false);
    const pick_result unlit = glout.pick_pixel(300, 200);
    ASSERT_TRUE(lit.hit);
    EXPECT_EQ(point_of(lit), point_of(unlit));
    EXPECT_EQ(lit.vertex, unlit.vertex);
}

// ---- Points and lines ------------------------------------------------------------------

struct SparseCase {
    std::string name;
    Mesh mesh;
    Uints drawn;  // the vertices that the frame draws
};
TAVRO_PRINT_CASE_AS_NAME(SparseCase)

class PickSparse : public ::testing::TestWithParam<SparseCase> {};

// Distance from p to the nearest drawn primitive: a point, or a segment in DRAW_LINES.
double distance_to_drawn(const Vec& p, const SparseCase& c) {
    const Mesh& m = c.mesh;
    double best = INFINITY;
    if (m.mode != DRAW_LINES) return nearest_distance(p, m.vertices, c.drawn);
    for (std::size_t s = 0; s + 1 < c.drawn.size(); s += 2) {
        const Vec a = vertex_of(m.vertices, c.drawn[s]), b = vertex_of(m.vertices, c.drawn[s + 1]);
        const Vec ab = sub(b, a);
        const double t = std::clamp(dot(sub(p, a), ab) / dot(ab, ab), 0.0, 1.0);
        best = std::min(best, distance(p, {a[0] + t * ab[0], a[1] + t * ab[1], a[2] + t * ab[2]}));
    }
    return best;
}

// Every pixel that the frame lights is found on a drawn point or segment: within one
// pixel's width there (the point is the one seen at the pixel's centre) plus the depth
// tolerance, with the nearest drawn vertex; every dark pixel two or more pixels away from
// a lit one is background.
TEST_P(PickSparse, FindsWhatThePixelsShow) {
    const SparseCase& c = GetParam();
    glout.open(640, 480);
    ingest(c.mesh);
    glout.translate_abs(0, 0, -5);
    for (const event& e : kTurn) glout.mouseEventHandler(e);
    glout.refresh();
    const Frame f = last_frame();
    f.save_png(frame_dir() + "/pick_" + c.name + ".png");
    const double pixel = 2 * std::tan(22.5 * kPi / 180) / 480 * 7;  // one pixel's width at 7 units

    const auto lit_near = [&](int x, int y) {
        for (int v = std::max(y - 2, 0); v <= std::min(y + 2, 479); ++v)
            for (int u = std::max(x - 2, 0); u <= std::min(x + 2, 639); ++u)
                if (f.at(u, v).r | f.at(u, v).g | f.at(u, v).b) return true;
        return false;
    };
    int lit = 0, dark = 0;
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            const Rgb px = f.at(x, y);
            const std::string where = "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ")";
            if (px.r | px.g | px.b) {
                const pick_result p = glout.pick_pixel(x, y);
                ASSERT_TRUE(p.hit) << where;
                EXPECT_LE(distance_to_drawn(point_of(p), c), pixel + tolerance(7)) << where;
                expect_nearest_vertex(p, c.mesh, c.drawn, where);
                ++lit;
            } else if (x % 14 == 0 && y % 10 == 0 && !lit_near(x, y)) {
                expect_nothing(glout.pick_pixel(x, y), where);
                ++dark;
            }
        }
    }
    EXPECT_GE(lit, c.mesh.mode == DRAW_LINES ? 200 : 4);
    EXPECT_GE(dark, 1500);
}

// Five points, and segments between some of them; vertex 5 is never drawn in DRAW_LINES.
const Floats kSparseVertices = {-1.5, -1, 0, 1.5, -0.8f, 0.5, 0.2f, 1.2f, -0.5, -0.7f, 0.4f, 1, 1, 1, 0, 0.1f, 0.1f, 0.1f};
const Floats kSparseColours = {1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 0, 0, 1, 1, 1, 0.5f, 0.25f};

const SparseCase kSparseCases[] = {
    {"Points", {kSparseVertices, kSparseColours, {}, DRAW_POINTS}, {0, 1, 2, 3, 4, 5}},
    {"ModeSevenAsPoints", {kSparseVertices, kSparseColours, {9, 9}, MODE_7}, {0, 1, 2, 3, 4, 5}},
    {"Lines", {kSparseVertices, kSparseColours, {0, 1, 1, 2, 2, 3, 3, 4, 4}, DRAW_LINES}, {0, 1, 1, 2, 2, 3, 3, 4}},
};
INSTANTIATE_TEST_SUITE_P(Pick, PickSparse, ::testing::ValuesIn(kSparseCases), ParamName());

// ---- Nothing to find -------------------------------------------------------------------

// A square that covers the whole window, 3 units in front of the eye.
Mesh wall() { return {{-9, -9, 0, 9, -9, 0, 9, 9, 0, -9, 9, 0}, Floats(12, 0.5f), {0, 1, 2, 0, 2, 3}, DRAW_TRIANGLES}; }

struct PixelCase {
    std::string name;
    int x, y;
    bool inside;
};
TAVRO_PRINT_CASE_AS_NAME(PixelCase)

class PickPixel : public ::testing::TestWithParam<PixelCase> {};

// Pixels outside the window find nothing, even where the mesh goes on beyond it; the
// window's own corner pixels find the wall.
TEST_P(PickPixel, OnlyInsideTheWindow) {
    const PixelCase& c = GetParam();
    glout.open(640, 480);
    ingest(wall());
    glout.translate_abs(0, 0, -3);
    const pick_result p = glout.pick_pixel(c.x, c.y);
    if (!c.inside) return expect_nothing(p, c.name);
    EXPECT_TRUE(p.hit);
    EXPECT_NEAR(p.z, 0, tolerance(3));
}

const PixelCase kPixelCases[] = {
    {"TopLeftCorner", 0, 0, true},
    {"BottomRightCorner", 639, 479, true},
    {"LeftOfTheWindow", -1, 0, false},
    {"AboveTheWindow", 0, -1, false},
    {"RightOfTheWindow", 640, 10, false},
    {"BelowTheWindow", 10, 480, false},
    {"FarOut", INT_MAX, INT_MAX, false},
    {"FarOutNegative", INT_MIN, INT_MIN, false},
};
INSTANTIATE_TEST_SUITE_P(Pick, PickPixel, ::testing::ValuesIn(kPixelCases), ParamName());

// Before open() there is no window: nothing, whatever mesh is stored; the first pick
// after open() finds the mesh.
TEST(PickBeforeOpen, FindsNothing) {
    expect_nothing(glout.pick_pixel(0, 0), "no mesh");
    ingest(wall());
    expect_nothing(glout.pick_pixel(320, 240), "with a mesh");
    glout.open(640, 480);
    glout.translate_abs(0, 0, -3);
    EXPECT_TRUE(glout.pick_pixel(320, 240).hit);
}

struct EmptyCase {
    std::string name;
    std::optional<Mesh> mesh;  // none: no mesh was ever handed over
};
TAVRO_PRINT_CASE_AS_NAME(EmptyCase)

class PickEmpty : public ::testing::TestWithParam<EmptyCase> {};

// Without a mesh, or after an empty one replaced the wall, every pixel is background.
TEST_P(PickEmpty, FindsNothing) {
    const EmptyCase& c = GetParam();
    glout.open(640, 480);
    glout.translate_abs(0, 0, -3);
    if (c.mesh) {
        ingest(wall());
        ASSERT_TRUE(glout.pick_pixel(320, 240).hit);
        ingest(*c.mesh);
    }
    for (int y = 0; y < 480; y += 60)
        for (int x = 0; x < 640; x += 80) expect_nothing(glout.pick_pixel(x, y), c.name);
}

const EmptyCase kEmptyCases[] = {
    {"NoMesh", std::nullopt},
    {"EmptyTriangles", Mesh{{}, {}, {}, DRAW_TRIANGLES}},
    {"TrianglesWithoutWholeTriangle", Mesh{{0, 0, 0, 1, 0, 0}, {1, 1, 1, 1, 1, 1}, {0, 1}, DRAW_WIREFRAME}},
    {"EmptyPoints", Mesh{{}, {}, {}, DRAW_POINTS}},
    {"LinesWithoutSegment", Mesh{{0, 0, 0}, {1, 1, 1}, {0}, DRAW_LINES}},
};
INSTANTIATE_TEST_SUITE_P(Pick, PickEmpty, ::testing::ValuesIn(kEmptyCases), ParamName());

// Triangles dropped for a bad index do not shift the numbers of the vertices found.
TEST(PickNumbers, AfterDroppedTriangles) {
    glout.open(640, 480);
    Mesh m = two_squares(DRAW_TRIANGLES);
    m.indices.insert(m.indices.begin(), {0, 1, 99, 99, 2, 3});  // two triangles dropped
    ingest(m);
    glout.translate_abs(0, 0, -6);
    const pick_result p = glout.pick_pixel(330, 250);  // near the front square's middle
    ASSERT_TRUE(p.hit);
    expect_nearest_vertex(p, m, {0, 1, 2, 3, 4, 5, 6, 7}, "front square");
    // The front square's corner (1, 1, 0), vertex 2, is 96.6 pixels right of and above the
    // window's middle; the pixel (415, 145) lies just inside it.
    EXPECT_EQ(glout.pick_pixel(415, 145).vertex, 2u);
}

// ---- What a pick leaves in place --------------------------------------------------------

struct GlState {
    std::array<GLint, 4> scissor_box, viewport;
    std::array<GLboolean, 4> colour_writes;
    std::array<GLfloat, 16> modelview, projection;
    std::array<GLfloat, 4> colour;
    std::vector<GLboolean> switches;
    std::vector<GLint> values;
    bool operator==(const GlState& o) const {
        return scissor_box == o.scissor_box && viewport == o.viewport && colour_writes == o.colour_writes &&
               modelview == o.modelview && projection == o.projection && colour == o.colour &&
               switches == o.switches && values == o.values;
    }
};

GlState gl_state() {
    GlState s;
    glGetIntegerv(GL_SCISSOR_BOX, s.scissor_box.data());
    glGetIntegerv(GL_VIEWPORT, s.viewport.data());
    glGetBooleanv(GL_COLOR_WRITEMASK, s.colour_writes.data());
    glGetFloatv(GL_MODELVIEW_MATRIX, s.modelview.data());
    glGetFloatv(GL_PROJECTION_MATRIX, s.projection.data());
    glGetFloatv(GL_CURRENT_COLOR, s.colour.data());
    for (GLenum e : {GL_SCISSOR_TEST, GL_DEPTH_TEST, GL_CULL_FACE, GL_LIGHTING, GL_POLYGON_OFFSET_FILL, GL_VERTEX_ARRAY,
                     GL_COLOR_ARRAY, GL_NORMAL_ARRAY, GL_BLEND, GL_LIGHT1})
        s.switches.push_back(glIsEnabled(e));
    GLboolean depth_writes = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depth_writes);
    s.switches.push_back(depth_writes);
    for (GLenum e : {GL_MATRIX_MODE, GL_READ_BUFFER, GL_DRAW_BUFFER, GL_PACK_ALIGNMENT, GL_DEPTH_FUNC, GL_POLYGON_MODE}) {
        GLint v[2] = {0, 0};
        glGetIntegerv(e, v);
        s.values.insert(s.values.end(), v, v + 2);
    }
    return s;
}

std::vector<std::uint8_t> back_buffer_colours() {
    std::vector<std::uint8_t> rgba(640 * 480 * 4);
    glReadPixels(0, 0, 640, 480, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
}

class PickLeaves : public ::testing::TestWithParam<DrawMode> {};

// Nothing is presented, the back buffer's colours and the OpenGL state stay as they were
// (a scissor box of the program's own included), no OpenGL error is raised, and the next
// frame is the one presented before.
TEST_P(PickLeaves, EverythingInPlace) {
    glout.open(640, 480);
    glout.lighting(true);
    ingest(two_squares(GetParam()));
    glout.translate_abs(0, 0, -6);
    for (const event& e : kTurn) glout.mouseEventHandler(e);
    glout.refresh();
    const Frame presented = last_frame();
    const int frames = frames_presented();
    glScissor(10, 20, 30, 40);
    while (glGetError() != GL_NO_ERROR) {
    }
    const GlState before = gl_state();
    const std::vector<std::uint8_t> colours = back_buffer_colours();

    int hits = 0;
    for (int y = 0; y < 480; y += 40)
        for (int x = 0; x < 640; x += 40) hits += glout.pick_pixel(x, y).hit;
    if (GetParam() == DRAW_TRIANGLES || GetParam() == DRAW_WIREFRAME) {
        EXPECT_GE(hits, 20);
    }
    EXPECT_EQ(frames_presented(), frames);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_TRUE(gl_state() == before);
    EXPECT_TRUE(back_buffer_colours() == colours);
    glout.refresh();
    EXPECT_TRUE(last_frame().rgb == presented.rgb);
}

INSTANTIATE_TEST_SUITE_P(Pick, PickLeaves, ::testing::Values(DRAW_TRIANGLES, DRAW_WIREFRAME, DRAW_LINES, DRAW_POINTS),
                         [](const ::testing::TestParamInfo<DrawMode>& i) { return "Mode" + std::to_string(i.param); });

// ---- The viewer's pick key ---------------------------------------------------------------

void drain_sdl_queue() {
    SDL_Event e;
    SDL_PumpEvents();
    while (SDL_PollEvent(&e)) {
    }
}

// One line of the pick key's output, read back.
struct Printed {
    bool hit = false;
    Vec point{};
    unsigned vertex = 0;
    Vec colour{};
};

Printed parse(const std::string& line) {
    std::istringstream in(line);
    std::string word;
    Printed p;
    in >> word;
    EXPECT_EQ(word, "point") << line;
    if (line == "point none") return p;
    in >> p.point[0] >> p.point[1] >> p.point[2] >> word;
    EXPECT_EQ(word, "vertex") << line;
    in >> p.vertex >> word;
    EXPECT_EQ(word, "colour") << line;
    in >> p.colour[0] >> p.colour[1] >> p.colour[2];
    EXPECT_TRUE(in && in.eof()) << line;
    p.hit = true;
    return p;
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

// show() with records waiting: the pointer moves to (x, y) for each entry and 'i' is
// pressed and released there; then the window is closed. Returns what show() printed.
std::string pick_keys_in_show(const std::vector<std::array<int, 2>>& pointers,
                              const std::function<void(pick_result&)>& to_user = nullptr) {
    drain_sdl_queue();
    for (const auto& at : pointers) {
        push_motion(at[0], at[1], 0, 0);
        push_key('i', true);
        push_key('i', false);
    }
    push_key('l', true);  // any record after them; then the close request
    push_quit();
    testing::internal::CaptureStdout();
    glout.show(to_user);
    return testing::internal::GetCapturedStdout();
}

// The front square straight ahead, 6 units away (show() places it): its middle pixel shows
// a point next to the origin, its corner pixel the corner vertex 2, a pixel outside both
// squares the background; each as one line that reads back to what pick_pixel finds.
TEST(PickKey, PrintsWhatIsUnderThePointer) {
    glout.open(640, 480);
    const Mesh m = two_squares(DRAW_TRIANGLES);
    ingest(m);
    const std::vector<std::string> lines = lines_of(pick_keys_in_show({{320, 240}, {415, 145}, {5, 5}}));
    ASSERT_EQ(lines.size(), 3u);
    const double pixel = 2 * std::tan(22.5 * kPi / 180) / 480 * 6;
    const Printed middle = parse(lines[0]), corner = parse(lines[1]), background = parse(lines[2]);
    ASSERT_TRUE(middle.hit);
    EXPECT_NEAR(middle.point[0], 0.5 * pixel, 1e-5);  // the pixel's centre, half a pixel off the axis
    EXPECT_NEAR(middle.point[1], -0.5 * pixel, 1e-5);
    EXPECT_NEAR(middle.point[2], 0, tolerance(6));
    ASSERT_TRUE(corner.hit);
    EXPECT_EQ(corner.vertex, 2u);
    EXPECT_EQ(corner.colour, (Vec{0, 0, 1}));
    EXPECT_NEAR(corner.point[0], 95.5 * pixel, 1e-5);
    EXPECT_NEAR(corner.point[1], 94.5 * pixel, 1e-5);
    EXPECT_FALSE(background.hit);

    // The same pixels through pick_pixel, after show() has ended: the same numbers.
    const pick_result again = glout.pick_pixel(415, 145);
    EXPECT_NEAR(again.x, corner.point[0], 1e-6);
    EXPECT_NEAR(again.y, corner.point[1], 1e-6);
    EXPECT_NEAR(again.z, corner.point[2], 1e-6);
}

// The overload's function turns each printed point into the program's own coordinates;
// the vertex and its colour stay, and the background still prints "point none".
TEST(PickKey, InTheProgramsOwnCoordinates) {
    glout.open(640, 480);
    ingest(two_squares(DRAW_TRIANGLES));
    const auto to_user = [](pick_result& p) {
        p.x = p.x * 10 + 100;
        p.y = p.y * 10 - 50;
        p.z = p.z * 10 + 7;
    };
    const std::vector<std::string> lines = lines_of(pick_keys_in_show({{415, 145}, {5, 5}}, to_user));
    ASSERT_EQ(lines.size(), 2u);
    const Printed corner = parse(lines[0]);
    const pick_result model = glout.pick_pixel(415, 145);
    ASSERT_TRUE(corner.hit);
    EXPECT_NEAR(corner.point[0], model.x * 10 + 100, 1e-4);
    EXPECT_NEAR(corner.point[1], model.y * 10 - 50, 1e-4);
    EXPECT_NEAR(corner.point[2], model.z * 10 + 7, 1e-4);
    EXPECT_EQ(corner.vertex, 2u);
    EXPECT_EQ(lines[1], "point none");
}

}  // namespace
