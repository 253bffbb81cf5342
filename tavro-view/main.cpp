// tavro-view: shows a mesh file in the library's viewer (installed with the library), or
// writes what the viewer would show to a PNG file; with --watch it shows the file again
// whenever it is rewritten.
// Usage: tavro-view [OPTIONS] FILE | --help | --version
// Options colour the mesh by a coordinate or by a PLY file's vertex property through a
// colour map (tavro_colormap.h), or ask for a picture instead of the window. A file or an
// option that cannot be used gets one line on stderr and exit status 2; a file with more
// than it announces, or with parts that are left out or passed over, is shown after one
// warning line on stderr for each kind of thing.
#include <OpenGL_lib.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <tavro_colormap.h>
#include <tavro_meshfile.h>

#include "file_watch.h"

using namespace tavro;
using tavro_view::FileWatch;

namespace {

const char kUsage[] = "usage: tavro-view [OPTIONS] FILE | --help | --version\n";

const char kHelp[] =
    "Shows a mesh file in a window.\n"
    "\n"
    "Formats (by the file name's extension):\n"
    "  .obj  Wavefront OBJ: vertices (with r g b when given) and polygons; lines (l)\n"
    "        when there are no polygons; else a point cloud\n"
    "  .off  OFF and its relatives COFF, NOFF, CNOFF, STOFF...: colours 0-255 or 0-1\n"
    "  .ply  PLY, ASCII or binary of either byte order: per-vertex colours, polygons,\n"
    "        or a point cloud when there are no faces\n"
    "  .stl  STL, ASCII or binary\n"
    "A file's own colours are shown; a file without them is coloured by height through\n"
    "the map turbo (dark blue at the bottom, green half way, dark red at the top).\n"
    "\n"
    "Colouring (each option also as --NAME=VALUE):\n"
    "  --colour-by NAME   colour by x, y or z, or by a PLY file's vertex property\n"
    "                     (quality, intensity, confidence...) instead of the file's colours\n"
    "  --map NAME         the colour map (default turbo)\n"
    "  --range LOW:HIGH   the values at the map's two ends (default: the values' own\n"
    "                     lowest and highest); values outside get the end colours,\n"
    "                     NaN values grey\n"
    "--map or --range without --colour-by colours by height (y).\n"
    "Colouring by a value shows a colour bar at the window's right edge: the map, the\n"
    "range's ends and round values between them, titled with the value's name.\n"
    "  --no-colour-bar    no colour bar (in the window the key b hides and shows it)\n"
    "Colour maps:\n";

const char kHelpEnd[] =
    "\n"
    "A picture instead of the window:\n"
    "  -o, --output FILE.png  write what the window would show to FILE.png and end; the\n"
    "                         picture is PNG, so the name must end in .png; Ctrl-C or\n"
    "                         SIGTERM stops it at once and leaves no file\n"
    "  --size WxH             picture and window size in pixels (default 800x600, largest\n"
    "                         16383x16384: what SDL 1.2 and Mesa can draw)\n"
    "  --turn X,Y,Z           the model's turn in degrees about the screen's x, y and z\n"
    "                         axes (default 25,-30,0: seen from a little above and aside)\n"
    "  --view NAME            a standard view instead, fitted to the window: front, back,\n"
    "                         left, right, top, bottom or three-quarter (the keys 1 to 7)\n"
    "  --wireframe            the hidden-line wireframe instead of filled triangles\n"
    "  --no-lighting          the picture unlit (in the window the key l does this)\n"
    "  --jagged-edges         no smoothing of edges; -o pictures smooth them by default\n"
    "                         (multisampling in a framebuffer object)\n"
    "  --smooth-edges         smooth edges in the window as well (multisampled where the\n"
    "                         GL offers it; a frame costs about 3 times as much)\n"
    "  --flat                 flat shading: every facet shows (in the window the key s\n"
    "                         switches); smooth shading is the default, with the file's\n"
    "                         own normals where it has them (PLY nx ny nz, OBJ vn, OFF's\n"
    "                         N), else computed, edges sharper than 60 degrees kept\n"
    "  --background COLOUR    the background: black (the default), white, grey or\n"
    "                         #rrggbb, such as #336699 (window and picture alike)\n"
    "  --transparent          the picture's background see-through: an RGBA PNG whose\n"
    "                         background pixels have alpha 0 (the window shows the colour)\n"
    "  --info                 a line at the bottom-left with the file's name and what it\n"
    "                         holds: vertices and triangles or lines, or points (window\n"
    "                         and picture alike)\n"
    "  --font-scale F         text, colour bar and key list F times their size (above 0,\n"
    "                         at most 16); by default they grow with pictures and windows\n"
    "                         larger than 800x600: 3 times at 2400x1800\n"
    "With no display the picture is drawn off screen where SDL can (sdl12-compat);\n"
    "classic SDL 1.2 needs a display, a virtual one will do:\n"
    "  xvfb-run -a tavro-view -o picture.png FILE\n"
    "\n"
    "Watching a file that a program of yours writes:\n"
    "  --watch                show the file again whenever it is rewritten, replaced (an\n"
    "                         editor's save) or removed and written again, in the view of\n"
    "                         the moment; a file being written is read once it has not\n"
    "                         changed for 0.15 s; one that cannot be read gets its line on\n"
    "                         stderr and the last mesh stays on screen\n"
    "\n"
    "Mouse:\n";

// After the key table: what tavro-view adds to it.
const char kKeyNotes[] =
    "i prints the point in the file's own coordinates; N counts the file's vertices from 0,\n"
    "R G B go from 0 to 1. A point cloud starts at 8 pixels a point for up to 400 points,\n"
    "down to 1 pixel for more than 10,000.\n"
    "The window can be resized, maximised and tiled; the picture follows.\n"
    "Close the window to end.\n"
    "\n"
    "A file or an option that cannot be used gets one line on stderr and exit status 2;\n"
    "a picture that cannot be written gets one line and exit status 1.\n"
    "Parts of a file that the picture can do without (vertices that are not finite\n"
    "numbers, OBJ lines beside faces, PLY header lines without a keyword...) are left out\n"
    "or passed over with one warning line on stderr for each kind.\n";

// One row of the key table: the keys in a column of their own, the words wrapped to the
// help's width under one another.
void print_key(const key_binding& key) {
    constexpr std::size_t kIndent = 21, kWidth = 88;
    const std::string keys = key.keys;
    std::string line = "  " + keys + std::string(kIndent - 2 - std::min(keys.size(), kIndent - 3), ' ');
    std::istringstream words(key.action);
    bool first = true;
    for (std::string word; words >> word; first = false) {
        if (!first && line.size() + 1 + word.size() > kWidth) {
            std::cout << line << '\n';
            line = std::string(kIndent, ' ') + word;
        } else
            line += (first ? "" : " ") + word;
    }
    std::cout << line << '\n';
}

void print_help() {
    std::cout << kUsage << kHelp;
    for (const colormap::MapInfo& m : colormap::maps()) {
        const std::string name(m.name);
        std::cout << "  " << name << std::string(name.size() < 10 ? 10 - name.size() : 1, ' ') << m.about << '\n';
    }
    std::cout << kHelpEnd;
    for (const key_binding& button : viewer_mouse()) print_key(button);
    std::cout << "Keys:\n";
    for (const key_binding& key : viewer_keys()) print_key(key);
    std::cout << kKeyNotes;
}

// An argument that cannot be used: the one line said before exiting with status 2.
struct UsageError {
    std::string what;
};

// How to colour the mesh; without any of it, as the file says.
struct Colouring {
    std::string by;                        // "x", "y", "z" or a property; empty: height
    std::string map;                       // empty: the height map
    std::optional<colormap::Range> range;  // none: the values' own
    bool bar = true;                       // the colour bar beside the mesh
    bool asked() const { return !by.empty() || !map.empty() || range; }
};

// What the command line asks for.
struct Options {
    std::string file;
    std::string output;  // the picture's file; empty: show the window
    int width = 800;
    int height = 600;
    float turn[3] = {25, -30, 0};
    std::optional<view_side> view;  // a standard view instead of the turn
    bool wireframe = false;
    bool lighting = true;
    bool watch = false;
    bool smooth = true;
    std::optional<bool> smooth_edges;  // none: in pictures, not in the window
    float background[3] = {0, 0, 0};
    bool transparent = false;
    bool info = false;  // the file's name and counts at the bottom-left
    float font_scale = 0;  // the overlays' size; 0: following the picture's size
    Colouring colouring;
};

// The readers of option values: false when the value is not of the form the option
// wants (the caller says what it wants); a value of the right form that cannot be used
// throws its own message.

// The largest window and picture that SDL 1.2 and Mesa draw. A width of 16384 fails
// late in SDL ("A scanline is too wide": SDL 1.2 keeps a row's length in bytes in 16 bits,
// and 16384 pixels of 4 bytes are 65,536); 16384 is the largest viewport of Mesa's
// drivers (GL_MAX_VIEWPORT_DIMS), so no taller picture can be drawn.
constexpr long kMaxWidth = 16383, kMaxHeight = 16384;

// "WxH" with whole numbers from 1 to kMaxWidth and kMaxHeight; a larger size is refused
// at once, before anything is drawn.
bool parse_size(const std::string& text, Options& o) {
    // strtol, not sscanf: a number past long's range is LONG_MAX, too large, not undefined.
    char* x = nullptr;
    char* end = nullptr;
    const long w = std::isdigit(static_cast<unsigned char>(text[0])) ? std::strtol(text.c_str(), &x, 10) : 0;
    if (w < 1 || *x != 'x' || !std::isdigit(static_cast<unsigned char>(x[1]))) return false;
    const long h = std::strtol(x + 1, &end, 10);
    if (h < 1 || *end != 0) return false;
    if (w > kMaxWidth || h > kMaxHeight)
        throw UsageError{"--size " + text + " is too large: the largest is " + std::to_string(kMaxWidth) + "x" +
                         std::to_string(kMaxHeight)};
    o.width = static_cast<int>(w);
    o.height = static_cast<int>(h);
    return true;
}

// "X,Y,Z" in degrees.
bool parse_turn(const std::string& text, Options& o) {
    float t[3];
    char end = 0;
    if (std::sscanf(text.c_str(), "%f,%f,%f%c", &t[0], &t[1], &t[2], &end) != 3) return false;
    std::copy(t, t + 3, o.turn);
    return true;
}

// A colour's name (black, white, grey or gray) or "#rrggbb" in hexadecimal.
bool parse_background(const std::string& text, Options& o) {
    const struct {
        const char* name;
        float value;
    } kGreys[] = {{"black", 0}, {"white", 1}, {"grey", 0.5f}, {"gray", 0.5f}};
    for (const auto& grey : kGreys)
        if (text == grey.name) {
            std::fill(o.background, o.background + 3, grey.value);
            return true;
        }
    unsigned rgb[3];
    char end = 0;
    if (text.size() != 7 || std::sscanf(text.c_str(), "#%2x%2x%2x%c", &rgb[0], &rgb[1], &rgb[2], &end) != 3)
        return false;
    for (int i = 0; i < 3; ++i) o.background[i] = static_cast<float>(rgb[i]) / 255;
    return true;
}

// A factor from above 0 to kMaxFontScale; a number out of that range is refused.
constexpr float kMaxFontScale = 16;
bool parse_font_scale(const std::string& text, Options& o) {
    char* end = nullptr;
    const float f = std::strtof(text.c_str(), &end);
    if (text.empty() || *end != 0 || !std::isfinite(f)) return false;
    if (!(f > 0 && f <= kMaxFontScale))
        throw UsageError{"--font-scale " + text + " is out of range: give a factor above 0 and at most 16"};
    o.font_scale = f;
    return true;
}

// The standard views by name, as --view takes them.
struct NamedView {
    const char* name;
    view_side side;
};
const NamedView kViews[] = {
    {"front", view_front}, {"back", view_back},     {"left", view_left},
    {"right", view_right}, {"top", view_top},       {"bottom", view_bottom},
    {"three-quarter", view_three_quarter},
};

bool parse_view(const std::string& text, Options& o) {
    for (const NamedView& v : kViews)
        if (text == v.name) o.view = v.side;
    return o.view.has_value();
}

// A name ending in .png (any case): the picture is written as PNG, and a name that
// promises another format is refused rather than given PNG data.
bool parse_output(const std::string& text, Options& o) {
    if (text.empty()) return false;
    std::string ending = std::filesystem::path(text).extension().string();
    std::transform(ending.begin(), ending.end(), ending.begin(), [](unsigned char c) { return std::tolower(c); });
    if (ending != ".png") throw UsageError{"-o " + text + ": pictures are written as PNG; give a name that ends in .png"};
    o.output = text;
    return true;
}

bool parse_colour_by(const std::string& text, Options& o) {
    o.colouring.by = text;
    return !text.empty();
}

// A map's name; an unknown one stops before the file is read.
bool parse_map(const std::string& text, Options& o) {
    static_cast<void>(colormap::Map(text));
    o.colouring.map = text;
    return true;
}

// "LOW:HIGH", two numbers; an empty or reversed range is refused.
bool parse_range(const std::string& text, Options& o) {
    const std::size_t colon = text.find(':', 1);  // past a leading sign
    const std::string low = text.substr(0, colon), high = colon == std::string::npos ? "" : text.substr(colon + 1);
    char* end_low = nullptr;
    char* end_high = nullptr;
    const double l = std::strtod(low.c_str(), &end_low), h = std::strtod(high.c_str(), &end_high);
    if (low.empty() || high.empty() || *end_low != 0 || *end_high != 0)
        throw UsageError{"--range takes LOW:HIGH, two numbers (found '" + text + "')"};
    o.colouring.range = colormap::checked(l, h);
    return true;
}

// An option that takes a value: its names, what a value looks like, and its reader.
struct ValueOption {
    const char* name;
    const char* short_name;
    const char* wants;
    bool (*parse)(const std::string&, Options&);
};

const ValueOption kValueOptions[] = {
    {"--colour-by", nullptr, "x, y, z or the name of a vertex property", parse_colour_by},
    {"--map", nullptr, "a colour map's name", parse_map},
    {"--range", nullptr, "LOW:HIGH", parse_range},
    {"--output", "-o", "a file name", parse_output},
    {"--size", nullptr, "WIDTHxHEIGHT, such as 800x600", parse_size},
    {"--turn", nullptr, "three angles in degrees, such as 25,-30,0", parse_turn},
    {"--view", nullptr, "front, back, left, right, top, bottom or three-quarter", parse_view},
    {"--background", nullptr, "black, white, grey or #rrggbb", parse_background},
    {"--font-scale", nullptr, "a number, such as 2", parse_font_scale},
};

// Options without a value: each sets one field of the options.
struct SwitchOption {
    const char* name;
    void (*set)(Options&);
};

const SwitchOption kSwitches[] = {
    {"--wireframe", [](Options& o) { o.wireframe = true; }},
    {"--no-lighting", [](Options& o) { o.lighting = false; }},
    {"--watch", [](Options& o) { o.watch = true; }},
    {"--transparent", [](Options& o) { o.transparent = true; }},
    {"--flat", [](Options& o) { o.smooth = false; }},
    {"--smooth-edges", [](Options& o) { o.smooth_edges = true; }},
    {"--jagged-edges", [](Options& o) { o.smooth_edges = false; }},
    {"--info", [](Options& o) { o.info = true; }},
    {"--no-colour-bar", [](Options& o) { o.colouring.bar = false; }},
};

// True if `arg` is a switch, which is then set.
bool parse_switch(const std::string& arg, Options& o) {
    for (const SwitchOption& option : kSwitches)
        if (arg == option.name) {
            option.set(o);
            return true;
        }
    return false;
}

// Reads the option at args[i] (with its value, which moves i on).
void parse_option(const std::vector<std::string>& args, std::size_t& i, Options& o) {
    const std::string& arg = args[i];
    if (parse_switch(arg, o)) return;
    for (const ValueOption& v : kValueOptions) {
        const std::string name = v.name;
        std::string value;
        if (arg.compare(0, name.size() + 1, name + "=") == 0)
            value = arg.substr(name.size() + 1);
        else if (arg == name || (v.short_name && arg == v.short_name)) {
            if (++i == args.size()) throw UsageError{arg + " needs " + v.wants};
            value = args[i];
        } else
            continue;
        if (!v.parse(value, o)) throw UsageError{arg + " wants " + v.wants + ", not \"" + value + "\""};
        return;
    }
    throw UsageError{"unknown option '" + arg + "'"};
}

// Reads the whole command line.
Options parse_arguments(const std::vector<std::string>& args) {
    Options o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i].size() > 1 && args[i][0] == '-')
            parse_option(args, i, o);
        else if (o.file.empty())
            o.file = args[i];
        else
            throw UsageError{"one file at a time, not " + o.file + " and " + args[i]};
    }
    if (o.file.empty()) throw UsageError{"no file given"};
    if (o.watch && !o.output.empty()) throw UsageError{"--watch shows the file in the window; it does not go with -o"};
    return o;
}

