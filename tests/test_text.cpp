// Text over the mesh, as a person sees it: text() at its place in the window and in
// pictures, in the colour that reads on the background; sizes rasterised crisp; labels
// that follow the view and hide behind the eye; clear_text(); strings kept from frame to
// frame, not rasterised again.
#include <OpenGL_lib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "child_process.h"
#include "frame_capture.h"
#include "overlay/glyphs.h"
#include "overlay/overlay.h"
#include "mesh_input.h"
#include "param_name.h"
#include "scratch_dir.h"

namespace {

using namespace tavro;
using namespace tavro_test;

constexpr int kWidth = 240;
constexpr int kHeight = 160;

// The pixels of a frame that differ from the background: their bounding box (in window
// pixels from the top-left) and how many of them have the text's own colour.
struct Ink {
    int left = kWidth, top = kHeight, right = -1, bottom = -1;  // right, bottom inclusive
    int changed = 0;
    int inked = 0;  // nearer the text's colour than the background's
    int solid = 0;  // the text's colour itself
    int width() const { return right - left + 1; }
};

int distance(Rgb a, Rgb b) { return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)}); }

Ink ink_of(const Frame& f, Rgb background, Rgb ink) {
    Ink found;
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x) {
            const Rgb p = f.at(x, y);
            if (distance(p, background) <= 8) continue;
            ++found.changed;
            if (distance(p, ink) < distance(p, background)) ++found.inked;
            if (distance(p, ink) <= 8) ++found.solid;
            found.left = std::min(found.left, x);
            found.right = std::max(found.right, x);
            found.top = std::min(found.top, y);
            found.bottom = std::max(found.bottom, y);
        }
    return found;
}

void open_with_background(float v) {
    glout.open(kWidth, kHeight);
    glout.background(v, v, v);
}

// The box of a text drawn alone in a fresh frame.
Ink ink_of_text(int x, int y, const std::string& text, float size, Rgb background, Rgb ink) {
    glout.clear_text();
    glout.text(x, y, text, size);
    glout.refresh();
    return ink_of(last_frame(), background, ink);
}

// ---- text() in the window and in pictures -------------------------------------------

struct PlaceCase {
    const char* name;
    float background;  // grey level of the background
    int x, y;          // as given to text()
    bool from_right, from_bottom;
    Rgb ink;           // the colour the text must take
};
TAVRO_PRINT_CASE_AS_NAME(PlaceCase)

const PlaceCase kPlaceCases[] = {
    {"WhiteOnBlackFromTopLeft", 0, 20, 30, false, false, {255, 255, 255}},
    {"BlackOnWhiteFromTopLeft", 1, 20, 30, false, false, {0, 0, 0}},
    {"BlackOnLightGreyFromBottomRight", 0.8f, -10, -12, true, true, {0, 0, 0}},
    {"WhiteOnDarkGreyFromBottomLeft", 0.3f, 6, -6, false, true, {255, 255, 255}},
};

// The text's ink lies within a few pixels of the place asked for: the box's corner is
// where the text's first stroke can start (a glyph's side bearing and the line's ascent
// leave a pixel or few of room), and its far sides inside the window.
void expect_placed(const Ink& ink, const PlaceCase& c, const char* where) {
    ASSERT_GT(ink.solid, 30) << where << ": too few pixels in the text's colour";
    // Small text is mostly edges, blended between the two colours.
    EXPECT_GT(ink.inked * 5, ink.changed * 2) << where << ": the text is mostly not in its colour";
    if (c.from_right)
        EXPECT_NEAR(ink.right, kWidth + c.x, 4) << where;
    else
        EXPECT_NEAR(ink.left, c.x, 4) << where;
    if (c.from_bottom)
        EXPECT_NEAR(ink.bottom, kHeight + c.y, 6) << where;
    else
        EXPECT_NEAR(ink.top, c.y, 6) << where;
    EXPECT_LT(ink.right - ink.left, 120) << where;
    EXPECT_LT(ink.bottom - ink.top, 24) << where;
}

