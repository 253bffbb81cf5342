// The event stream: which SDL events arrive as which records, which are passed over, and
// how the stream ends, and records of the program's own posted from other threads.
// Synthetic SDL events are read before open(), when nothing but the test puts events into
// SDL's queue; the tests with a window read the stream of an open window.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "param_name.h"
#include "stream_reading.h"

namespace {

using namespace tavro_test;
using tavro::glout;
using Fields = std::array<std::int32_t, 8>;

const Fields kCleared = {0, 0, 0, 0, 0, 0, 0, 0};

void push_type(Uint8 type) {
    SDL_Event e{};
    e.type = type;
    push(e);
}

// SDL copies the message of a window-manager event into its queue, so the event needs
// one; a zeroed block larger than SDL's message type (whose header pulls in Xlib's macros).
void push_window_manager_event() {
    alignas(16) static unsigned char msg[1024] = {};
    SDL_Event e{};
    e.type = SDL_SYSWMEVENT;
    e.syswm.msg = reinterpret_cast<SDL_SysWMmsg*>(msg);
    push(e);
}

// Shift+l as SDL reports it: same symbol, with modifier, scancode and character set.
void push_shifted_l() {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = SDLK_l;
    e.key.keysym.mod = KMOD_LSHIFT;
    e.key.keysym.scancode = 46;
    e.key.keysym.unicode = 'L';
    push(e);
}

// A button-up event whose state says pressed: the sign follows the state.
void push_up_marked_pressed() {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_MIDDLE;
    e.button.state = SDL_PRESSED;
    e.button.x = 7;
    e.button.y = 9;
    push(e);
}

struct Case {
    const char* name;
    std::function<void()> push;
    bool delivered;
    Fields expected;  // keycode, pos_x, pos_y, button, time, type, rel_x, rel_y
};

constexpr Uint8 kLeftAndRightHeld = SDL_BUTTON_LMASK | SDL_BUTTON_RMASK;
constexpr int K = tavro::ev_key, M = tavro::ev_mouse, T = tavro::ev_timer;

const Case kCases[] = {
    {"KeyPress", [] { push_key(SDLK_a, true); }, true, {97, 0, 0, 0, 0, K, 0, 0}},
    {"KeyRelease", [] { push_key(SDLK_a, false); }, true, {-97, 0, 0, 0, 0, K, 0, 0}},
    {"ShiftedKeyKeepsSymbol", push_shifted_l, true, {108, 0, 0, 0, 0, K, 0, 0}},
    {"Motion", [] { push_motion(100, 200, 5, 7); }, true, {0, 100, 200, 0, 0, M, 5, 7}},
    {"MotionLeftUpButtonsHeld", [] { push_motion(10, 20, -3, -2, kLeftAndRightHeld); }, true,
     {0, 10, 20, 0, 0, M, -3, -2}},
    {"MotionExtremes", [] { push_motion(65535, 40000, -32768, 32767); }, true,
     {0, 65535, 40000, 0, 0, M, -32768, 32767}},
    {"LeftPress", [] { push_button(1, true, 12, 34); }, true, {0, 12, 34, 1, 0, M, 0, 0}},
    {"RightRelease", [] { push_button(3, false, 600, 470); }, true, {0, 600, 470, -3, 0, M, 0, 0}},
    {"WheelUpPress", [] { push_button(4, true, 5, 6); }, true, {0, 5, 6, 4, 0, M, 0, 0}},
    {"WheelUpRelease", [] { push_button(4, false, 5, 6); }, true, {0, 5, 6, -4, 0, M, 0, 0}},
    {"WheelDownPress", [] { push_button(5, true, 5, 6); }, true, {0, 5, 6, 5, 0, M, 0, 0}},
    {"ExtraButtonPress", [] { push_button(8, true, 1, 2); }, true, {0, 1, 2, 8, 0, M, 0, 0}},
    {"HighestButtonRelease", [] { push_button(255, false, 1, 2); }, true,
     {0, 1, 2, -255, 0, M, 0, 0}},
    {"ButtonSignFollowsState", push_up_marked_pressed, true, {0, 7, 9, 2, 0, M, 0, 0}},
    {"UserEvent", [] { push_user(SDL_USEREVENT, 12345); }, true, {0, 0, 0, 0, 12345, T, 0, 0}},
    {"UserEventNegativeCode", [] { push_user(SDL_USEREVENT, -7); }, true,
     {0, 0, 0, 0, -7, T, 0, 0}},
    {"KeySymbolZeroPress", [] { push_key(SDLK_UNKNOWN, true); }, false, {}},
    {"KeySymbolZeroRelease", [] { push_key(SDLK_UNKNOWN, false); }, false, {}},
    {"NoEvent", [] { push_type(SDL_NOEVENT); }, false, {}},
    {"Activation", [] { push_type(SDL_ACTIVEEVENT); }, false, {}},
    {"JoystickAxis", [] { push_type(SDL_JOYAXISMOTION); }, false, {}},
    {"JoystickButton", [] { push_type(SDL_JOYBUTTONDOWN); }, false, {}},
    {"WindowManager", push_window_manager_event, false, {}},
    {"Reserved", [] { push_type(SDL_EVENT_RESERVEDA); }, false, {}},
    {"Resize", [] { push_type(SDL_VIDEORESIZE); }, false, {}},
    {"Expose", [] { push_type(SDL_VIDEOEXPOSE); }, false, {}},
    {"HigherUserEvent", [] { push_user(SDL_USEREVENT + 1, 5); }, false, {}},
};

// The case's event, then a marker: a delivered event is the first record and the marker
// the second; a skipped one leaves the marker as the first record.
class Stream : public ::testing::TestWithParam<Case> {};

TEST_P(Stream, DeliversOrSkips) {
    const Case& c = GetParam();
    c.push();
    push_marker();
    if (c.delivered) {
        EXPECT_EQ(fields(next_record()), c.expected);
    }
    EXPECT_EQ(fields(next_record()), marker_fields());
    EXPECT_EQ(static_cast<const void*>(glout), &glout);
}

// pending() tells the same apart without reading: true for a delivered event, false for
// one that the stream passes over; the records then arrive as they would have.
TEST_P(Stream, PendingSaysWhetherARecordWaits) {
    const Case& c = GetParam();
    EXPECT_FALSE(glout.pending()) << "nothing waits yet";
    c.push();
    EXPECT_EQ(glout.pending(), c.delivered);
    EXPECT_EQ(glout.pending(), c.delivered) << "asking again";
    push_marker();
    EXPECT_TRUE(glout.pending());
    if (c.delivered) {
        EXPECT_EQ(fields(next_record()), c.expected);
    }
    EXPECT_EQ(fields(next_record()), marker_fields());
    EXPECT_FALSE(glout.pending());
}

INSTANTIATE_TEST_SUITE_P(SdlEvent, Stream, ::testing::ValuesIn(kCases), ParamName());

// ---------------------------------------------------------------------------------------
// The end of the stream.

TEST(StreamEnd, QuitEndsTheStreamWithAClearedRecord) {
    push_quit();
    tavro::event ev;
    std::memset(&ev, 0x5a, sizeof ev);
    tavro::GLcanvas& result = glout >> ev;
    EXPECT_EQ(&result, &glout);
    EXPECT_EQ(static_cast<const void*>(result), nullptr);
    EXPECT_EQ(fields(ev), kCleared);
    EXPECT_FALSE(static_cast<bool>(glout));
    EXPECT_TRUE(!glout);
}

TEST(StreamEnd, LaterCallsReturnAtOnceWithoutReadingSdl) {
    push_quit();
    next_record();
    // Nothing queued: a call that waited would never return.
    EXPECT_EQ(fields(next_record()), kCleared);
    push_key(SDLK_a, true);
    EXPECT_EQ(fields(next_record()), kCleared);
    EXPECT_EQ(static_cast<const void*>(glout), nullptr);
    // The key is still in SDL's queue: the call did not read it.
    SDL_Event left{};
    ASSERT_EQ(SDL_PollEvent(&left), 1);
    EXPECT_EQ(left.type, SDL_KEYDOWN);
}

// A read that would end the stream returns at once, so pending() says true for the close
// request (even behind passed-over events) and for a stream that has ended.
TEST(StreamEnd, PendingIsTrueForTheCloseRequestAndAfterTheEnd) {
    push_type(SDL_ACTIVEEVENT);
    push_key(SDLK_UNKNOWN, true);
    EXPECT_FALSE(glout.pending());
    push_quit();
    EXPECT_TRUE(glout.pending());
    next_record();
    EXPECT_EQ(static_cast<const void*>(glout), nullptr);
    EXPECT_TRUE(glout.pending());
    EXPECT_TRUE(glout.pending());
}

// A key without a symbol is passed over; when the stream then ends in the same read, the
// record is left cleared, not marked as a key record.
TEST(StreamEnd, SkippedKeyBeforeQuitLeavesAClearedRecord) {
    push_key(SDLK_UNKNOWN, true);
    push_key(SDLK_UNKNOWN, false);
    push_quit();
    EXPECT_EQ(fields(next_record()), kCleared);
    EXPECT_EQ(static_cast<const void*>(glout), nullptr);
}

TEST(StreamEnd, ReadLoopRunsUntilQuit) {
    push_key(SDLK_a, true);
    push_motion(1, 2, 3, 4);
    push_button(1, false, 1, 2);
    push_quit();
    push_key(SDLK_b, true);  // after the end: never read
    std::vector<int> types;
    tavro::event ev;
    while (glout >> ev) types.push_back(ev.type);
    EXPECT_EQ(types, (std::vector<int>{K, M, M}));
}

// ---------------------------------------------------------------------------------------
// With a window, real events (activation, the pointer) may come first; those the test
// pushes arrive in order after them.

TEST(StreamWithWindow, PushedEventsArriveInOrder) {
    glout.open(320, 240);
    push_key(SDLK_a, true);
    push_marker();
    tavro::event ev = next_record();
    for (int i = 0; i < 1000 && ev.keycode != SDLK_a; ++i) ev = next_record();
    EXPECT_EQ(fields(ev), (Fields{97, 0, 0, 0, 0, K, 0, 0}));
    EXPECT_EQ(fields(next_record()), marker_fields());
    EXPECT_EQ(static_cast<const void*>(glout), &glout);
}

// ---------------------------------------------------------------------------------------
// Key codes: a key's record carries the library's named code (a character key its
// character), pressed and released.

struct KeyCase {
    const char* name;
    int sdl_symbol;    // the key SDL reports
    int keycode;       // what the record says on a press
};
TAVRO_PRINT_CASE_AS_NAME(KeyCase)

const KeyCase kKeys[] = {
    {"Letter", SDLK_q, 'q'},          {"Space", SDLK_SPACE, ' '},          {"Digit", SDLK_7, '7'},
    {"Escape", SDLK_ESCAPE, tavro::key_escape}, {"Home", SDLK_HOME, tavro::key_home},
    {"KeypadPlus", SDLK_KP_PLUS, tavro::key_kp_plus}, {"KeypadNine", SDLK_KP9, tavro::key_kp9},
    {"ArrowLeft", SDLK_LEFT, tavro::key_left}, {"PageDown", SDLK_PAGEDOWN, tavro::key_page_down},
    {"F12", SDLK_F12, tavro::key_f12},      {"LeftAlt", SDLK_LALT, tavro::key_left_alt},
};

class KeyCodes : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyCodes, RecordsCarryTheNamedCode) {
    push_key(GetParam().sdl_symbol, true);
    push_key(GetParam().sdl_symbol, false);
    tavro::event ev = next_record();
    EXPECT_EQ(ev.type, K);
    EXPECT_EQ(ev.keycode, GetParam().keycode);
    EXPECT_EQ(next_record().keycode, -GetParam().keycode);
}

