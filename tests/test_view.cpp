// The view transforms: the model-view matrix they build, and the inverse they keep seen
// through the transforms that read it.
#include <SDL_opengl.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "param_name.h"
#include "view_matrices.h"

namespace {

using tavro::glout;
using namespace tavro_test;  // modelview(), inverse(), expect_near(), expect_inverse_acts()...

Mat translation(float x, float y, float z) { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1}; }

// The state that show() starts from: the model origin 6 units in front of the eye.
void show_start() {
    glout.open(640, 480);
    glout.translate_abs(0, 0, -6);
    glout.rotate_abs_OC(0, 0, 0);
}

// show_start() followed by turns and a shift, so that no axis lines up with another.
void turned_start() {
    show_start();
    glout.rotate_abs_OC(25, -40, 15);
    glout.translate_abs(0.5f, -0.25f, 0.75f);
    glout.rotate_rel_OC(-10, 30, 5);
}

TEST(ViewStart, ShowPlacesTheModelSixUnitsAhead) {
    show_start();
    expect_near(modelview(), translation(0, 0, -6), 0, "model-view");
    expect_near(inverse(), translation(0, 0, 6), 0, "eye in model coordinates");
    expect_inverse_acts(1e-6f);
}

TEST(ViewStart, ZeroArgumentsChangeNothing) {
    turned_start();
    const Mat mv = modelview();
    glout.translate_abs(0, 0, 0);
    glout.translate_rel(0, 0, 0);
    glout.rotate_abs_OC(0, 0, 0);
    glout.rotate_rel_OC(0, 0, 0);
    glout.rotate_abs_Viewer(0, 0, 0);
    glout.rotate_abs_Viewer_pixel(0, 0);
    glout.translate_abs_pixel(0, 0);
    expect_near(modelview(), mv, 1e-6f, "model-view");
    expect_inverse_acts(1e-5f);
}

TEST(ViewPixel, TenPixelsRightAtDistanceSix) {
    show_start();
    glout.translate_abs_pixel(10, 0);
    const Mat mv = modelview();
    EXPECT_NEAR(mv[12], 0.10355339f, 1e-7);
    EXPECT_EQ(mv[13], 0);
    EXPECT_EQ(mv[14], -6);
    EXPECT_NEAR(inverse()[12], -0.10355339f, 1e-7);
    expect_inverse_acts(1e-6f);
}

TEST(ViewPixel, OriginFollowsThePixelsAfterTurns) {
    turned_start();
    const Pixel before = on_screen({0, 0, 0});
    glout.translate_abs_pixel(-37, 21);  // left and up
    const Pixel after = on_screen({0, 0, 0});
    EXPECT_NEAR(after[0] - before[0], -37, 1e-3);
    EXPECT_NEAR(after[1] - before[1], -21, 1e-3);
}

struct PixelDepthCase {
    std::string name;
    float z;          // eye-space z of the model origin (translate_abs from the eye)
    float expect_dx;  // eye-space x movement for translate_abs_pixel(10, 0)
};

// 10 pixels span 10 * 2 tan(22.5 deg) / 480 at distance 1.
const PixelDepthCase kPixelDepths[] = {
    {"InFront", -6, 0.10355339f},
    {"InTheEyePlane", 0, 0},
    {"Behind", 3, -0.051776695f},
};

class ViewPixelDepth : public testing::TestWithParam<PixelDepthCase> {};

TEST_P(ViewPixelDepth, MovesByDepth) {
    const PixelDepthCase& c = GetParam();
    glout.open(640, 480);
    glout.translate_abs(0, 0, c.z);
    const Mat before = modelview();
    glout.translate_abs_pixel(10, 0);
    const Mat mv = modelview();
    EXPECT_NEAR(mv[12], c.expect_dx, 1e-7);
    EXPECT_EQ(mv[13], 0);
    EXPECT_EQ(mv[14], c.z);
    if (c.expect_dx == 0) expect_near(mv, before, 0, "model-view");
    expect_inverse_acts(1e-6f);
}