class TextPlace : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(TextPlace, ShowsInTheWindowAndInPicturesAtItsPlaceInTheContrastingColour) {
    const PlaceCase& c = GetParam();
    open_with_background(c.background);
    const auto level = static_cast<std::uint8_t>(c.background * 255 + 0.5f);
    const Rgb background = {level, level, level};
    glout.text(c.x, c.y, "Hello tavro", 16);
    glout.refresh();
    const Frame window = last_frame();
    window.save_png(frame_dir() + "/text-" + c.name + ".png");
    expect_placed(ink_of(window, background, c.ink), c, "window");

    const std::string plain = (scratch_dir() / "plain.png").string();
    ASSERT_TRUE(glout.screenshot(plain));
    const Frame picture = decode_png(plain);
    ASSERT_EQ(picture.rgb, window.rgb) << "the picture is not the window's frame";

    glout.smooth_edges(true);
    const std::string smooth = (scratch_dir() / "smooth.png").string();
    ASSERT_TRUE(glout.screenshot(smooth));
    const Ink reduced = ink_of(decode_png(smooth), background, c.ink);
    expect_placed(reduced, c, "smoothed picture, drawn at twice the size and reduced");
    EXPECT_NEAR(reduced.width(), ink_of(window, background, c.ink).width(), 3)
        << "the smoothed picture's text is not the window's size";
}

INSTANTIATE_TEST_SUITE_P(Text, TextPlace, ::testing::ValuesIn(kPlaceCases), ParamName());

// Given before open(), text is kept and shows in the first frame.
TEST(TextBeforeOpen, ShowsInTheFirstFrame) {
    glout.text(20, 30, "early");
    glout.label(0, 0, -5, "early label");
    glout.open(kWidth, kHeight);
    glout.refresh();
    const Ink ink = ink_of(last_frame(), {0, 0, 0}, {255, 255, 255});
    EXPECT_NEAR(ink.left, 20, 4);
    EXPECT_NEAR(ink.top, 30, 6);
    EXPECT_GT(ink.right, kWidth / 2 + 40) << "no label right of the window's centre";
}

// ---- sizes ----------------------------------------------------------------------------

TEST(TextSize, A48PixelTextIsAboutThreeTimesAs16PixelOneAndCrisp) {
    open_with_background(0);
    const Rgb black = {0, 0, 0}, white = {255, 255, 255};
    const Ink small = ink_of_text(10, 10, "Hello", 16, black, white);
    const Ink large = ink_of_text(10, 10, "Hello", 48, black, white);
    last_frame().save_png(frame_dir() + "/text-48.png");
    const double ratio = static_cast<double>(large.width()) / small.width();
    EXPECT_GT(ratio, 2.7) << small.width() << " and " << large.width() << " pixels wide";
    EXPECT_LT(ratio, 3.3) << small.width() << " and " << large.width() << " pixels wide";

    EXPECT_GT(large.solid, 9 * small.solid / 2) << "the large text's strokes are not solid";
}

TEST(TextSize, EdgesOfLargeTextAreSharp) {
    open_with_background(0);
    // Upright stems only: rasterised at its size, each row steps from the background to
    // the ink within two pixels (a bitmap scaled up three times would ramp over three).
    const Ink large = ink_of_text(10, 10, "IlI", 48, {0, 0, 0}, {255, 255, 255});
    last_frame().save_png(frame_dir() + "/text-stems-48.png");
    ASSERT_GT(large.solid, 200);
    const Frame& f = last_frame();
    int widest_ramp = 0;
    for (int y = large.top; y <= large.bottom; ++y) {
        int ramp = 0;
        for (int x = large.left; x <= large.right; ++x) {
            const int v = f.at(x, y).g;
            ramp = v > 24 && v < 231 ? ramp + 1 : 0;
            widest_ramp = std::max(widest_ramp, ramp);
        }
    }
    EXPECT_LE(widest_ramp, 2);
}

// Kerning: a pair drawn as one text against its two letters drawn side by side, the
// second one the first one's width further on. Pairs that the font kerns close up.
struct PairCase {
    const char* name;
    const char *first, *second;
    bool kerned;
};
TAVRO_PRINT_CASE_AS_NAME(PairCase)

