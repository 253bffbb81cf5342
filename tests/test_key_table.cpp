// The viewer's key table is written once, in the library (tavro::viewer_keys()); the
// places that show it to people must say the same: tavro-view --help, the README's
// "Keys and mouse" and the header's comment above viewer_keys(); the mouse's table
// (tavro::viewer_mouse()) likewise, in the help's "Mouse:" and the header's comment above
// viewer_mouse(). Each row (its keys, then
// its words) must appear in each of them, white space folded and the README's markup
// (backticks, table bars) and the header's comment marks left aside.
#include <OpenGL_lib.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "param_name.h"

namespace {

std::string file_text(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The part of `text` from the first `from` to the first `to` after it (or the end);
// empty if `from` is not there.
std::string between(const std::string& text, const std::string& from, const std::string& to) {
    const std::size_t start = text.find(from);
    if (start == std::string::npos) return {};
    const std::size_t end = text.find(to, start + from.size());
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// Words separated by single spaces: comment marks, backticks and table bars dropped.
std::string folded(const std::string& text) {
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 2, "//") == 0) {
            ++i;
            plain += ' ';
        } else
            plain += text[i] == '`' ? "" : text[i] == '|' ? " " : std::string(1, text[i]);
    }
    std::istringstream words(plain);
    std::string out;
    for (std::string word; words >> word;) out += (out.empty() ? "" : " ") + word;
    return out;
}

std::string help_keys() {
    const tavro_test::ChildResult r = tavro_test::run_child({TAVRO_MESH_VIEWER, "--help"});
    return between(r.out, "Keys:\n", "\n\n");
}

std::string readme_keys() { return between(file_text(TAVRO_SOURCE_DIR "/README.md"), "## Keys and mouse", "\n## "); }

std::string header_keys() {
    return between(file_text(TAVRO_SOURCE_DIR "/gl_v3/OpenGL_lib.h"), "// The viewer's keys:", "\nconst std::vector");
}

std::string help_mouse() {
    const tavro_test::ChildResult r = tavro_test::run_child({TAVRO_MESH_VIEWER, "--help"});
    return between(r.out, "Mouse:\n", "Keys:\n");
}

std::string header_mouse() {
    return between(file_text(TAVRO_SOURCE_DIR "/gl_v3/OpenGL_lib.h"), "// The viewer's mouse:", "\nconst std::vector");
}

struct Case {
    const char* name;
    const std::vector<tavro::key_binding>& (*table)();  // viewer_keys() or viewer_mouse()
    std::string (*text)();  // the part of the document that lists its rows
};
TAVRO_PRINT_CASE_AS_NAME(Case)

const Case kCases[] = {
    {"Help", tavro::viewer_keys, help_keys},
    {"Readme", tavro::viewer_keys, readme_keys},
    {"Header", tavro::viewer_keys, header_keys},
    {"MouseHelp", tavro::viewer_mouse, help_mouse},
    {"MouseReadme", tavro::viewer_mouse, readme_keys},
    {"MouseHeader", tavro::viewer_mouse, header_mouse},
};

class KeyTable : public ::testing::TestWithParam<Case> {};

TEST_P(KeyTable, ListsEveryRowOfTheLibrarysTable) {
    const std::string text = folded(GetParam().text());
    const std::vector<tavro::key_binding>& table = GetParam().table();
    ASSERT_FALSE(text.empty()) << "no list found";
    ASSERT_FALSE(table.empty());
    for (const tavro::key_binding& key : table) {
        const std::string row = folded(std::string(key.keys) + " " + key.action);
        EXPECT_NE(text.find(row), std::string::npos) << "missing: " << row << "\nin: " << text;
    }
}

INSTANTIATE_TEST_SUITE_P(Documents, KeyTable, ::testing::ValuesIn(kCases), tavro_test::ParamName());

}  // namespace
