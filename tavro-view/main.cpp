// tavro-view: shows a mesh file in the library's viewer (installed with the library), or
// writes what the viewer would show to a PNG file.
// Usage: tavro-view [OPTIONS] FILE | --help | --version
// Options colour the mesh by a coordinate or by a PLY file's vertex property through a
// colour map (tavro_colormap.h), or ask for a picture instead of the window. A file or an
// option that cannot be used gets one line on stderr and exit status 2; a file with more
// than it announces, or with parts that are left out or passed over, is shown after one
// warning line on stderr for each kind of thing.
#include <OpenGL_lib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <tavro_colormap.h>
#include <tavro_meshfile.h>

using namespace tavro;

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
    "Colour maps:\n";

const char kHelpEnd[] =
    "\n"
    "A picture instead of the window:\n"
    "  -o, --output FILE.png  write what the window would show to FILE.png and end\n"
    "  --size WxH             picture and window size in pixels (default 800x600)\n"
    "  --turn X,Y,Z           the model's turn in degrees about the screen's x, y and z\n"
    "                         axes (default 25,-30,0: seen from a little above and aside)\n"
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
    "With no display the picture is drawn off screen where SDL can (sdl12-compat);\n"
    "classic SDL 1.2 needs a display, a virtual one will do:\n"
    "  xvfb-run -a tavro-view -o picture.png FILE\n"
    "\n"
    "Mouse:\n"
    "  left drag          turn the model\n"
    "  middle drag        roll the model about the viewing axis\n"
    "  right drag         pan\n"
    "  left + right drag  turn the view about the eye point\n"
    "  wheel              nearer / farther\n"
    "Keys:\n"
    "  l                  lighting on and off\n"
    "  s                  smooth or flat shading\n"
    "  w                  filled triangles or the hidden-line wireframe\n"
    "  p                  save the picture as tavro-0001.png, tavro-0002.png... in the\n"
    "                     current directory\n"
    "  i                  print what is under the pointer, in the file's coordinates:\n"
    "                       point X Y Z vertex N colour R G B\n"
    "                     (N counts the file's vertices from 0, R G B from 0 to 1),\n"
    "                     or \"point none\" over the background\n"
    "  + / -              points larger / smaller, one pixel a press (also = and the\n"
    "                     keypad's + and -); a point cloud starts at 8 pixels for up to\n"
    "                     400 points, down to 1 pixel for more than 10,000\n"
    "The window can be resized, maximised and tiled; the picture follows.\n"
    "Close the window to end.\n"
    "\n"
    "A file or an option that cannot be used gets one line on stderr and exit status 2;\n"
    "a picture that cannot be written gets one line and exit status 1.\n"
    "Parts of a file that the picture can do without (vertices that are not finite\n"
    "numbers, OBJ lines beside faces, PLY header lines without a keyword...) are left out\n"
    "or passed over with one warning line on stderr for each kind.\n";

void print_help() {
    std::cout << kUsage << kHelp;
    for (const colormap::MapInfo& m : colormap::maps()) {
        const std::string name(m.name);
        std::cout << "  " << name << std::string(name.size() < 10 ? 10 - name.size() : 1, ' ') << m.about << '\n';
    }
    std::cout << kHelpEnd;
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
    bool asked() const { return !by.empty() || !map.empty() || range; }
};

// What the command line asks for.
struct Options {
    std::string file;
    std::string output;  // the picture's file; empty: show the window
    int width = 800;
    int height = 600;
    float turn[3] = {25, -30, 0};
    bool wireframe = false;
    bool lighting = true;
    bool smooth = true;
    std::optional<bool> smooth_edges;  // none: in pictures, not in the window
    float background[3] = {0, 0, 0};
    bool transparent = false;
    Colouring colouring;
};

// The readers of option values: false when the value is not of the form the option
// wants (the caller says what it wants); a value of the right form that cannot be used
// throws its own message.