INSTANTIATE_TEST_SUITE_P(Key, KeyCodes, ::testing::ValuesIn(kKeys), ParamName());

// ---------------------------------------------------------------------------------------
// post_event: records of the program's own, from any thread.

const tavro::event kJobDone = {0, 0, 0, 0, 0, tavro::ev_user, 0, 0};

tavro::event user_record(std::int32_t n) { return {n, -n, 2 * n, 3, -4, tavro::ev_user, n + 1, -(n + 1)}; }

struct PostedCase {
    const char* name;
    tavro::event record;  // posted from another thread while the reader sleeps
};
TAVRO_PRINT_CASE_AS_NAME(PostedCase)

const PostedCase kPosted[] = {
    {"UserRecordAllFields", {7, 11, -13, 17, 19, tavro::ev_user, -23, 29}},
    {"UserRecordZeroFields", kJobDone},
    {"ExtremeValues", {INT32_MIN, INT32_MAX, -1, 1, INT32_MAX, tavro::ev_user, INT32_MIN, 0}},
    {"KeyKindAsGiven", {'l', 0, 0, 0, 0, tavro::ev_key, 0, 0}},
};

class PostEventFromThread : public ::testing::TestWithParam<PostedCase> {};

// The reader is asleep in `glout >> ev` on an open window when another thread posts: the
// record wakes it and comes out exactly as given.
TEST_P(PostEventFromThread, WakesTheSleepingReaderWithTheRecordAsGiven) {
    glout.open(320, 240);
    const tavro::event posted = GetParam().record;
    bool accepted = false;
    const auto start = std::chrono::steady_clock::now();
    std::thread poster([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        accepted = glout.post_event(posted);
    });
    // The window's own events (activation, the pointer) may come first.
    tavro::event ev = next_record();
    for (int i = 0; i < 1000 && fields(ev) != fields(posted); ++i) ev = next_record();
    const auto waited = std::chrono::steady_clock::now() - start;
    poster.join();
    EXPECT_TRUE(accepted);
    EXPECT_EQ(fields(ev), fields(posted));
    EXPECT_GE(waited, std::chrono::milliseconds(250)) << "the record came before it was posted";
    EXPECT_TRUE(static_cast<bool>(glout));
}

