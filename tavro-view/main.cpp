// tavro-view: shows a mesh file in the library's viewer (installed with the library).
// Usage: tavro-view [OPTIONS] FILE | --help | --version
// Options colour the mesh by a coordinate or by a PLY file's vertex property through a
// colour map (tavro_colormap.h). A file or an option that cannot be used gets one line
// on stderr and exit status 2; a file with more than it announces, or with parts that are
// left out or passed over, is shown after one warning line on stderr for each kind of
// thing.
#include <OpenGL_lib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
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
    "Options (each also as --NAME=VALUE):\n"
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
    "Mouse:\n"
    "  left drag          turn the model\n"
    "  middle drag        roll the model about the viewing axis\n"
    "  right drag         pan\n"
    "  left + right drag  turn the view about the eye point\n"
    "  wheel              nearer / farther\n"
    "Keys:\n"
    "  l                  lighting on and off\n"
    "  w                  filled triangles or the hidden-line wireframe\n"
    "  p                  save the picture as tavro-0001.png, tavro-0002.png... in the\n"
    "                     current directory\n"
    "  + / -              points larger / smaller, one pixel a press (also = and the\n"
    "                     keypad's + and -); a point cloud starts at 8 pixels for up to\n"
    "                     400 points, down to 1 pixel for more than 10,000\n"
    "Close the window to end.\n"
    "\n"
    "A file or an option that cannot be used gets one line on stderr and exit status 2.\n"
    "Parts of a file that the picture can do without (vertices that are not finite\n"
    "numbers, OBJ lines beside faces, PLY header lines without a keyword...) are left out\n"
    "or passed over with one warning line on stderr for each kind.\n";

constexpr int kWidth = 800, kHeight = 600;

// Pixels across each point of a cloud of `points`: a quarter of the window's smaller side
// shared out over a row of sqrt(points) points, from 1 to 8. A handful of points shows
// clearly, and the points of a dense scan do not run into one another.
float point_size_for(std::size_t points) {
    const double row = std::sqrt(static_cast<double>(std::max<std::size_t>(points, 1)));
    const double side = std::min(kWidth, kHeight) / (4 * row);
    return static_cast<float>(std::clamp(std::round(side), 1.0, 8.0));
}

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

struct Options {
    std::string file;
    Colouring colouring;
};

// Matches argv[i] against "--NAME VALUE" or "--NAME=VALUE"; on a match sets `value` and
// leaves i at the last argument used.
bool take_option(int argc, char** argv, int& i, const std::string& name, std::string& value) {
    const std::string arg = argv[i];
    if (arg.rfind(name + "=", 0) == 0) {
        value = arg.substr(name.size() + 1);
        return true;
    }
    if (arg != name) return false;
    if (i + 1 >= argc) throw UsageError{name + " needs a value"};
    value = argv[++i];
    return true;
}

// "LOW:HIGH", two numbers; an empty or reversed range is refused.
colormap::Range parse_range(const std::string& text) {
    const std::size_t colon = text.find(':', 1);  // past a leading sign
    const std::string low = text.substr(0, colon), high = colon == std::string::npos ? "" : text.substr(colon + 1);
    char* end_low = nullptr;
    char* end_high = nullptr;
    const double l = std::strtod(low.c_str(), &end_low), h = std::strtod(high.c_str(), &end_high);
    if (low.empty() || high.empty() || *end_low != 0 || *end_high != 0)
        throw UsageError{"--range takes LOW:HIGH, two numbers (found '" + text + "')"};
    return colormap::checked(l, h);
}

Options parse_options(int argc, char** argv) {
    Options o;
    std::string range;
    for (int i = 1; i < argc; ++i) {
        if (take_option(argc, argv, i, "--colour-by", o.colouring.by)) continue;
        if (take_option(argc, argv, i, "--map", o.colouring.map)) {
            static_cast<void>(colormap::Map(o.colouring.map));  // an unknown name stops before the file is read
            continue;
        }
        if (take_option(argc, argv, i, "--range", range)) {
            o.colouring.range = parse_range(range);
            continue;
        }
        if (argv[i][0] == '-' && argv[i][1] != 0) throw UsageError{"unknown option '" + std::string(argv[i]) + "'"};
        if (!o.file.empty()) throw UsageError{"one file only ('" + o.file + "' and '" + argv[i] + "')"};
        o.file = argv[i];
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

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        print_help();
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::cout << "tavro-view " << TAVRO_VERSION_MAJOR << '.' << TAVRO_VERSION_MINOR << '.' << TAVRO_VERSION_PATCH
                  << '\n';
        return 0;
    }
    if (argc < 2) {
        std::cerr << kUsage;
        return 2;
    }
    meshfile::Mesh mesh;
    try {
        const Options options = parse_options(argc, argv);
        mesh = meshfile::read(options.file);
        colour(mesh, options.colouring, options.file);
    } catch (const UsageError& e) {
        std::cerr << "tavro-view: " << e.what << '\n';
        return 2;
    } catch (const std::exception& e) {  // meshfile::Error, colormap::Error: one line each
        std::cerr << "tavro-view: " << e.what() << '\n';
        return 2;
    }
    for (const std::string& warning : mesh.warnings) std::cerr << "tavro-view: warning: " << warning << '\n';
    meshfile::fit_in_sphere(mesh, 2);  // whatever its size, the model fills the window

    glout.open(kWidth, kHeight);
    glout.setPointSize(point_size_for(mesh.vertices.size() / 3));
    std::vector<std::uint32_t> indices = std::move(meshfile::indices(mesh));
    glout.setVertices(std::move(mesh.vertices), std::move(mesh.colors), std::move(indices), mesh.mode);
    glout.rotate_abs_OC(25, -30, 0);  // seen from a little above and to the side
    glout.show();
    return 0;
}
