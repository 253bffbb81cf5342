// The light: beside the eye (the default, as it always was) or at the eye with an ambient
// part, measured on a lit square in the window's frames. At the eye a surface facing the
// viewer shows a colour map's colour exactly; turned away it darkens as the cosine says.
#include <OpenGL_lib.h>
#include <gtest/gtest.h>
#include <tavro_colormap.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "frame_capture.h"
#include "param_name.h"
#include "scratch_dir.h"

namespace {

using namespace tavro;
using tavro_test::Rgb;

// A square of two triangles in the plane z = 0, facing +z, in one colour, 3 units in
// front of the eye and turned `turn_y` degrees about the viewer's vertical axis.
void show_square(colormap::Colour c, float turn_y) {
    glout.open(160, 120);
    std::vector<float> colours;
    for (int i = 0; i < 4; ++i) colours.insert(colours.end(), {c.r, c.g, c.b});
    glout.setVertices({-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0}, colours, {0, 1, 2, 0, 2, 3}, DRAW_TRIANGLES);
    glout.lighting(true);
    glout.translate_abs(0, 0, -3);
    glout.rotate_abs_OC(0, turn_y, 0);
}

// The middle of the frame the window shows.
Rgb middle() {
    glout.refresh();
    return tavro_test::last_frame().at(80, 60);
}

// `c` times `share`, clamped at the full colour, in 8 bits.
Rgb expected(colormap::Colour c, float share) {
    const auto level = [share](float v) { return static_cast<std::uint8_t>(std::lround(std::min(v * share, 1.0f) * 255)); };
    return {level(c.r), level(c.g), level(c.b)};
}

void expect_near(Rgb seen, Rgb wanted, int levels) {
    EXPECT_NEAR(seen.r, wanted.r, levels);
    EXPECT_NEAR(seen.g, wanted.g, levels);
    EXPECT_NEAR(seen.b, wanted.b, levels);
}

struct LightCase {
    const char* name;
    std::optional<light_place> place;  // none: the canvas's own light
    float ambient;
    float turn_y;  // degrees
    float share;   // of the colour that the square shows, before clamping at 1
};
TAVRO_PRINT_CASE_AS_NAME(LightCase)

const double kCos45 = std::sqrt(0.5);

const LightCase kLightCases[] = {
    // At the eye the diffuse part is 1 - ambient: facing the viewer, the colour itself.
    {"AtTheEyeFacing", light_at_eye, 0.3f, 0, 1},
    {"AtTheEyeWithoutAmbient", light_at_eye, 0, 0, 1},
    {"AtTheEyeAllAmbient", light_at_eye, 1, 0, 1},
    {"AtTheEyeTurned60", light_at_eye, 0.3f, -60, 0.3f + 0.7f * 0.5f},
    {"AtTheEyeTurned60OtherWay", light_at_eye, 0.3f, 60, 0.3f + 0.7f * 0.5f},
    {"AmbientAboveOneIsOne", light_at_eye, 5, -60, 1},
    // Beside the eye, from (1, 0, 1): 0.4 ambient and a diffuse part of 1 (the default).
    {"DefaultFacing", std::nullopt, 0, 0, static_cast<float>(0.4 + kCos45)},
    {"DefaultTurnedAway", std::nullopt, 0, -60, 0.4f},
    {"DefaultAskedFor", light_beside, 0.4f, -60, 0.4f},
    {"BesideLessAmbient", light_beside, 0.1f, -60, 0.1f},
    {"BesideMoreAmbient", light_beside, 0.6f, -60, 0.6f},
    {"BesideNanAmbientIsTheDefault", light_beside, std::nanf(""), -60, 0.4f},
};

// Colours of coolwarm, the map whose light grey middle came out dark grey.
const double kMapPoints[] = {0, 0.25, 0.5, 0.75, 1};

class Lighting : public ::testing::TestWithParam<LightCase> {};

TEST_P(Lighting, GivesTheColourTimesItsShare) {
    const LightCase& c = GetParam();
    const colormap::Map coolwarm("coolwarm");
    for (const double t : kMapPoints) {
        SCOPED_TRACE("coolwarm at " + std::to_string(t));
        const colormap::Colour colour = coolwarm.at(t);
        show_square(colour, c.turn_y);
        if (c.place) glout.light(*c.place, c.ambient);
        expect_near(middle(), expected(colour, c.share), 3);
    }
}

INSTANTIATE_TEST_SUITE_P(Places, Lighting, ::testing::ValuesIn(kLightCases), tavro_test::ParamName());

// The light chosen before open() is the window's; a picture kept for refresh() is drawn
// again when the light changes.
TEST(LightingChanges, ApplyBeforeOpenAndRedrawAKeptPicture) {
    const colormap::Colour grey{0.8f, 0.8f, 0.8f};
    glout.light(light_at_eye, 0.3f);
    show_square(grey, -60);
    expect_near(middle(), expected(grey, 0.65f), 3);

    ASSERT_TRUE(glout.screenshot((tavro_test::scratch_dir() / "kept.png").string()));
    glout.light(light_beside, 0.4f);
    expect_near(middle(), expected(grey, 0.4f), 3);
}

}  // namespace
