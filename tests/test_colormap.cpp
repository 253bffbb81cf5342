// The colour maps: each against its published table at several of its points, exactly to
// the byte that the screen shows (and to the float); values between points, outside the
// range, NaN and a flat set of values; the errors a user can meet, each one line.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "param_name.h"
#include <tavro_colormap.h>

namespace colormap = tavro::colormap;

namespace {

// ---- the published tables ---------------------------------------------------------------

struct PointCase {
    std::string name;
    std::string map;
    int point;       // from 0
    int points;      // in the published table
    float rgb[3];    // as published
};

// Written out from the published tables: viridis, cividis, inferno, magma and plasma
// (matplotlib's _cm_listed.py), turbo (Google's turbo_colormap_data), coolwarm
// (Moreland's CoolWarmFloat33.csv).
const PointCase kPointCases[] = {
    {"ViridisFirst", "viridis", 0, 256, {0.267004f, 0.004874f, 0.329415f}},
    {"ViridisQuarter", "viridis", 64, 256, {0.229739f, 0.322361f, 0.545706f}},
    {"ViridisHalf", "viridis", 128, 256, {0.127568f, 0.566949f, 0.550556f}},
    {"ViridisLast", "viridis", 255, 256, {0.993248f, 0.906157f, 0.143936f}},
    {"TurboFirst", "turbo", 0, 256, {0.18995f, 0.07176f, 0.23217f}},
    {"TurboQuarter", "turbo", 64, 256, {0.15844f, 0.73551f, 0.92305f}},
    {"Turbo200", "turbo", 200, 256, {0.95801f, 0.39958f, 0.08831f}},
    {"TurboLast", "turbo", 255, 256, {0.4796f, 0.01583f, 0.01055f}},
    {"CoolwarmFirst", "coolwarm", 0, 33, {0.2298057f, 0.298717966f, 0.753683153f}},
    {"CoolwarmQuarter", "coolwarm", 8, 33, {0.552953156f, 0.688929332f, 0.995375608f}},
    {"CoolwarmMiddle", "coolwarm", 16, 33, {0.865395197f, 0.86541021f, 0.865395561f}},
    {"CoolwarmLast", "coolwarm", 32, 33, {0.705673158f, 0.01555616f, 0.150232812f}},
    {"CividisFirst", "cividis", 0, 256, {0.0f, 0.135112f, 0.304751f}},
    {"Cividis100", "cividis", 100, 256, {0.394568f, 0.406236f, 0.438986f}},
    {"CividisLast", "cividis", 255, 256, {0.995737f, 0.909344f, 0.217772f}},
    {"InfernoFirst", "inferno", 0, 256, {0.001462f, 0.000466f, 0.013866f}},
    {"InfernoHalf", "inferno", 128, 256, {0.735683f, 0.215906f, 0.330245f}},
    {"InfernoLast", "inferno", 255, 256, {0.988362f, 0.998364f, 0.644924f}},
    {"MagmaFirst", "magma", 0, 256, {0.001462f, 0.000466f, 0.013866f}},
    {"MagmaHalf", "magma", 128, 256, {0.716387f, 0.214982f, 0.47529f}},
    {"MagmaLast", "magma", 255, 256, {0.987053f, 0.991438f, 0.749504f}},
    {"PlasmaFirst", "plasma", 0, 256, {0.050383f, 0.029803f, 0.527975f}},
    {"PlasmaHalf", "plasma", 128, 256, {0.798216f, 0.280197f, 0.469538f}},
    {"PlasmaLast", "plasma", 255, 256, {0.940015f, 0.975158f, 0.131326f}},
};

int byte(float c) { return static_cast<int>(std::lround(c * 255.0)); }

TAVRO_PRINT_CASE_AS_NAME(PointCase)

class ColourMapPoints : public testing::TestWithParam<PointCase> {};

// The value that falls on point k of a map of n points, over the range 0 to 1000: the
// colour is the published one, exactly.
TEST_P(ColourMapPoints, AreThePublishedColours) {
    const PointCase& c = GetParam();
    const double value = 1000.0 * c.point / (c.points - 1);
    const std::vector<float> values = {static_cast<float>(value)};
    const std::vector<float> got = colormap::colours(values, colormap::Map(c.map), {0, 1000});
    ASSERT_EQ(got.size(), 3u);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(byte(got[k]), byte(c.rgb[k])) << "channel " << k;
        EXPECT_NEAR(got[k], c.rgb[k], 1e-6) << "channel " << k;
    }
    // At the map's own resolution (range 0 to n-1) the float itself is the published one.
    const std::vector<float> on_point = {static_cast<float>(c.point)};
    const std::vector<float> exact = colormap::colours(on_point, colormap::Map(c.map), {0, double(c.points - 1)});
    EXPECT_EQ(exact, (std::vector<float>{c.rgb[0], c.rgb[1], c.rgb[2]}));
}

