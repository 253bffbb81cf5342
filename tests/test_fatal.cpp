// How a program that uses the canvas ends: SDL failures at start-up and when the window is
// made, a normal return from main, and a timer that SDL refuses. Each case runs the probe
// program (probes/open_probe.cpp) as a child process.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "child_process.h"
#include "param_name.h"

namespace {

struct Case {
    const char* name;
    const char* mode;    // the probe's argument
    const char* driver;  // SDL_VIDEODRIVER for the child; "" leaves SDL to choose
    int status;
    const char* out;  // regular expressions for all of stdout and all of stderr
    const char* err;
};

// The probe reports this when SDL_Quit runs after the canvas has released its mesh.
#define QUIT_AFTER_CANVAS "SDL_Quit with 0 mesh arrays allocated\n"

const Case kCases[] = {
    // SDL's video cannot start: main still runs (a program that opens no window works
    // without one), and open() reports SDL's reason; the canvas is destroyed and SDL shut
    // down, in that order.
    {"SdlCannotStart", "open", "nonexistent", 1, "main ran\n",
     "Couldn't initialize SDL: [^\n]+\n" QUIT_AFTER_CANVAS},
    // SDL starts but cannot make an OpenGL window: only the video-mode line, then the
    // canvas is destroyed and SDL shut down, in that order.
    {"NoOpenGLWindow", "open", "dummy", 1, "main ran\n",
     "Couldn't set video mode: [^\n]+\n" QUIT_AFTER_CANVAS},
    {"MainReturns", "open", "", 0, "main ran\nopened\n", QUIT_AFTER_CANVAS},
    // SDL refuses the timer's thread: three lines on stdout, and the program goes on.
    {"TimerRefused", "timer-fail", "", 0, "main ran\nerr:\n[^\n]+\n\nwent on\n", QUIT_AFTER_CANVAS},
};

class ProgramEnd : public ::testing::TestWithParam<Case> {};

TEST_P(ProgramEnd, StatusAndOutput) {
    const Case& c = GetParam();
    const tavro_test::ChildResult r =
        tavro_test::run_child({TAVRO_OPEN_PROBE, c.mode}, {{"SDL_VIDEODRIVER", c.driver}});
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.exit_status, c.status);
    EXPECT_TRUE(std::regex_match(r.out, std::regex(c.out))) << "stdout:\n" << r.out;
    EXPECT_TRUE(std::regex_match(r.err, std::regex(c.err))) << "stderr:\n" << r.err;
}

INSTANTIATE_TEST_SUITE_P(Probe, ProgramEnd, ::testing::ValuesIn(kCases), tavro_test::ParamName());

}  // namespace