// The names that --colour-by takes for this mesh: "x, y, z, quality...".
std::string colourable(const meshfile::Mesh& mesh) {
    std::string names = "x, y, z";
    for (const meshfile::Property& p : mesh.properties) names += ", " + p.name;
    return names;
}

// The values named by `by` (a coordinate or a property), one per vertex.
colormap::Values values_to_colour(const meshfile::Mesh& mesh, const std::string& by, const std::string& file) {
    for (int axis = 0; axis < 3; ++axis)
        if (by == std::string(1, "xyz"[axis])) return colormap::coordinate(mesh.vertices, axis);
    if (const std::vector<float>* values = meshfile::property(mesh, by)) return *values;
    throw UsageError{file + ": no vertex property '" + by + "' to colour by (the file has " + colourable(mesh) + ")"};
}

// Replaces the mesh's colours as `c` asks, before the mesh is moved or scaled, and sets
// the colour bar that reads them: the map, the range used and the value's name.
void colour(meshfile::Mesh& mesh, const Colouring& c, const std::string& file) {
    if (!c.asked()) return;
    const colormap::Values values = values_to_colour(mesh, c.by.empty() ? "y" : c.by, file);
    const colormap::Map map(c.map.empty() ? meshfile::kHeightMap : c.map);
    const colormap::Range range = c.range ? *c.range : colormap::range_of(values);
    mesh.colors = colormap::colours(values, map, range);
    if (c.bar) glout.colour_bar(colormap::strip(map), range.low, range.high, c.by.empty() ? "height (y)" : c.by);
}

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