INSTANTIATE_TEST_SUITE_P(Published, ColourMapPoints, testing::ValuesIn(kPointCases), tavro_test::ParamName());

// ---- the map as a strip -------------------------------------------------------------------

struct StripCase {
    std::string name;
    std::string map;
    std::size_t count;  // colours in the strip
    std::size_t index;  // the one looked at
    float rgb[3];       // as published
};

// A strip of as many colours as the map has points gives back every point; fewer reach
// both ends all the same; one colour is the middle.
const StripCase kStripCases[] = {
    {"ViridisFirst", "viridis", 256, 0, {0.267004f, 0.004874f, 0.329415f}},
    {"ViridisHalf", "viridis", 256, 128, {0.127568f, 0.566949f, 0.550556f}},
    {"ViridisLast", "viridis", 256, 255, {0.993248f, 0.906157f, 0.143936f}},
    {"CoolwarmQuarterOf33", "coolwarm", 33, 8, {0.552953156f, 0.688929332f, 0.995375608f}},
    {"CoolwarmLastOf33", "coolwarm", 33, 32, {0.705673158f, 0.01555616f, 0.150232812f}},
    {"CoolwarmMiddleOf3", "coolwarm", 3, 1, {0.865395197f, 0.86541021f, 0.865395561f}},
    {"TurboFirstOf2", "turbo", 2, 0, {0.18995f, 0.07176f, 0.23217f}},
    {"TurboLastOf2", "turbo", 2, 1, {0.4796f, 0.01583f, 0.01055f}},
    {"CoolwarmOneIsTheMiddle", "coolwarm", 1, 0, {0.865395197f, 0.86541021f, 0.865395561f}},
};

TAVRO_PRINT_CASE_AS_NAME(StripCase)

class ColourMapStrip : public testing::TestWithParam<StripCase> {};

TEST_P(ColourMapStrip, RunsFromTheFirstColourToTheLast) {
    const StripCase& c = GetParam();
    const std::vector<float> got = colormap::strip(colormap::Map(c.map), c.count);
    ASSERT_EQ(got.size(), 3 * c.count);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[3 * c.index + k], c.rgb[k], 1e-6) << "channel " << k;
}

INSTANTIATE_TEST_SUITE_P(Maps, ColourMapStrip, testing::ValuesIn(kStripCases), tavro_test::ParamName());

TEST(ColourMapStripSize, HoldsTheColoursAskedFor) {
    EXPECT_TRUE(colormap::strip(colormap::Map("viridis"), 0).empty());
    EXPECT_EQ(colormap::strip(colormap::Map("magma")).size(), 3u * 256);
}

// ---- between, outside and without a range -----------------------------------------------

TEST(ColourMap, ValuesBetweenTwoPointsAreMixedLinearly) {
    // Coolwarm's points 0 and 1; a quarter of the way from one to the other.
    const float a[3] = {0.2298057f, 0.298717966f, 0.753683153f};
    const float b[3] = {0.26623388f, 0.353094838f, 0.801466763f};
    const std::vector<float> got = colormap::colours(std::vector<float>{0.25f}, colormap::Map("coolwarm"), {0, 32});
    ASSERT_EQ(got.size(), 3u);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[k], a[k] + 0.25 * (b[k] - a[k]), 1e-7);
}

TEST(ColourMap, OutsideTheRangeTakesTheEndsAndNanItsOwnColour) {
    const colormap::Map viridis("viridis");
    const std::vector<float> values = {-5, 0, 10, 99, std::numeric_limits<float>::quiet_NaN(),
                                       std::numeric_limits<float>::infinity()};
    const std::vector<float> got = colormap::colours(values, viridis, {0, 10}, {1, 0, 1});
    const std::vector<float> first = {0.267004f, 0.004874f, 0.329415f};
    const std::vector<float> last = {0.993248f, 0.906157f, 0.143936f};
    std::vector<float> expected;
    for (const std::vector<float>& c : {first, first, last, last, std::vector<float>{1, 0, 1}, last})
        expected.insert(expected.end(), c.begin(), c.end());
    EXPECT_EQ(got, expected);
    // The default colour for NaN is the middle grey.
    const std::vector<float> nan = colormap::colours(std::vector<float>{values[4]}, viridis, {0, 1});
    EXPECT_EQ(nan, (std::vector<float>{0.5f, 0.5f, 0.5f}));
}