const PairCase kPairCases[] = {
    {"AV", "A", "V", true},
    {"To", "T", "o", true},
    {"HH", "H", "H", false},
};

class TextPair : public ::testing::TestWithParam<PairCase> {};

TEST_P(TextPair, StandsAsTheFontKernsIt) {
    const PairCase& c = GetParam();
    open_with_background(0);
    const Rgb black = {0, 0, 0}, white = {255, 255, 255};
    const Ink together = ink_of_text(10, 10, std::string(c.first) + c.second, 48, black, white);
    glout.text(10, 10, c.first, 48);
    glout.text(10 + tavro::detail::text_width(c.first, 48), 10, c.second, 48);
    glout.refresh();
    const Ink apart = ink_of(last_frame(), black, white);
    EXPECT_EQ(together.left, apart.left);
    if (c.kerned)
        EXPECT_LE(together.right, apart.right - 2);
    else
        EXPECT_EQ(together.right, apart.right);
}

INSTANTIATE_TEST_SUITE_P(Text, TextPair, ::testing::ValuesIn(kPairCases), ParamName());

TEST(TextSize, LinesSplitAtNewlinesAndBadSizesDrawNoHarm) {
    open_with_background(0);
    const Rgb black = {0, 0, 0}, white = {255, 255, 255};
    const Ink one = ink_of_text(10, 10, "Two", 16, black, white);
    const Ink two = ink_of_text(10, 10, "Two\nLines", 16, black, white);
    EXPECT_NEAR(two.bottom - one.bottom, 16, 1) << "the second line is not a line below the first";
    EXPECT_GT(two.width(), one.width()) << "the longer second line is not as wide as it is";

    glout.clear_text();
    glout.text(10, 10, "nan", std::numeric_limits<float>::quiet_NaN());
    glout.text(10, 40, "tiny", -5);
    glout.text(10, 60, "\xff\xfe bad bytes \xc3", 16);
    glout.refresh();
    EXPECT_GT(ink_of(last_frame(), black, white).solid, 10);
}

// ---- labels ---------------------------------------------------------------------------

struct LabelCase {
    const char* name;
    float turn_y;  // degrees the model turns about the viewer's vertical axis
    float move_z;  // then moves along the viewer's z (positive: towards the eye)
    bool shown;
    int side;      // -1: the mark left of the window's centre, 1 right of it, 0 at it
};
TAVRO_PRINT_CASE_AS_NAME(LabelCase)

const LabelCase kLabelCases[] = {
    {"InFront", 0, 0, true, 1},
    {"TurnedAQuarterToTheFront", -90, 0, true, 0},
    {"TurnedHalfWayToTheLeft", 180, 0, true, -1},
    {"BehindTheEye", 0, 8, false, 0},
};

class Label : public ::testing::TestWithParam<LabelCase> {};

TEST_P(Label, FollowsTheViewAndHidesBehindTheEye) {
    const LabelCase& c = GetParam();
    open_with_background(0);
    glout.translate_abs(0, 0, -5);
    glout.label(1, 0, 0, "x axis");
    glout.rotate_abs_OC(0, c.turn_y, 0);
    glout.translate_abs(0, 0, c.move_z);
    glout.refresh();
    last_frame().save_png(frame_dir() + "/label-" + std::string(c.name) + ".png");
    const Ink ink = ink_of(last_frame(), {0, 0, 0}, {255, 255, 255});
    if (!c.shown) {
        EXPECT_EQ(ink.changed, 0);
        return;
    }
    ASSERT_GT(ink.solid, 30);
    // The mark: the text's colour at the projected point, the text right of it.
    const int centre = kWidth / 2;
    const int mark = ink.left + 2;
    if (c.side == 0) {
        EXPECT_NEAR(mark, centre, 3);
    } else if (c.side > 0) {
        EXPECT_GT(mark, centre + 20);
    } else {
        EXPECT_LT(mark, centre - 20);
    }
    const Rgb at_mark = last_frame().at(mark, kHeight / 2);
    EXPECT_EQ(distance(at_mark, {255, 255, 255}), 0) << "no mark at the point";
}