// The file read and coloured as the options ask, its warnings said; nothing after a fault,
// said in one line.
std::optional<meshfile::Mesh> load(const Options& o) {
    std::optional<meshfile::Mesh> mesh = or_one_line([&o] {
        meshfile::Mesh m = meshfile::read(o.file);
        colour(m, o.colouring, o.file);
        return m;
    });
    if (mesh)
        for (const std::string& warning : mesh->warnings) std::cerr << "tavro-view: warning: " << warning << '\n';
    return mesh;
}

// Pixels across each point of a cloud of `points` in a window of width x height: a
// quarter of the window's smaller side shared out over a row of sqrt(points) points, from
// 1 to 8. A handful of points shows clearly, and the points of a dense scan do not run
// into one another.
float point_size_for(std::size_t points, int width, int height) {
    const double row = std::sqrt(static_cast<double>(std::max<std::size_t>(points, 1)));
    const double side = std::min(width, height) / (4 * row);
    return static_cast<float>(std::clamp(std::round(side), 1.0, 8.0));
}

// `n` with its digits grouped in threes ("12,345") and the noun for that many.
std::string count_of(std::size_t n, const char* one, const char* many) {
    std::string digits = std::to_string(n);
    for (std::size_t i = digits.size(); i > 3; i -= 3) digits.insert(i - 3, ",");
    return digits + " " + (n == 1 ? one : many);
}