INSTANTIATE_TEST_SUITE_P(Posted, PostEventFromThread, ::testing::ValuesIn(kPosted), ParamName());

// Records posted from another thread among key presses that SDL reports: in the order
// they were made.
struct OrderCase {
    const char* name;
    std::vector<int> items;  // > 0: a key press with that symbol; <= 0: user_record(-item) posted
};
TAVRO_PRINT_CASE_AS_NAME(OrderCase)

const OrderCase kOrders[] = {
    {"PostsOnly", {0, -1, -2, -3}},
    {"PostsBetweenKeys", {SDLK_a, 0, SDLK_b, -1, -2, SDLK_c}},
    {"KeysThenPosts", {SDLK_x, SDLK_y, -5, -6}},
    {"PostsThenKeys", {-7, -8, SDLK_x, SDLK_y}},
};

class PostEventOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(PostEventOrder, KeepTheirPlaceAmongInput) {
    const std::vector<int>& items = GetParam().items;
    std::thread([&] {
        for (int item : items) {
            const bool accepted = item > 0 || glout.post_event(user_record(-item));
            if (item > 0) push_key(item, true);
            EXPECT_TRUE(accepted);
        }
    }).join();
    for (int item : items) {
        const Fields expected = item > 0 ? Fields{item, 0, 0, 0, 0, K, 0, 0} : fields(user_record(-item));
        EXPECT_EQ(fields(next_record()), expected);
    }
    push_marker();
    EXPECT_EQ(fields(next_record()), marker_fields()) << "nothing more than the items arrived";
}

INSTANTIATE_TEST_SUITE_P(Posted, PostEventOrder, ::testing::ValuesIn(kOrders), ParamName());

// A full queue refuses the next record and loses none of the waiting ones. SDL's queue
// has 128 slots; classic SDL 1.2 keeps one of them free, so 127 or 128 records wait.
TEST(PostEventFull, RefusesWhenFullAndKeepsTheWaitingOnes) {
    int accepted = 0;
    while (accepted < 200 && glout.post_event(user_record(accepted))) ++accepted;
    EXPECT_GE(accepted, 127);
    EXPECT_LE(accepted, 128);
    EXPECT_FALSE(glout.post_event(user_record(500)));
    for (int n = 0; n < accepted; ++n) ASSERT_EQ(fields(next_record()), fields(user_record(n))) << "record " << n;
    // Room again once they are read; the refused records never come.
    EXPECT_TRUE(glout.post_event(user_record(200)));
    EXPECT_EQ(fields(next_record()), fields(user_record(200)));
    push_marker();
    EXPECT_EQ(fields(next_record()), marker_fields());
}

}  // namespace