INSTANTIATE_TEST_SUITE_P(Text, Label, ::testing::ValuesIn(kLabelCases), ParamName());

// ---- labels behind surfaces, and their style ----------------------------------------------

struct StyleCase {
    const char* name;
    float z;            // of the labelled point; a green square fills z = 0 in front of the eye
    bool always_shown;  // label_style()'s switches and colour (r below 0: the text's own)
    bool mark;
    float rgb[3];
    bool shown;         // text pixels in the label's colour
    Rgb ink;            // that colour
};
TAVRO_PRINT_CASE_AS_NAME(StyleCase)

const StyleCase kStyleCases[] = {
    {"BehindTheSquare", -1, false, true, {-1, -1, -1}, false, {255, 255, 255}},
    {"BehindTheSquareAlwaysShown", -1, true, true, {-1, -1, -1}, true, {255, 255, 255}},
    {"InFrontOfTheSquare", 0.5f, false, true, {-1, -1, -1}, true, {255, 255, 255}},
    {"OnTheSquare", 0, false, true, {-1, -1, -1}, true, {255, 255, 255}},
    {"WithoutMark", 0.5f, false, false, {-1, -1, -1}, true, {255, 255, 255}},
    {"Coloured", 0.5f, false, true, {1, 0.5f, 0}, true, {255, 128, 0}},
    {"ColouredBehindTheSquare", -1, false, true, {1, 0.5f, 0}, false, {255, 128, 0}},
};

// The frame's pixels within 8 levels of `ink` right of the mark (the text's), and whether
// the label's mark shows at the window's centre, where the point projects.
struct LabelPixels {
    int inked = 0;
    bool mark = false;
};
LabelPixels label_pixels(const Frame& f, Rgb ink) {
    LabelPixels found;
    for (int y = 0; y < f.height; ++y)
        for (int x = kWidth / 2 + 5; x < f.width; ++x) found.inked += distance(f.at(x, y), ink) <= 8;
    found.mark = distance(f.at(kWidth / 2, kHeight / 2), ink) <= 8;
    return found;
}

class LabelStyle : public ::testing::TestWithParam<StyleCase> {};

TEST_P(LabelStyle, HidesBehindNearerSurfacesUnlessAskedAndTakesItsMarkAndColour) {
    const StyleCase& c = GetParam();
    open_with_background(0);
    glout.translate_abs(0, 0, -5);
    ingest({{-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0}, {0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0}, {0, 1, 2, 0, 2, 3}, DRAW_TRIANGLES});
    glout.label_style(c.always_shown, c.mark, c.rgb[0], c.rgb[1], c.rgb[2]);
    glout.label(0, 0, c.z, "the point", 20);
    glout.refresh();
    last_frame().save_png(frame_dir() + "/label-style-" + std::string(c.name) + ".png");
    const LabelPixels window = label_pixels(last_frame(), c.ink);
    // Pictures drawn with several samples a pixel hide and show the same labels.
    glout.smooth_edges(true);
    const std::string path = (scratch_dir() / "label.png").string();
    ASSERT_TRUE(glout.screenshot(path));
    const LabelPixels picture = label_pixels(decode_png(path), c.ink);
    for (const LabelPixels& p : {window, picture}) {
        if (c.shown) {
            EXPECT_GT(p.inked, 20) << "the label's text is missing";
        } else {
            EXPECT_EQ(p.inked, 0) << "a label behind the square shows";
        }
        EXPECT_EQ(p.mark, c.shown && c.mark);
    }
}

INSTANTIATE_TEST_SUITE_P(Text, LabelStyle, ::testing::ValuesIn(kStyleCases), ParamName());

// ---- clear_text() -----------------------------------------------------------------------

TEST(ClearText, LeavesTheFrameOfTheMeshAlone) {
    open_with_background(0);
    glout.translate_abs(0, 0, -3);
    ingest({{-0.5f, -0.5f, 0, 0.5f, -0.5f, 0, 0, 0.5f, 0}, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 1, 2}, DRAW_TRIANGLES});
    glout.refresh();
    const Frame before = last_frame();
    glout.text(4, 4, "over the mesh");
    glout.label(0, 0, 0, "origin");
    glout.refresh();
    EXPECT_NE(last_frame().rgb, before.rgb) << "the text did not show";
    glout.clear_text();
    glout.refresh();
    EXPECT_EQ(last_frame().rgb, before.rgb) << "clear_text() left something, or the mesh's frame changed";
}

