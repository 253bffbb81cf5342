// A mesh of the scene made again from what the renderer holds once its arrays went to
// the GL (its positions and, for an indexed mesh, its index list, read back): moved,
// restyled between flat and smooth with creases, or drawn in a window made again, it
// shows the same pixels, picks the same vertices and fits the same as the mesh added
// afresh in its final shape, on either renderer. Every frame looked at is saved as
// scene_read_back_*.png in the frame folder.
#include <OpenGL_lib.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "frame_capture.h"
#include "mesh_input.h"
#include "param_name.h"
#include "scene_window.h"

namespace {

using namespace tavro;
using namespace tavro_test;

// A sheet folded at a right angle along x = 0 (both halves face the eye, lit apart),
// `shift` along x, with two vertices that no triangle uses: one where the left half is
// picked near vertex 3, one far off that a fit must pass over.
struct Sheet {
    Floats positions, colours;
    Uints indices;
};
Sheet folded_sheet(float shift) {
    Sheet s{{}, {}, {0, 1, 4, 0, 4, 3, 1, 2, 5, 1, 5, 4}};
    const float xyz[8][3] = {{-0.5f, -0.4f, 0}, {0, -0.4f, 0.5f}, {0.5f, -0.4f, 0}, {-0.5f, 0.4f, 0},
                             {0, 0.4f, 0.5f},   {0.5f, 0.4f, 0},  {-0.4f, 0.3f, 0.1f}, {5, 5, 0}};
    for (int v = 0; v < 8; ++v) s.positions.insert(s.positions.end(), {xyz[v][0] + shift, xyz[v][1], xyz[v][2]});
    for (int v = 0; v < 8; ++v) s.colours.insert(s.colours.end(), {0.2f + 0.1f * v, 0.9f - 0.1f * v, 0.5f});
    return s;
}

// Points on the sheet's faces and the vertex nearest each: beside the picked unused
// vertex, and on either side of the fold (where a crease gives a vertex two drawn ones).
struct SheetPick {
    float x, y, z;
    std::uint32_t vertex;
};
const SheetPick kSheetPicks[] = {
    {-0.4f, 0.3f, 0.1f, 3}, {0.05f, -0.3f, 0.45f, 1}, {-0.05f, 0.3f, 0.45f, 4}, {0.4f, -0.3f, 0.1f, 2}};

// What a person sees of the sheet, lit: the frame, the frame after fit_view(), and picks.
struct Seen {
    Frame frame, fitted;
    std::vector<pick_result> picks;
};
Seen look_at_sheet(const std::string& name, float shift) {
    glout.reset_view();
    glout.translate_abs(0, 0, static_cast<float>(-kDistance));
    glout.lighting(true);
    glout.refresh();
    Seen seen{last_frame(), {}, {}};
    last_frame().save_png(frame_dir() + "/scene_read_back_" + name + ".png");
    for (const SheetPick& p : kSheetPicks) {
        const Spot at = project(p.x + shift, p.y, p.z);
        seen.picks.push_back(glout.pick_pixel(at.x, at.y));
    }
    glout.fit_view();
    glout.refresh();
    seen.fitted = last_frame();
    return seen;
}

// After the arrays went to the GL, a change that makes them again from what the core
// reads back shows, picks and fits as the same mesh added afresh in its final shape.
struct ReadBackCase {
    std::string name;
    mesh_style start, end;
    void (*change)(mesh_id, const ReadBackCase& c);
    float shift;  // of the final positions
};
TAVRO_PRINT_CASE_AS_NAME(ReadBackCase)

mesh_style lit_style(bool smooth, bool lit = true) {
    mesh_style st;
    st.smooth = smooth;
    st.lit = lit;
    st.crease_degrees = 30;  // the fold stays sharp
    return st;
}
void move_sheet(mesh_id m, const ReadBackCase& c) {
    ASSERT_TRUE(glout.update_positions(m, folded_sheet(c.shift).positions));
}
void restyle(mesh_id m, const ReadBackCase& c) { ASSERT_TRUE(glout.set_mesh_style(m, c.end)); }
void remake_window(mesh_id, const ReadBackCase&) { glout.resizable(true); }
void remake_window_and_restyle(mesh_id m, const ReadBackCase& c) {
    remake_window(m, c);
    restyle(m, c);
}

const ReadBackCase kReadBackCases[] = {
    {"FlatMoved", lit_style(false), lit_style(false), move_sheet, 0.2f},
    {"SmoothMoved", lit_style(true), lit_style(true), move_sheet, 0.2f},
    {"FlatToSmoothWithCreases", lit_style(false), lit_style(true), restyle, 0},
    {"SmoothBackToFlat", lit_style(true), lit_style(false), restyle, 0},
    {"SmoothToUnlit", lit_style(true), lit_style(true, false), restyle, 0},
    {"WindowMadeAgain", lit_style(true), lit_style(true), remake_window, 0},
    {"WindowMadeAgainThenFlat", lit_style(true), lit_style(false), remake_window_and_restyle, 0},
};

// Each row starts from an open window.
class SceneReadBack : public ::testing::TestWithParam<ReadBackCase> {
protected:
    void SetUp() override { glout.open(kWidth, kHeight); }
};

TEST_P(SceneReadBack, ShowsPicksAndFitsAsTheMeshAddedAfresh) {
    const ReadBackCase& c = GetParam();
    Sheet sheet = folded_sheet(0);
    const mesh_id changed = glout.add_mesh(sheet.positions, sheet.indices, c.start, sheet.colours);
    glout.refresh();
    c.change(changed, c);
    const Seen after = look_at_sheet(c.name + "_changed", c.shift);
    ASSERT_TRUE(glout.remove_mesh(changed));
    sheet = folded_sheet(c.shift);
    const mesh_id fresh = glout.add_mesh(sheet.positions, sheet.indices, c.end, sheet.colours);
    const Seen want = look_at_sheet(c.name + "_fresh", c.shift);

    EXPECT_GT(after.frame.count_lit(), 2000);
    EXPECT_TRUE(after.frame.rgb == want.frame.rgb) << "the same pixels";
    EXPECT_TRUE(after.fitted.rgb == want.fitted.rgb) << "the same fit";
    EXPECT_GT(after.fitted.count_lit(), kWidth * kHeight / 4) << "fitted to the used vertices alone";
    for (std::size_t i = 0; i < std::size(kSheetPicks); ++i) {
        const std::uint32_t v = kSheetPicks[i].vertex;
        for (const auto& [seen, id] : {std::pair{&after, changed}, std::pair{&want, fresh}}) {
            const pick_result& p = seen->picks[i];
            ASSERT_TRUE(p.hit) << "pick " << i;
            EXPECT_EQ(p.mesh, id);
            EXPECT_EQ(p.vertex, v) << "pick " << i;
            EXPECT_NEAR(p.r, sheet.colours[3 * v], 0.01) << "pick " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Scene, SceneReadBack, ::testing::ValuesIn(kReadBackCases), ParamName());

}  // namespace