// The --info line: the file's name and what the picture draws of it.
std::string info_line(const std::string& file, const meshfile::Mesh& m) {
    const std::string name = std::filesystem::path(file).filename().string() + "    ";
    const std::size_t vertices = m.vertices.size() / 3;
    if (m.mode == DRAW_TRIANGLES)
        return name + count_of(vertices, "vertex", "vertices") + ", " +
               count_of(m.triangles.size() / 3, "triangle", "triangles");
    if (m.mode == DRAW_LINES)
        return name + count_of(vertices, "vertex", "vertices") + ", " + count_of(m.lines.size() / 2, "line", "lines");
    return name + count_of(vertices, "point", "points");
}

// With --info, the line at the window's bottom-left corner, in place of the last one; its
// margin grows with the text.
void show_info(const Options& o, const meshfile::Mesh& m) {
    constexpr float kMargin = 8;  // pixels from the window's edges
    if (!o.info) return;
    const int margin = static_cast<int>(std::lround(kMargin * glout.overlay_scale()));
    glout.clear_text();
    glout.text(margin, -margin, info_line(o.file, m));
}

// Hands the mesh to the canvas, fitted so that whatever its size it fills the window;
// gives the fit, through which the pick key gives points back in the file's coordinates.
meshfile::Placement hand_over(meshfile::Mesh mesh, bool wireframe) {
    const meshfile::Placement placed = meshfile::fit_in_sphere(mesh, 2);
    const DrawMode mode = wireframe && mesh.mode == DRAW_TRIANGLES ? DRAW_WIREFRAME : mesh.mode;
    std::vector<std::uint32_t> indices = std::move(meshfile::indices(mesh));
    glout.setVertices(std::move(mesh.vertices), std::move(mesh.colors), std::move(indices), mode);
    glout.setNormals(std::move(mesh.normals));
    return placed;
}

