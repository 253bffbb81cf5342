// tavro-view's command line: what it asks for, read from the arguments; its help; and
// the one line that a fault gets on stderr.
#pragma once

#include <OpenGL_lib.h>
#include <tavro_colormap.h>

#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace tavro_view {

// The first line of the help, and all that a call without arguments prints.
extern const char kUsage[];

// Prints the help: usage, formats, options, mouse and keys.
void print_help();

// tavro-view's own keys, listed after the viewer's in the help and in the key h's list
// (Scene::switch_file() acts on them).
const std::vector<tavro::key_binding>& own_keys();

// An argument that cannot be used: the one line said before exiting with status 2.
struct UsageError {
    std::string what;
};

// How to colour the files; without any of it, as each file says.
struct Colouring {
    std::string by;   // "x", "y", "z" or a property; empty: height
    std::string map;  // empty: the height map
    std::optional<tavro::colormap::Range> range;  // none: the values' own (over all files)
    bool bar = true;  // the colour bar beside the meshes
    bool asked() const { return !by.empty() || !map.empty() || range; }
};

// What the command line asks for.
struct Options {
    std::vector<std::string> files;  // in the order given
    std::string output;  // the picture's file; empty: show the window
    int width = 800;
    int height = 600;
    float turn[3] = {25, -30, 0};
    std::optional<tavro::view_side> view;  // a standard view instead of the turn
    bool wireframe = false;
    bool lighting = true;
    bool watch = false;
    bool smooth = true;
    std::optional<bool> smooth_edges;  // none: in pictures, not in the window
    float background[3] = {0, 0, 0};
    bool transparent = false;
    bool info = false;  // each file's name and counts at the bottom-left
    bool axes = false;  // x, y and z arrows beside the files
    bool grid = false;  // a ground grid under them
    int up = 1;         // the files' axis that points up: 0, 1 or 2 for x, y or z
    float font_scale = 0;  // the overlays' size; 0: following the picture's size
    float specular = 0;    // the light's highlight, from 0 (none) to 1
    Colouring colouring;
};

// Reads the whole command line; throws UsageError for an argument that cannot be used.
Options parse_arguments(const std::vector<std::string>& args);

// What `work` gives; nothing after a fault it throws, which is said in one line on stderr.
template <class Work>
auto or_one_line(Work work) -> std::optional<decltype(work())> {
    try {
        return work();
    } catch (const UsageError& e) {
        std::cerr << "tavro-view: " << e.what << '\n';
    } catch (const std::exception& e) {  // meshfile::Error, colormap::Error: one line each
        std::cerr << "tavro-view: " << e.what() << '\n';
    }
    return std::nullopt;
}

}  // namespace tavro_view