// ---- strings kept from frame to frame ----------------------------------------------------

// A frame's labels: `count` strings of label set `set`, each of its own.
struct LabelSet {
    int set;
    int count;
};
struct KeptCase {
    const char* name;
    std::vector<LabelSet> frames;   // the labels of each frame in turn
    std::vector<int> rasterised;    // the strings each frame rasterises
};
TAVRO_PRINT_CASE_AS_NAME(KeptCase)

const KeptCase kKeptCases[] = {
    // More labels than the store keeps of strings no longer drawn: a frame that draws
    // them again rasterises none.
    {"ManyLabelsDrawnAgain", {{0, 600}, {0, 600}}, {600, 0}},
    // A few strings stay kept while a frame draws others.
    {"FewLabelsKeptWhileOthersShow", {{0, 100}, {1, 100}, {0, 100}}, {100, 100, 0}},
    // Many strings that the last frame did not draw are forgotten.
    {"ManyLabelsForgottenOnceNotDrawn", {{0, 600}, {1, 600}, {0, 600}}, {600, 600, 600}},
};

class KeptStrings : public ::testing::TestWithParam<KeptCase> {};

TEST_P(KeptStrings, AFrameRasterisesOnlyWhatTheFramesBeforeItDidNotKeep) {
    const KeptCase& c = GetParam();
    open_with_background(0);
    glout.translate_abs(0, 0, -5);
    glout.refresh();
    for (std::size_t f = 0; f < c.frames.size(); ++f) {
        glout.clear_text();
        for (int k = 0; k < c.frames[f].count; ++k)
            glout.label(0, 0, 0, "set " + std::to_string(c.frames[f].set) + ", label " + std::to_string(k));
        const std::size_t before = tavro::detail::rasterise_calls();
        glout.refresh();
        EXPECT_EQ(tavro::detail::rasterise_calls() - before, std::size_t(c.rasterised[f])) << "frame " << f;
    }
}

INSTANTIATE_TEST_SUITE_P(Text, KeptStrings, ::testing::ValuesIn(kKeptCases), ParamName());

// ---- the example labels.cpp --------------------------------------------------------------

// Its title at the top-left, its note at the bottom-right and the apex's label above the
// middle, all white on black.
TEST(LabelsExample, PicturesItsTextsAndLabels) {
    const std::string file = (scratch_dir() / "labels.png").string();
    const ChildResult r = run_child({TAVRO_LABELS_EXAMPLE, file});
    ASSERT_EQ(r.exit_status, 0) << r.err;
    const Frame f = decode_png(file);
    ASSERT_EQ(f.width, 480);
    f.save_png(frame_dir() + "/labels-example.png");
    const auto white_in = [&f](int left, int top, int right, int bottom) {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) n += distance(f.at(x, y), {255, 255, 255}) <= 8;
        return n;
    };
    EXPECT_GT(white_in(0, 0, 300, 40), 100) << "no title";
    EXPECT_GT(white_in(330, 320, 480, 360), 40) << "no note at the bottom-right";
    EXPECT_GT(white_in(240, 80, 340, 100), 40) << "no label right of the apex";
}

// ---- the key h -------------------------------------------------------------------------

event key_press(int symbol) {
    event ev{};
    ev.type = ev_key;
    ev.keycode = symbol;
    return ev;
}

struct HelpCase {
    const char* name;
    int width, height;
    float background;
};
TAVRO_PRINT_CASE_AS_NAME(HelpCase)

const HelpCase kHelpCases[] = {
    {"LargeDarkWindow", 800, 600, 0},
    {"SmallLightWindow", 320, 240, 1},
};

class HelpKey : public ::testing::TestWithParam<HelpCase> {};