// "WxH" with whole numbers from 1 to 16384.
bool parse_size(const std::string& text, Options& o) {
    int w = 0, h = 0;
    char end = 0;
    if (std::sscanf(text.c_str(), "%dx%d%c", &w, &h, &end) != 2) return false;
    if (w < 1 || h < 1 || w > 16384 || h > 16384) return false;
    o.width = w;
    o.height = h;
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

bool parse_output(const std::string& text, Options& o) {
    o.output = text;
    return !text.empty();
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
    {"--background", nullptr, "black, white, grey or #rrggbb", parse_background},
};

// Options without a value; true if `arg` is one of them.
bool parse_switch(const std::string& arg, Options& o) {
    if (arg == "--wireframe")
        o.wireframe = true;
    else if (arg == "--no-lighting")
        o.lighting = false;
    else if (arg == "--transparent")
        o.transparent = true;
    else if (arg == "--flat")
        o.smooth = false;
    else if (arg == "--smooth-edges")
        o.smooth_edges = true;
    else if (arg == "--jagged-edges")
        o.smooth_edges = false;
    else
        return false;
    return true;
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

// Replaces the mesh's colours as `c` asks; before the mesh is moved or scaled.
void colour(meshfile::Mesh& mesh, const Colouring& c, const std::string& file) {
    if (!c.asked()) return;
    const colormap::Values values = values_to_colour(mesh, c.by.empty() ? "y" : c.by, file);
    const colormap::Map map(c.map.empty() ? meshfile::kHeightMap : c.map);
    mesh.colors = c.range ? colormap::colours(values, map, *c.range) : colormap::colours(values, map);
}

// The file read and coloured as the options ask; a fault is one line and status 2.
std::optional<meshfile::Mesh> read_mesh(const std::vector<std::string>& args, Options& options) {
    try {
        options = parse_arguments(args);
        meshfile::Mesh mesh = meshfile::read(options.file);
        colour(mesh, options.colouring, options.file);
        return mesh;
    } catch (const UsageError& e) {
        std::cerr << "tavro-view: " << e.what << '\n';
    } catch (const std::exception& e) {  // meshfile::Error, colormap::Error: one line each
        std::cerr << "tavro-view: " << e.what() << '\n';
    }
    return std::nullopt;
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

// Shows the mesh as the window would first show it, and writes that picture; the status.
int write_picture(const Options& o) {
    glout.translate_abs(0, 0, -6);  // where show() places the model
    glout.lighting(o.lighting);
    return glout.screenshot(o.output) ? 0 : 1;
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
    Options options;
    std::optional<meshfile::Mesh> mesh = read_mesh(args, options);
    if (!mesh) return 2;
    for (const std::string& warning : mesh->warnings) std::cerr << "tavro-view: warning: " << warning << '\n';
    // Whatever its size, the model fills the window; the pick key gives points back in the
    // file's own coordinates.
    const meshfile::Placement placed = meshfile::fit_in_sphere(*mesh, 2);

    glout.title(std::filesystem::path(options.file).filename().string() + " - tavro-view");
    glout.background(options.background[0], options.background[1], options.background[2],
                     options.transparent ? 0 : 1);
    glout.smooth_edges(options.smooth_edges.value_or(!options.output.empty()));
    if (options.output.empty())
        glout.open(options.width, options.height);
    else
        glout.open_offscreen(options.width, options.height);  // no window to flash by
    glout.setPointSize(point_size_for(mesh->vertices.size() / 3, options.width, options.height));
    const DrawMode mode = options.wireframe && mesh->mode == DRAW_TRIANGLES ? DRAW_WIREFRAME : mesh->mode;
    std::vector<std::uint32_t> indices = std::move(meshfile::indices(*mesh));
    glout.setVertices(std::move(mesh->vertices), std::move(mesh->colors), std::move(indices), mode);
    glout.setNormals(std::move(mesh->normals));
    glout.smooth_shading(options.smooth);
    glout.rotate_abs_OC(options.turn[0], options.turn[1], options.turn[2]);
    if (!options.output.empty()) return write_picture(options);
    glout.show([&placed](pick_result& p) {
        p.x = p.x / placed.scale + placed.middle[0];
        p.y = p.y / placed.scale + placed.middle[1];
        p.z = p.z / placed.scale + placed.middle[2];
    });
    return 0;
}
