// How a program meets its X display at start-up. The process never closes its last
// display connection and then connects again: an X server that resets when its last
// client leaves (the one that xvfb-run starts) refuses connections while it resets, and
// the program would fail now and then. A display that DISPLAY names and that cannot be
// opened gets one line naming it and status 1, and nothing on the terminal (SDL 1.2 would
// fall back to a driver that draws text there). Each case runs a real program as a child
// process: the first with the recorder tools/display_connections.cpp preloaded, on the
// tests' display; the second with DISPLAY naming a display where no server runs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "child_process.h"
#include "param_name.h"
#include "scratch_dir.h"

namespace {

namespace fs = std::filesystem;

// Where a case's program writes its picture, when it writes one.
std::string picture_path() { return (tavro_test::scratch_dir() / "picture.png").string(); }

// A case's command line, with picture_path() for "PICTURE".
std::vector<std::string> command(std::vector<std::string> argv) {
    for (std::string& arg : argv)
        if (arg == "PICTURE") arg = picture_path();
    return argv;
}

struct Case {
    const char* name;
    std::vector<std::string> argv;  // "PICTURE" stands for picture_path()
};
TAVRO_PRINT_CASE_AS_NAME(Case)

const Case kCases[] = {
    // The README's line for pictures on a virtual display; the canvas moves video off
    // screen where the SDL in use can (sdl12-compat).
    {"ViewerPicture", {TAVRO_MESH_VIEWER, "-o", "PICTURE", "--size", "64x48", TAVRO_EXAMPLE_DATA "/torus.obj"}},
    // Video starts before main, and no window is opened.
    {"ViewerVersion", {TAVRO_MESH_VIEWER, "--version"}},
    // A program of the library's own: open_offscreen() and screenshot().
    {"ProgramPicture", {TAVRO_PICTURE_EXAMPLE, "PICTURE"}},
    // A window that stays on the display until the program returns.
    {"ProgramWindow", {TAVRO_OPEN_PROBE, "open"}},
};

// The words that the recorder wrote, one for each connection.
std::vector<std::string> read_words(const fs::path& log) {
    std::vector<std::string> words;
    std::ifstream in(log);
    for (std::string word; std::getline(in, word);) words.push_back(word);
    return words;
}

// The environment that preloads the recorder, writing to `log`. An ASan build checks that
// its runtime comes first in the preloaded libraries; the recorder has none of its own.
std::vector<std::pair<std::string, std::string>> recorder_environment(const fs::path& log) {
    const char* preload = std::getenv("LD_PRELOAD");
    const char* asan = std::getenv("ASAN_OPTIONS");
    return {{"LD_PRELOAD", std::string(TAVRO_DISPLAY_RECORDER) + (preload && *preload ? std::string(":") + preload : "")},
            {"TAVRO_DISPLAY_LOG", log.string()},
            {"ASAN_OPTIONS", std::string(asan && *asan ? std::string(asan) + ":" : "") + "verify_asan_link_order=0"}};
}

class DisplayConnections : public ::testing::TestWithParam<Case> {};

TEST_P(DisplayConnections, NeverConnectsAgainAfterTheLastClosed) {
    const Case& c = GetParam();
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "runs on a display (scripts/with-xvfb.sh)";
    const fs::path log = tavro_test::scratch_dir() / (std::string(c.name) + ".log");
    const tavro_test::ChildResult r = tavro_test::run_child(command(c.argv), recorder_environment(log));
    ASSERT_EQ(r.exit_status, 0) << "stderr:\n" << r.err;
    const std::vector<std::string> words = read_words(log);
    ASSERT_FALSE(words.empty()) << "no display connection was recorded";
    EXPECT_EQ(words.front(), "first");
    for (std::size_t i = 1; i < words.size(); ++i)
        EXPECT_EQ(words[i], "beside") << "connection " << i + 1 << " of " << words.size();
}

INSTANTIATE_TEST_SUITE_P(Startup, DisplayConnections, ::testing::ValuesIn(kCases), tavro_test::ParamName());

// ---- a display where no server runs ---------------------------------------------------------

// The first display from :128 on that no X server of this machine holds (no lock file, no
// socket file).
std::string absent_display() {
    for (int n = 128;; ++n) {
        const std::string number = std::to_string(n);
        if (!fs::exists("/tmp/.X" + number + "-lock") && !fs::exists("/tmp/.X11-unix/X" + number)) return ":" + number;
    }
}

// The line for a display that cannot be opened, as a regular expression; DISPLAY-NAME
// stands for the display.
#define NOT_OPENED "Couldn't open the display DISPLAY-NAME named by DISPLAY: no X server there accepted a connection \\(SDL: [^\n]+\\)\n"

struct AbsentCase {
    const char* name;
    std::vector<std::string> argv;  // "PICTURE" stands for picture_path()
    int status;
    const char* out;  // regular expressions for all of stdout and all of stderr
    const char* err;
};
TAVRO_PRINT_CASE_AS_NAME(AbsentCase)

const AbsentCase kAbsentCases[] = {
    {"ViewerPicture",
     {TAVRO_MESH_VIEWER, "-o", "PICTURE", TAVRO_EXAMPLE_DATA "/torus.obj"},
     1,
     "",
     "tavro-view: " NOT_OPENED},
    {"ProgramPicture", {TAVRO_PICTURE_EXAMPLE, "PICTURE"}, 1, "", NOT_OPENED},
    // The probe reports when SDL_Quit runs: after the canvas is gone.
    {"ProgramWindow", {TAVRO_OPEN_PROBE, "open"}, 1, "main ran\n", NOT_OPENED "SDL_Quit with 0 mesh arrays allocated\n"},
    // A program that opens no window runs as with a display.
    {"ViewerVersion", {TAVRO_MESH_VIEWER, "--version"}, 0, "tavro-view [0-9.]+\n", ""},
};

class AbsentDisplay : public ::testing::TestWithParam<AbsentCase> {};

TEST_P(AbsentDisplay, OneLineNamingIt) {
    const AbsentCase& c = GetParam();
    const std::string display = absent_display();
    fs::remove(picture_path());
    const tavro_test::ChildResult r =
        tavro_test::run_child(command(c.argv), {{"DISPLAY", display}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", ""}});
    const std::string err = std::regex_replace(c.err, std::regex("DISPLAY-NAME"), display);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.exit_status, c.status);
    EXPECT_TRUE(std::regex_match(r.out, std::regex(c.out))) << "stdout:\n" << r.out;
    EXPECT_TRUE(std::regex_match(r.err, std::regex(err))) << "stderr:\n" << r.err;
    EXPECT_FALSE(fs::exists(picture_path()));
}

INSTANTIATE_TEST_SUITE_P(Startup, AbsentDisplay, ::testing::ValuesIn(kAbsentCases), tavro_test::ParamName());

}  // namespace
