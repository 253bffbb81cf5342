// tavro-view: shows a mesh file in the library's viewer (installed with the library), or
// writes what the viewer would show to a PNG file.
// Usage: tavro-view [OPTIONS] FILE | --help | --version
// A file that cannot be read gets one line on stderr and exit status 2; a file with more
// than it announces is shown with one warning line on stderr.
#include <OpenGL_lib.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include <tavro_meshfile.h>

using namespace tavro;

namespace {

const char kUsage[] = "usage: tavro-view [OPTIONS] FILE | --help | --version\n";

const char kHelp[] =
    "Shows a mesh file in a window.\n"
    "\n"
    "Formats (by the file name's extension):\n"
    "  .obj  Wavefront OBJ: vertices (with r g b when given) and polygons\n"
    "  .off  OFF and its relatives COFF, NOFF, CNOFF, STOFF...: colours 0-255 or 0-1\n"
    "  .ply  PLY, ASCII or binary of either byte order: per-vertex colours, polygons,\n"
    "        or a point cloud when there are no faces\n"
    "  .stl  STL, ASCII or binary\n"
    "A file without colours of its own is coloured by height (blue low, red high).\n"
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
    "  i                  print what is under the pointer, in the file's coordinates:\n"
    "                       point X Y Z vertex N colour R G B\n"
    "                     (N counts the file's vertices from 0, R G B from 0 to 1),\n"
    "                     or \"point none\" over the background\n"
    "Close the window to end.\n"
    "\n"
    "A picture instead of the window:\n"
    "  -o, --output FILE.png  write what the window would show to FILE.png and end\n"
    "  --size WxH             picture and window size in pixels (default 800x600)\n"
    "  --turn X,Y,Z           the model's turn in degrees about the screen's x, y and z\n"
    "                         axes (default 25,-30,0: seen from a little above and aside)\n"
    "  --wireframe            the hidden-line wireframe instead of filled triangles\n"
    "  --no-lighting          the picture unlit (in the window the key l does this)\n"
    "With no display the picture is drawn off screen where SDL can (sdl12-compat);\n"
    "classic SDL 1.2 needs a display, a virtual one will do:\n"
    "  xvfb-run -a tavro-view -o picture.png FILE\n"
    "\n"
    "A file that cannot be read gets one line on stderr and exit status 2, a bad option\n"
    "likewise; a picture that cannot be written gets one line and exit status 1.\n";

// What the command line asks for.
struct Options {
    std::string file;
    std::string output;  // the picture's file; empty: show the window
    int width = 800;
    int height = 600;
    float turn[3] = {25, -30, 0};
    bool wireframe = false;
    bool lighting = true;
};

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

bool parse_output(const std::string& text, Options& o) {
    o.output = text;
    return !text.empty();
}

// An option that takes a value: its names, what a value looks like, and its reader.
struct ValueOption {
    const char* name;
    const char* short_name;
    const char* wants;
    bool (*parse)(const std::string&, Options&);
};

const ValueOption kValueOptions[] = {
    {"--output", "-o", "a file name", parse_output},
    {"--size", nullptr, "WIDTHxHEIGHT, such as 800x600", parse_size},
    {"--turn", nullptr, "three angles in degrees, such as 25,-30,0", parse_turn},
};

// Options without a value; true if `arg` is one of them.
bool parse_switch(const std::string& arg, Options& o) {
    if (arg == "--wireframe")
        o.wireframe = true;
    else if (arg == "--no-lighting")
        o.lighting = false;
    else
        return false;
    return true;
}

// Reads the option at args[i] (with its value, which moves i on); returns the fault, or
// an empty text.
std::string parse_option(const std::vector<std::string>& args, std::size_t& i, Options& o) {
    const std::string& arg = args[i];
    if (parse_switch(arg, o)) return {};
    for (const ValueOption& v : kValueOptions) {
        const std::string name = v.name;
        std::string value;
        if (arg.compare(0, name.size() + 1, name + "=") == 0)
            value = arg.substr(name.size() + 1);
        else if (arg == name || (v.short_name && arg == v.short_name)) {
            if (++i == args.size()) return arg + " needs " + v.wants;
            value = args[i];
        } else
            continue;
        return v.parse(value, o) ? std::string() : arg + " wants " + v.wants + ", not \"" + value + "\"";
    }
    return "unknown option " + arg;
}

// Reads the whole command line; returns the fault, or an empty text.
std::string parse_arguments(const std::vector<std::string>& args, Options& o) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i].size() > 1 && args[i][0] == '-') {
            const std::string fault = parse_option(args, i, o);
            if (!fault.empty()) return fault;
        } else if (o.file.empty()) {
            o.file = args[i];
        } else {
            return "one file at a time, not " + o.file + " and " + args[i];
        }
    }
    return o.file.empty() ? "no file given" : std::string();
}

bool asks_for(const std::vector<std::string>& args, const char* option) {
    return std::find(args.begin(), args.end(), option) != args.end();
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
    if (asks_for(args, "--help")) {
        std::cout << kUsage << kHelp;
        return 0;
    }
    if (asks_for(args, "--version")) {
        std::cout << "tavro-view " << TAVRO_VERSION_MAJOR << '.' << TAVRO_VERSION_MINOR << '.' << TAVRO_VERSION_PATCH
                  << '\n';
        return 0;
    }
    Options options;
    const std::string fault = parse_arguments(args, options);
    if (!fault.empty()) {
        if (!args.empty()) std::cerr << "tavro-view: " << fault << '\n';
        std::cerr << kUsage;
        return 2;
    }
    meshfile::Mesh mesh;
    try {
        mesh = meshfile::read(options.file);
    } catch (const meshfile::Error& e) {
        std::cerr << "tavro-view: " << e.what() << '\n';
        return 2;
    }
    if (!mesh.warning.empty()) std::cerr << "tavro-view: warning: " << mesh.warning << '\n';
    // Whatever its size, the model fills the window; the pick key gives points back in the
    // file's own coordinates.
    const meshfile::Placement placed = meshfile::fit_in_sphere(mesh, 2);

    const DrawMode faces = options.wireframe ? DRAW_WIREFRAME : DRAW_TRIANGLES;
    const DrawMode mode = mesh.triangles.empty() ? DRAW_POINTS : faces;
    if (options.output.empty())
        glout.open(options.width, options.height);
    else
        glout.open_offscreen(options.width, options.height);  // no window to flash by
    glout.setVertices(std::move(mesh.vertices), std::move(mesh.colors), std::move(mesh.triangles), mode);
    glout.rotate_abs_OC(options.turn[0], options.turn[1], options.turn[2]);
    if (!options.output.empty()) return write_picture(options);
    glout.show([&placed](pick_result& p) {
        p.x = p.x / placed.scale + placed.middle[0];
        p.y = p.y / placed.scale + placed.middle[1];
        p.z = p.z / placed.scale + placed.middle[2];
    });
    return 0;
}