TEST(ColourMap, OwnRangeSpansTheFiniteValues) {
    const std::vector<float> values = {std::numeric_limits<float>::quiet_NaN(), 3, -2,
                                       -std::numeric_limits<float>::infinity(), 7};
    const colormap::Range r = colormap::range_of(values);
    EXPECT_EQ(r.low, -2);
    EXPECT_EQ(r.high, 7);
    const colormap::Range none = colormap::range_of(std::vector<float>{std::numeric_limits<float>::quiet_NaN()});
    EXPECT_EQ(none.low, 0);
    EXPECT_EQ(none.high, 0);
    // Coloured over their own range: -2 gets the first colour, 7 the last.
    const std::vector<float> got = colormap::colours(values, colormap::Map("turbo"));
    ASSERT_EQ(got.size(), 15u);
    EXPECT_EQ(std::vector<float>(got.begin() + 6, got.begin() + 9), (std::vector<float>{0.18995f, 0.07176f, 0.23217f}));
    EXPECT_EQ(std::vector<float>(got.begin() + 12, got.end()), (std::vector<float>{0.4796f, 0.01583f, 0.01055f}));
}

TEST(ColourMap, FlatValuesTakeTheMiddleColour) {
    // Coolwarm has 33 points: the middle one is point 16, its neutral grey.
    const std::vector<float> got = colormap::colours(std::vector<float>{4, 4}, colormap::Map("coolwarm"));
    const std::vector<float> grey = {0.865395197f, 0.86541021f, 0.865395561f};
    EXPECT_EQ(got, (std::vector<float>{grey[0], grey[1], grey[2], grey[0], grey[1], grey[2]}));
}

TEST(ColourMap, CoordinateTakesOneAxisOfThePositions) {
    const std::vector<float> positions = {0, 10, 100, 1, 20, 200, 2, 30, 300};
    const colormap::Values y = colormap::coordinate(positions, 1);
    ASSERT_EQ(y.count, 3u);
    EXPECT_EQ(y[0], 10);
    EXPECT_EQ(y[2], 30);
    const colormap::Range r = colormap::range_of(colormap::coordinate(positions, 2));
    EXPECT_EQ(r.low, 100);
    EXPECT_EQ(r.high, 300);
}

TEST(ColourMap, EveryMapHasANameAndWordsAndViridisComesFirst) {
    ASSERT_GE(colormap::maps().size(), 3u);
    EXPECT_EQ(colormap::maps()[0].name, "viridis");
    for (const colormap::MapInfo& m : colormap::maps()) {
        EXPECT_EQ(colormap::Map(m.name).name(), m.name);
        EXPECT_FALSE(m.about.empty()) << m.name;
    }
}

// ---- errors -----------------------------------------------------------------------------

struct ErrorCase {
    std::string name;
    void (*call)();
    std::string message;
};

const ErrorCase kErrorCases[] = {
    {"UnknownMap", [] { colormap::Map("jet"); },
     "unknown colour map 'jet' (known: viridis, turbo, coolwarm, cividis, inferno, magma, plasma)"},
    {"EmptyRange", [] { colormap::checked(2, 2); }, "empty range 2 to 2"},
    {"ReversedRange", [] { colormap::checked(3, -1.5); }, "reversed range 3 to -1.5: the low end comes first"},
    {"InfiniteEnd", [] { colormap::checked(0, HUGE_VAL); }, "range 0 to inf: both ends must be finite numbers"},
    {"ReversedRangeGivenToColours",
     [] { colormap::colours(std::vector<float>{1}, colormap::Map("turbo"), {1, 0}); },
     "reversed range 1 to 0: the low end comes first"},
};

TAVRO_PRINT_CASE_AS_NAME(ErrorCase)

class ColourMapErrors : public testing::TestWithParam<ErrorCase> {};

TEST_P(ColourMapErrors, AreOneLine) {
    const ErrorCase& c = GetParam();
    try {
        c.call();
        FAIL() << "no error";
    } catch (const colormap::Error& e) {
        EXPECT_EQ(e.what(), c.message);
    }
}

INSTANTIATE_TEST_SUITE_P(Errors, ColourMapErrors, testing::ValuesIn(kErrorCases), tavro_test::ParamName());

}  // namespace