INSTANTIATE_TEST_SUITE_P(View, ViewPixelDepth, testing::ValuesIn(kPixelDepths),
                         tavro_test::ParamName());

TEST(ViewViewerPixel, ThirtyTwoPixelsSwingTheOriginRight) {
    show_start();
    glout.rotate_abs_Viewer_pixel(0, -32);
    const double a = -0.1 * fovx_of(640, 480) * 3.141592653589793 / 180;  // about the eye's y axis
    const Mat mv = modelview();
    EXPECT_NEAR(mv[12], -6 * std::sin(a), 1e-5);
    EXPECT_NEAR(mv[13], 0, 1e-6);
    EXPECT_NEAR(mv[14], -6 * std::cos(a), 1e-5);
    EXPECT_GT(mv[12], 0.5);
    EXPECT_NEAR(std::hypot(mv[12], mv[14]), 6, 1e-5);
    // The model turns with the scene: its x axis now points partly away from the eye.
    EXPECT_NEAR(mv[0], std::cos(a), 1e-6);
    EXPECT_NEAR(mv[2], -std::sin(a), 1e-6);
}

// ---- Relative transforms against matrices built by hand -----------------------------

// One step of a relative transform: a shift along the model's axis `axis` (0 x, 1 y,
// 2 z) by `amount` units, or a turn about it by `amount` degrees.
struct Step {
    enum Kind { Shift, Turn } kind;
    int axis;
    float amount;
};

