// What the header promises never allocates: refresh in every draw mode (with text drawn before too), and reading
// records, handing them to the navigation handler and asking pending(), as an event loop
// does on every record. Calls of operator new are counted (support/alloc_count.cpp), after a first round
// that lets the OpenGL driver build what it keeps for later frames. This program does not
// capture frames: reading them back allocates.
#include <OpenGL_lib.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "alloc_count.h"
#include "param_name.h"
#include "sdl_input.h"

namespace {

using tavro::glout;
using tavro_test::allocations;

constexpr int kRounds = 5;

// Calls `work` once to warm up, then counts the allocations of kRounds further calls.
std::size_t allocations_of(const std::function<void()>& work) {
    work();
    const std::size_t before = allocations();
    for (int i = 0; i < kRounds; ++i) work();
    return allocations() - before;
}

// The count itself: an allocation of this thread counts, one of another thread does not.
void* volatile g_kept = nullptr;  // volatile: the compiler may not drop the allocation

TEST(AllocationCount, CountsTheCallingThreadOnly) {
    std::size_t before = allocations();
    g_kept = new int[4];
    EXPECT_EQ(allocations() - before, 1u);
    delete[] static_cast<int*>(g_kept);
    std::atomic<bool> go{false};
    std::thread other([&go] {  // starting a thread allocates on the starting thread
        while (!go) std::this_thread::yield();
        delete new int(1);
    });
    before = allocations();
    go = true;
    other.join();
    EXPECT_EQ(allocations() - before, 0u);
}

// A pyramid in front of the eye, so that every mode has something to draw.
void set_pyramid(tavro::DrawMode mode) {
    glout.setVertices({0, 1, 0, -1, -1, 1, 1, -1, 1, 1, -1, -1, -1, -1, -1},
                      {1, 1, 1, 1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 0},
                      {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 1, 1, 4, 3, 1, 3, 2}, mode);
}

void open_window() {
    glout.open(64, 64);
    glout.translate_abs(0, 0, -5);
    glout.rotate_abs_OC(20, -30, 0);
}

struct FrameCase {
    std::string name;
    std::function<void()> mesh;
    bool lighting;
};

const FrameCase kFrames[] = {
    {"Points", [] { set_pyramid(tavro::DRAW_POINTS); }, false},
    {"Lines", [] { set_pyramid(tavro::DRAW_LINES); }, false},
    {"Triangles", [] { set_pyramid(tavro::DRAW_TRIANGLES); }, false},
    {"TrianglesLit", [] { set_pyramid(tavro::DRAW_TRIANGLES); }, true},
    {"Wireframe", [] { set_pyramid(tavro::DRAW_WIREFRAME); }, false},
    {"ModeOutsideTheFour", [] { set_pyramid(static_cast<tavro::DrawMode>(7)); }, false},
    {"NoMesh", [] {}, false},
    // Strings drawn once are kept: later frames draw them without allocating.
    {"TextsAndLabels",
     [] {
         set_pyramid(tavro::DRAW_TRIANGLES);
         glout.text(2, 2, "a text longer than a short string");
         glout.text(-2, -2, "corner", 9);
         glout.label(0, 1, 0, "the apex, a label longer than a short string");
     },
     false},
    {"HelpList",
     [] {
         set_pyramid(tavro::DRAW_TRIANGLES);
         tavro::event h{};
         h.type = tavro::ev_key;
         h.keycode = 'h';
         glout.keyEventHandler(h);
     },
     false},
    // A colour bar of 256 colours, after its first frame at this size (which sets its text
    // and layout).
    {"ColourBar",
     [] {
         set_pyramid(tavro::DRAW_TRIANGLES);
         glout.colour_bar(std::vector<float>(3 * 256, 0.5f), 0, 1, "value");
         glout.refresh();
     },
     true},
};

class RefreshAllocations : public testing::TestWithParam<FrameCase> {};

TEST_P(RefreshAllocations, None) {
    open_window();
    GetParam().mesh();
    glout.lighting(GetParam().lighting);
    EXPECT_EQ(allocations_of([] { glout.refresh(); }), 0u);
}

INSTANTIATE_TEST_SUITE_P(Frames, RefreshAllocations, testing::ValuesIn(kFrames), tavro_test::ParamName());

// ---------------------------------------------------------------------------------------
// Records read and handled.

constexpr int kMarkerKey = 400;  // above every real SDL 1.2 key symbol

// Reads and handles records up to the marker key, and asks whether more wait, as an
// event loop of one's own does before it draws.
void read_and_handle_up_to_marker() {
    tavro::event ev;
    while (glout >> ev) {
        if (ev.type == tavro::ev_key && ev.keycode == kMarkerKey) return;
        glout.mouseEventHandler(ev);
        EXPECT_TRUE(glout.pending()) << "the marker waits";
    }
}

struct RecordsCase {
    std::string name;
    std::function<void()> push;  // the records under test; the marker follows them
};

// Motion with one or two buttons held runs every view transform the handler calls.
void drags() {
    using namespace tavro_test;
    for (int button : {1, 2, 3}) {
        push_button(button, true, 30, 30);
        push_motion(33, 28, 3, -2);
        push_motion(30, 30, -3, 2);
        push_button(button, false, 30, 30);
    }
    push_button(1, true, 30, 30);
    push_button(3, true, 30, 30);
    push_motion(34, 31, 4, 1);
    push_button(3, false, 30, 30);
    push_button(1, false, 30, 30);
}

const RecordsCase kRecords[] = {
    {"Keys", [] {
         for (int key : {SDLK_a, SDLK_l, SDLK_w, SDLK_UNKNOWN}) {
             tavro_test::push_key(key, true);
             tavro_test::push_key(key, false);
         }
     }},
    {"Drags", drags},
    {"Wheel", [] {
         for (int button : {4, 5, 4}) {
             tavro_test::push_button(button, true, 10, 10);
             tavro_test::push_button(button, false, 10, 10);
         }
     }},
    {"Ticks", [] {
         for (int i = 0; i < 10; ++i) tavro_test::push_user(SDL_USEREVENT, i);
     }},
    {"PassedOver", [] {
         SDL_Event e{};
         e.type = SDL_ACTIVEEVENT;
         tavro_test::push(e);
         e.type = SDL_VIDEOEXPOSE;
         tavro_test::push(e);
     }},
};

class RecordAllocations : public testing::TestWithParam<RecordsCase> {};

TEST_P(RecordAllocations, None) {
    open_window();
    const std::size_t counted = allocations_of([] {
        GetParam().push();
        tavro_test::push_key(kMarkerKey, true);
        read_and_handle_up_to_marker();
    });
    EXPECT_EQ(counted, 0u);
    EXPECT_TRUE(static_cast<bool>(glout)) << "the stream ended before the marker";
}

INSTANTIATE_TEST_SUITE_P(Records, RecordAllocations, testing::ValuesIn(kRecords), tavro_test::ParamName());

}  // namespace
