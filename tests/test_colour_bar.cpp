// The colour bar: its marks (round values between the ends, labelled short and exact),
// and in pixels, the bar itself over the frame.
#include <OpenGL_lib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "internal.h"
#include "param_name.h"

namespace {

// ---- the marks -----------------------------------------------------------------------------

struct TickCase {
    const char* name;
    double low, high;
    std::vector<std::string> labels;  // from the low end to the high end
};
TAVRO_PRINT_CASE_AS_NAME(TickCase)

const TickCase kTickCases[] = {
    {"ZeroToOne", 0, 1, {"0", "0.2", "0.4", "0.6", "0.8", "1"}},
    {"AroundZero", -1, 1, {"-1", "-0.5", "0", "0.5", "1"}},
    {"ZeroToSeven", 0, 7, {"0", "2", "4", "6", "7"}},
    {"UnevenEnds", -3.7, 12.2, {"-3.7", "0", "5", "10", "12.2"}},
    {"Tiny", 1e-9, 3e-9, {"1e-9", "1.5e-9", "2e-9", "2.5e-9", "3e-9"}},
    {"Large", 0, 1e12, {"0", "2e11", "4e11", "6e11", "8e11", "1e12"}},
    {"NarrowAroundAHundred", 99.5, 100.5, {"99.5", "99.6", "99.8", "100", "100.2", "100.4", "100.5"}},
    // 3 x 0.1 is 0.30000000000000004 in doubles; a mark at 0 below it is not "-0".
    {"NoRoundingTails", 0, 0.35, {"0", "0.1", "0.2", "0.3", "0.35"}},
    {"NegativeUpToZero", -0.3, 0, {"-0.3", "-0.25", "-0.2", "-0.15", "-0.1", "-0.05", "0"}},
    // Ends that are not round keep four significant digits.
    {"DataEnds", -0.98765432, 2.3456789, {"-0.9877", "0", "1", "2", "2.346"}},
    {"EqualEnds", 2, 2, {"2"}},
    {"EqualEndsAtZero", 0, 0, {"0"}},
};

class ColourBarTicks : public testing::TestWithParam<TickCase> {};

TEST_P(ColourBarTicks, AreRoundValuesBetweenTheLabelledEnds) {
    const TickCase& c = GetParam();
    const std::vector<tavro::detail::Tick> ticks = tavro::detail::colour_bar_ticks(c.low, c.high);
    std::vector<std::string> labels;
    for (const tavro::detail::Tick& t : ticks) labels.push_back(t.label);
    EXPECT_EQ(labels, c.labels);
    ASSERT_FALSE(ticks.empty());
    EXPECT_EQ(ticks.front().value, c.low);
    EXPECT_EQ(ticks.back().value, c.high);
    for (std::size_t i = 1; i < ticks.size(); ++i) EXPECT_LT(ticks[i - 1].value, ticks[i].value) << "mark " << i;
    // Each label reads back as its value, to the label's own digits.
    for (const tavro::detail::Tick& t : ticks)
        EXPECT_NEAR(std::stod(t.label), t.value, std::max(1e-3 * std::fabs(t.value), 1e-12)) << t.label;
}

INSTANTIATE_TEST_SUITE_P(Ranges, ColourBarTicks, testing::ValuesIn(kTickCases), tavro_test::ParamName());

// ---- the layout ---------------------------------------------------------------------------

struct LayoutCase {
    const char* name;
    int width, height;  // of the window
    bool drawn, labels, title;
    int kept;  // marks drawn with their labels, of the six of 0 to 1
};
TAVRO_PRINT_CASE_AS_NAME(LayoutCase)

// Labels of 30 and 20 pixels, 14 high; a title of 60. What gives way at small sizes:
// the marks between the ends, then the title (height), the labels (width), the bar.
const LayoutCase kLayoutCases[] = {
    {"Roomy", 800, 600, true, true, true, 6},
    {"Square", 300, 300, true, true, true, 6},
    {"Short", 800, 100, true, true, true, 3},
    {"TooShortForTheTitle", 800, 80, true, true, false, 3},
    {"TooShortForLabels", 800, 70, true, false, false, 0},
    {"TooNarrowForLabels", 140, 600, true, false, false, 0},
    {"Smallest", 36, 60, true, false, false, 0},
    {"TooNarrow", 35, 600, false, false, false, 0},
    {"TooLow", 800, 59, false, false, false, 0},
};

class ColourBarLayoutSizes : public testing::TestWithParam<LayoutCase> {};

TEST_P(ColourBarLayoutSizes, KeepsEveryPartInsideTheWindow) {
    const LayoutCase& c = GetParam();
    const std::vector<tavro::detail::Tick> ticks = tavro::detail::colour_bar_ticks(0, 1);
    ASSERT_EQ(ticks.size(), 6u);
    const std::vector<int> widths = {30, 20, 20, 20, 20, 30};
    constexpr int kText = 14, kTitle = 60;
    const tavro::detail::ColourBarLayout l = tavro::detail::lay_out_colour_bar(c.width, c.height, ticks, widths, kText, kTitle);
    EXPECT_EQ(l.drawn, c.drawn);
    EXPECT_EQ(l.labels, c.labels);
    EXPECT_EQ(l.title, c.title);
    if (!l.drawn) return;
    int kept = 0;
    for (const auto& m : l.marks) kept += m.kept;
    EXPECT_EQ(kept, c.kept);
    // The strip at the right edge, at least 40 pixels and otherwise at most 60 % of the
    // height.
    EXPECT_GE(l.strip_x, 0);
    EXPECT_LE(l.strip_x + l.strip_width, c.width - 10);
    EXPECT_GE(l.strip_y, 10);
    EXPECT_LE(l.strip_y + l.strip_height, c.height - 10);
    EXPECT_GE(l.strip_height, 40);
    EXPECT_LE(l.strip_height, std::max(40, c.height * 6 / 10));
    EXPECT_LE(l.left, l.strip_x);
    // The ends at the strip's ends, the low one at the bottom.
    ASSERT_EQ(l.marks.size(), 6u);
    EXPECT_EQ(l.marks.front().y, l.strip_y + l.strip_height);
    EXPECT_EQ(l.marks.back().y, l.strip_y);
    if (l.labels) {
        EXPECT_LE(l.label_x + 30, c.width);
        EXPECT_GE(l.marks.back().y - kText / 2, 0);
        EXPECT_LE(l.marks.front().y + kText / 2, c.height);
        EXPECT_TRUE(l.marks.front().kept && l.marks.back().kept);
    }
    if (l.title) {
        EXPECT_GE(l.title_x, l.left);
        EXPECT_LE(l.title_x + kTitle, c.width);
        EXPECT_GE(l.title_y, 0);
        EXPECT_LE(l.title_y + kText, l.marks.back().y - kText / 2) << "the title above the high end's label";
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, ColourBarLayoutSizes, testing::ValuesIn(kLayoutCases), tavro_test::ParamName());

}  // namespace