// The step's matrix, column-major; a turn is counter-clockwise seen from the positive end
// of the axis.
Mat matrix_of(const Step& step) {
    if (step.kind == Step::Shift) {
        float d[3] = {0, 0, 0};
        d[step.axis] = step.amount;
        return translation(d[0], d[1], d[2]);
    }
    const double a = step.amount * 3.141592653589793 / 180;
    const float c = static_cast<float>(std::cos(a)), s = static_cast<float>(std::sin(a));
    switch (step.axis) {
    case 0: return {1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1};
    case 1: return {c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1};
    default: return {c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    }
}

struct RelativeCase {
    std::string name;
    std::function<void()> op;
    std::vector<Step> steps;  // what the call must multiply in, first step first
};

const RelativeCase kRelatives[] = {
    {"ShiftXPlus", [] { glout.translate_rel(1.5f, 0, 0); }, {{Step::Shift, 0, 1.5f}}},
    {"ShiftXMinus", [] { glout.translate_rel(-0.75f, 0, 0); }, {{Step::Shift, 0, -0.75f}}},
    {"ShiftYPlus", [] { glout.translate_rel(0, 2, 0); }, {{Step::Shift, 1, 2}}},
    {"ShiftYMinus", [] { glout.translate_rel(0, -1.25f, 0); }, {{Step::Shift, 1, -1.25f}}},
    {"ShiftZPlus", [] { glout.translate_rel(0, 0, 0.5f); }, {{Step::Shift, 2, 0.5f}}},
    {"ShiftZMinus", [] { glout.translate_rel(0, 0, -3); }, {{Step::Shift, 2, -3}}},
    {"ShiftAllThree", [] { glout.translate_rel(0.5f, -1.25f, 2); },
     {{Step::Shift, 0, 0.5f}, {Step::Shift, 1, -1.25f}, {Step::Shift, 2, 2}}},
    {"TurnXPlus", [] { glout.rotate_rel_OC(35, 0, 0); }, {{Step::Turn, 0, 35}}},
    {"TurnXMinus", [] { glout.rotate_rel_OC(-50, 0, 0); }, {{Step::Turn, 0, -50}}},
    {"TurnYPlus", [] { glout.rotate_rel_OC(0, 20, 0); }, {{Step::Turn, 1, 20}}},
    {"TurnYMinus", [] { glout.rotate_rel_OC(0, -70, 0); }, {{Step::Turn, 1, -70}}},
    {"TurnZPlus", [] { glout.rotate_rel_OC(0, 0, 110); }, {{Step::Turn, 2, 110}}},
    {"TurnZMinus", [] { glout.rotate_rel_OC(0, 0, -15); }, {{Step::Turn, 2, -15}}},
    {"TurnXThenYThenZ", [] { glout.rotate_rel_OC(40, 25, -65); },
     {{Step::Turn, 0, 40}, {Step::Turn, 1, 25}, {Step::Turn, 2, -65}}},
};

class ViewRelative : public testing::TestWithParam<RelativeCase> {};

// From a turned and shifted start S, the model-view matrix becomes S times the steps'
// matrices, and the inverse that the canvas keeps still acts as the inverse.
TEST_P(ViewRelative, MultipliesTheHandBuiltMatrices) {
    const RelativeCase& c = GetParam();
    turned_start();
    Mat mv = modelview();
    for (const Step& step : c.steps) mv = multiply(mv, matrix_of(step));
    c.op();
    expect_near(modelview(), mv, 1e-5f, "model-view");
    expect_inverse_acts(1e-5f);
}

INSTANTIATE_TEST_SUITE_P(View, ViewRelative, testing::ValuesIn(kRelatives), tavro_test::ParamName());

// Where model points land in eye space after relative transforms from show()'s start (the
// model origin 6 units ahead, axes lined up with the viewer's): numbers worked out by hand.
struct RelativePointCase {
    std::string name;
    std::function<void()> op;
    std::array<double, 3> model;  // a point in model coordinates
    std::array<double, 3> eye;    // where it must land
};

const RelativePointCase kRelativePoints[] = {
    {"TurnX90TakesYToZ", [] { glout.rotate_rel_OC(90, 0, 0); }, {0, 1, 0}, {0, 0, -5}},
    {"TurnY90TakesZToX", [] { glout.rotate_rel_OC(0, 90, 0); }, {0, 0, 1}, {1, 0, -6}},
    {"TurnZ90TakesXToY", [] { glout.rotate_rel_OC(0, 0, 90); }, {1, 0, 0}, {0, 1, -6}},
    {"TurnXMinus90TakesYToMinusZ", [] { glout.rotate_rel_OC(-90, 0, 0); }, {0, 1, 0}, {0, 0, -7}},
    {"TurnXBeforeY", [] { glout.rotate_rel_OC(90, 90, 0); }, {0, 0, 1}, {1, 0, -6}},
    {"ShiftAlongTurnedXAxis",
     [] {
         glout.rotate_rel_OC(0, 0, 90);
         glout.translate_rel(1, 0, 0);
     },
     {0, 0, 0}, {0, 1, -6}},
    {"ShiftAlongTurnedZAxis",
     [] {
         glout.rotate_rel_OC(0, 90, 0);
         glout.translate_rel(0, 0, -2);
     },
     {0, 0, 0}, {-2, 0, -6}},
};

class ViewRelativePoint : public testing::TestWithParam<RelativePointCase> {};

TEST_P(ViewRelativePoint, LandsWhereWorkedOut) {
    const RelativePointCase& c = GetParam();
    show_start();
    c.op();
    const Mat mv = modelview();
    for (int row = 0; row < 3; ++row) {
        double v = mv[12 + row];
        for (int col = 0; col < 3; ++col) v += double(mv[4 * col + row]) * c.model[col];
        EXPECT_NEAR(v, c.eye[row], 1e-5) << "eye coordinate " << row;
    }
}

INSTANTIATE_TEST_SUITE_P(View, ViewRelativePoint, testing::ValuesIn(kRelativePoints), tavro_test::ParamName());

// ---- Composition: one call with (x, y, z) against three single-axis calls ------------

struct CompositionCase {
    std::string name;
    std::function<void()> combined;
    std::function<void()> split;
};

const CompositionCase kCompositions[] = {
    {"RotateAbsOC", [] { glout.rotate_abs_OC(30, -50, 70); },
     [] {
         glout.rotate_abs_OC(0, 0, 70);
         glout.rotate_abs_OC(0, -50, 0);
         glout.rotate_abs_OC(30, 0, 0);
     }},
    {"RotateAbsViewer", [] { glout.rotate_abs_Viewer(-12, 8, 33); },
     [] {
         glout.rotate_abs_Viewer(0, 0, 33);
         glout.rotate_abs_Viewer(0, 8, 0);
         glout.rotate_abs_Viewer(-12, 0, 0);
     }},
    {"RotateRelOC", [] { glout.rotate_rel_OC(40, 25, -65); },
     [] {
         glout.rotate_rel_OC(40, 0, 0);
         glout.rotate_rel_OC(0, 25, 0);
         glout.rotate_rel_OC(0, 0, -65);
     }},
};

class ViewComposition : public testing::TestWithParam<CompositionCase> {};

TEST_P(ViewComposition, OneCallEqualsItsSingleAxisCalls) {
    const CompositionCase& c = GetParam();
    turned_start();
    const Mat start = modelview();
    c.combined();
    const Mat mv = modelview();
    EXPECT_GT(largest_change(mv, start), 0.1f) << "the combined call should turn the model";

    turned_start();
    c.split();
    expect_near(modelview(), mv, 2e-6f, "model-view");
    expect_inverse_acts(2e-5f);
}

INSTANTIATE_TEST_SUITE_P(View, ViewComposition, testing::ValuesIn(kCompositions),
                         tavro_test::ParamName());

// ---- What each operation leaves alone ------------------------------------------------

enum class Which { ModelView, Inverse };

struct KeepsCase {
    std::string name;
    std::function<void()> op;
    Which matrix;
    std::vector<int> kept;     // elements that must not change
    std::vector<int> changed;  // elements that must change
};

const KeepsCase kKeeps[] = {
    {"RotateAbsOCKeepsOriginPlace", [] { glout.rotate_abs_OC(20, 35, -15); }, Which::ModelView,
     {12, 13, 14}, {0, 1, 2}},
    {"RotateAbsViewerKeepsEyePosition", [] { glout.rotate_abs_Viewer(20, 35, -15); }, Which::Inverse,
     {12, 13, 14}, {0, 1, 2}},
    {"RotateAbsViewerPixelKeepsEyePosition", [] { glout.rotate_abs_Viewer_pixel(44, -71); },
     Which::Inverse, {12, 13, 14}, {0, 1, 2}},
    {"TranslateAbsKeepsViewerAxes", [] { glout.translate_abs(1.5f, -2, 0.5f); }, Which::Inverse,
     {0, 1, 2, 4, 5, 6, 8, 9, 10}, {12, 13, 14}},
    {"TranslateRelKeepsViewerAxes", [] { glout.translate_rel(1.5f, -2, 0.5f); }, Which::Inverse,
     {0, 1, 2, 4, 5, 6, 8, 9, 10}, {12, 13, 14}},
    {"TranslateAbsPixelKeepsViewerAxes", [] { glout.translate_abs_pixel(25, -40); }, Which::Inverse,
     {0, 1, 2, 4, 5, 6, 8, 9, 10}, {12, 13, 14}},
};

class ViewKeeps : public testing::TestWithParam<KeepsCase> {};

Mat read(Which w) { return w == Which::ModelView ? modelview() : inverse(); }

TEST_P(ViewKeeps, LeavesItsElementsAlone) {
    const KeepsCase& c = GetParam();
    turned_start();
    const Mat before = read(c.matrix);
    c.op();
    const Mat after = read(c.matrix);
    for (int k : c.kept) EXPECT_NEAR(after[k], before[k], 2e-6f) << "element " << k;
    float change = 0;
    for (int k : c.changed) change = std::max(change, std::fabs(after[k] - before[k]));
    EXPECT_GT(change, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(View, ViewKeeps, testing::ValuesIn(kKeeps),
                         tavro_test::ParamName());

// ---- translate_abs moves along the viewer's axes whatever turns came before ----------

struct TurnsCase {
    std::string name;
    std::function<void()> turns;
};

const TurnsCase kTurns[] = {
    {"NoTurn", [] {}},
    {"AbsOC", [] { glout.rotate_abs_OC(33, -71, 12); }},
    {"RelOC", [] { glout.rotate_rel_OC(-80, 45, 100); }},
    {"AboutTheEye", [] { glout.rotate_abs_Viewer(10, -25, 40); }},
    {"Mixed", [] {
         glout.rotate_rel_OC(15, 25, 35);
         glout.translate_rel(1, -1, 2);
         glout.rotate_abs_OC(-45, 5, 60);
     }},
};

class ViewTranslateAbs : public testing::TestWithParam<TurnsCase> {};

TEST_P(ViewTranslateAbs, EyeSpaceOriginMovesByTheArguments) {
    show_start();
    GetParam().turns();
    const Mat before = modelview();
    glout.translate_abs(1, 2, 3);
    const Mat after = modelview();
    EXPECT_NEAR(after[12] - before[12], 1, 1e-5);
    EXPECT_NEAR(after[13] - before[13], 2, 1e-5);
    EXPECT_NEAR(after[14] - before[14], 3, 1e-5);
    for (int k : {0, 1, 2, 4, 5, 6, 8, 9, 10}) EXPECT_NEAR(after[k], before[k], 1e-6) << k;
}

INSTANTIATE_TEST_SUITE_P(View, ViewTranslateAbs, testing::ValuesIn(kTurns),
                         tavro_test::ParamName());

// ---- The inverse stays the inverse ---------------------------------------------------

// A small fixed pseudo-random generator, so that every run makes the same calls.
class Lcg {
public:
    float uniform(float lo, float hi) {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return lo + (hi - lo) * static_cast<float>(state_ >> 40) / static_cast<float>(1 << 24);
    }
    int pick(int n) { return static_cast<int>(uniform(0, static_cast<float>(n))) % n; }

private:
    std::uint64_t state_ = 20261215;
};

void random_operation(Lcg& r) {
    const float a = r.uniform(-90, 90), b = r.uniform(-90, 90), c = r.uniform(-90, 90);
    const float u = r.uniform(-1, 1), v = r.uniform(-1, 1), w = r.uniform(-1, 1);
    switch (r.pick(7)) {
    case 0: glout.rotate_abs_OC(a, b, c); break;
    case 1: glout.rotate_abs_Viewer(a, b, c); break;
    case 2: glout.rotate_abs_Viewer_pixel(a, b); break;
    case 3: glout.rotate_rel_OC(a, b, c); break;
    case 4: glout.translate_rel(u, v, w); break;
    case 5: glout.translate_abs(u, v, w); break;
    default: glout.translate_abs_pixel(a, b); break;
    }
}

TEST(ViewInverse, StaysTheInverseAfterManyOperations) {
    show_start();
    Lcg r;
    for (int i = 0; i < 3000; ++i) {
        random_operation(r);
        // Keep the model in a region of a few units around the eye, as a user would.
        const Mat mv = modelview();
        if (std::fabs(mv[12]) + std::fabs(mv[13]) + std::fabs(mv[14]) > 20) glout.translate_abs(-mv[12], -mv[13], -6 - mv[14]);
    }
    // The canvas's inverse has followed every one of them: the transforms that read it
    // still move and turn the model as the viewer's axes and the eye's position say.
    expect_inverse_acts(1e-3f);
}

}  // namespace