TEST_P(HelpKey, PutsTheListOfKeysInTheWindowAndTakesItAway) {
    const HelpCase& c = GetParam();
    glout.open(c.width, c.height);
    glout.background(c.background, c.background, c.background);
    const auto level = static_cast<std::uint8_t>(c.background * 255);
    const Rgb background = {level, level, level}, ink = {static_cast<std::uint8_t>(255 - level),
                                                          static_cast<std::uint8_t>(255 - level),
                                                          static_cast<std::uint8_t>(255 - level)};
    glout.text(4, -4, "a text of the program's");
    glout.refresh();
    const Frame before = last_frame();

    ASSERT_TRUE(glout.keyEventHandler(key_press('h')));
    glout.refresh();
    last_frame().save_png(frame_dir() + "/help-" + std::string(c.name) + ".png");
    const Ink help = ink_of(last_frame(), background, ink);
    // Many lines of text from the top-left corner down, within the window.
    EXPECT_GT(help.inked, 5 * ink_of(before, background, ink).inked);
    EXPECT_LT(help.left, 16);
    EXPECT_LT(help.top, 16);
    EXPECT_GT(help.bottom, c.height / 2);
    EXPECT_GT(help.right, c.width / 2);

    glout.clear_text();
    glout.refresh();
    EXPECT_GT(ink_of(last_frame(), background, ink).inked, help.inked / 2) << "clear_text() took the list away";

    glout.text(4, -4, "a text of the program's");
    ASSERT_TRUE(glout.keyEventHandler(key_press('h')));
    glout.refresh();
    EXPECT_EQ(last_frame().rgb, before.rgb) << "the second h left something";
}

INSTANTIATE_TEST_SUITE_P(Text, HelpKey, ::testing::ValuesIn(kHelpCases), ParamName());

// A program's own rows follow the viewer's, in a list on the screen at the next frame;
// {} takes them away again; a null text is taken as empty.
TEST(HelpKey, ListsTheProgramsOwnKeysAfterTheViewers) {
    glout.open(800, 600);
    ASSERT_TRUE(glout.keyEventHandler(key_press('h')));
    glout.refresh();
    const Frame viewer_only = last_frame();
    const Ink before = ink_of(viewer_only, {0, 0, 0}, {255, 255, 255});

    glout.help_keys({{"F1 ... F9", "hide or show the first to the ninth file"}, {"q", nullptr}});
    glout.refresh();
    last_frame().save_png(frame_dir() + "/help-program-keys.png");
    const Ink with_rows = ink_of(last_frame(), {0, 0, 0}, {255, 255, 255});
    EXPECT_GT(with_rows.bottom, before.bottom + 10) << "no rows after the viewer's";
    EXPECT_GT(with_rows.inked, before.inked);

    glout.help_keys({});
    glout.refresh();
    EXPECT_EQ(last_frame().rgb, viewer_only.rgb) << "the rows stayed";
}

TEST(HelpKeyBesideTheColourBar, WrapsItsLinesLeftOfTheBar) {
    glout.open(480, 360);
    ASSERT_TRUE(glout.colour_bar({0, 0, 1, 1, 0, 0}, -1, 1, "error"));
    glout.refresh();
    const Frame bar = last_frame();
    int bar_left = bar.width;
    for (int y = 0; y < bar.height; ++y)
        for (int x = 0; x < bar.width; ++x)
            if (distance(bar.at(x, y), Rgb{0, 0, 0}) > 0) bar_left = std::min(bar_left, x);
    ASSERT_GT(bar_left, bar.width / 2) << "the bar is at the right edge";

    ASSERT_TRUE(glout.keyEventHandler(key_press('h')));
    glout.refresh();
    const Frame both = last_frame();
    both.save_png(frame_dir() + "/help-beside-the-bar.png");
    int changed = 0, rightmost = 0;
    for (int y = 0; y < both.height; ++y)
        for (int x = 0; x < both.width; ++x)
            if (distance(both.at(x, y), bar.at(x, y)) > 0) ++changed, rightmost = std::max(rightmost, x);
    EXPECT_GT(changed, 2000) << "the list is shown";
    EXPECT_LT(rightmost, bar_left) << "the list reaches into the bar";
}

}  // namespace