// The first view: the standard view asked for, fitted; else the model turned as asked
// (rotate_abs_OC before this) and 6 units in front of the eye, where show() places it.
void place_first_view(const Options& o) {
    if (o.view)
        glout.standard_view(*o.view);
    else
        glout.translate_abs(0, 0, -6);
}

// The files that -o may have made, for end_on_signal: the picture's temporary file (the
// library writes FILE.part, then renames it to FILE) and the picture, with what was at
// the picture's name before (a file of the user's stays until the new picture replaces
// it). Plain data, for the handler may only make async-signal-safe calls.
struct PictureFiles {
    char part[4096];
    char picture[4096];
    bool existed;
    struct stat before;
};
PictureFiles picture_files;

extern "C" void end_on_signal(int signal_number) {
    const PictureFiles& f = picture_files;
    unlink(f.part);
    struct stat now;
    if (stat(f.picture, &now) == 0 && (!f.existed || now.st_ino != f.before.st_ino || now.st_dev != f.before.st_dev))
        unlink(f.picture);
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

// SIGINT and SIGTERM end -o at once, whenever they come, with no file left (a picture
// already written is removed again) and the status of a process that the signal ended
// (130 and 143 in the shell). SDL's own handlers, which this replaces, only queue a quit
// event, and nothing reads events while the picture is made.
void end_on_signals(const std::string& output) {
    PictureFiles& f = picture_files;
    std::snprintf(f.part, sizeof f.part, "%s.part", output.c_str());
    std::snprintf(f.picture, sizeof f.picture, "%s", output.c_str());
    f.existed = stat(f.picture, &f.before) == 0;
    struct sigaction action = {};
    action.sa_handler = end_on_signal;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

// Writes the picture the window would first show; the status.
int write_picture(const Options& o) {
    place_first_view(o);
    glout.lighting(o.lighting);
    return glout.screenshot(o.output) ? 0 : 1;
}

// The window until it is closed, in show(): the library's navigation and keys, one
// frame once no more input waits. An ev_user record (with --watch, the FileWatch posts
// one after each change of the file) shows the file again in the view the user has made;
// a file that cannot be read is said in one line and the last mesh stays.
void run_window(const Options& o, meshfile::Placement placed) {
    const auto to_file = [&placed](pick_result& p) {
        p.x = p.x / placed.scale + placed.middle[0];
        p.y = p.y / placed.scale + placed.middle[1];
        p.z = p.z / placed.scale + placed.middle[2];
    };
    const auto reload = [&](const event& ev) {
        if (ev.type != ev_user) return;
        if (std::optional<meshfile::Mesh> mesh = load(o)) {
            show_info(o, *mesh);
            placed = hand_over(std::move(*mesh), glout.drawMode() == DRAW_WIREFRAME);
        }
    };
    if (o.view) glout.standard_view(*o.view);  // otherwise show() places the model as place_first_view() does
    glout.show(to_file, reload);
}

// Tells the reader that the watched file has changed.
void post_change() {
    event ev = {};
    ev.type = ev_user;
    glout.post_event(ev);
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 1 && args[0] == "--help") {
        print_help();
        return 0;
    }
    if (args.size() == 1 && args[0] == "--version") {
        std::cout << "tavro-view " << TAVRO_VERSION_MAJOR << '.' << TAVRO_VERSION_MINOR << '.' << TAVRO_VERSION_PATCH
                  << '\n';
        return 0;
    }
    if (args.empty()) {
        std::cerr << kUsage;
        return 2;
    }
    glout.error_prefix("tavro-view: ");
    const std::optional<Options> options = or_one_line([&args] { return parse_arguments(args); });
    if (!options) return 2;
    std::unique_ptr<FileWatch> watch;  // with --watch, from before the first read: no change is missed
    if (options->watch) {
        auto made = or_one_line([&options] { return std::make_unique<FileWatch>(options->file, post_change); });
        if (!made) return 2;
        watch = std::move(*made);
    }
    // From before the file is read: a signal that came while SDL's own handlers stood
    // would only queue a quit event, which nothing reads during -o.
    if (!options->output.empty()) end_on_signals(options->output);
    std::optional<meshfile::Mesh> mesh = load(*options);
    if (!mesh) return 2;

    glout.title(std::filesystem::path(options->file).filename().string() + " - tavro-view");
    glout.background(options->background[0], options->background[1], options->background[2],
                     options->transparent ? 0 : 1);
    const bool smooth = options->smooth_edges.value_or(!options->output.empty());
    glout.overlay_scale(options->font_scale);
    // The light at the eye: a surface facing the viewer shows its colour exactly, so
    // colours by value match the colour bar; surfaces turned away darken down to kAmbient.
    constexpr float kAmbient = 0.3f;
    glout.light(light_at_eye, kAmbient);
    if (options->output.empty()) {
        glout.smooth_edges(smooth);  // before open(): the window is made with samples
        glout.open(options->width, options->height);
    } else {
        // No window to flash by, and none with samples: the picture is drawn apart with
        // samples of its own, and a window's would take 4 times its memory for nothing.
        glout.open_offscreen(options->width, options->height);
        glout.smooth_edges(smooth);
    }
    glout.setPointSize(point_size_for(mesh->vertices.size() / 3, options->width, options->height));
    show_info(*options, *mesh);
    const meshfile::Placement placed = hand_over(std::move(*mesh), options->wireframe);
    glout.smooth_shading(options->smooth);
    glout.rotate_abs_OC(options->turn[0], options->turn[1], options->turn[2]);
    if (!options->output.empty()) return write_picture(*options);
    run_window(*options, placed);
    return 0;
}
