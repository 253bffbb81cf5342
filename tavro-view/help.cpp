// tavro-view --help: usage, formats, colouring, options, then the library's mouse and key
// tables with the keys that tavro-view adds to them.
#include <tavro_colormap.h>

#include <algorithm>
#include <iostream>
#include <sstream>
#include <string>

#include "options.h"

namespace tavro_view {

using namespace tavro;

// Ends with a newline, so that kHelp starts on a line of its own when print_help() prints the two
// in one go. It stands outside the unnamed namespace, but a const array at namespace scope still
// has internal linkage unless an earlier declaration says extern, so using it from another source
// file rests on such a declaration in a header included above.
const char kUsage[] = "usage: tavro-view [OPTIONS] FILE... | --help | --version\n";

namespace {

// The last line is the heading of a list that print_help() fills from colormap::maps(), so text
// added after it would land between the heading and its rows. Some facts here are repeated by hand
// from files.cpp and have to change with it: the order of the colours is that of kPalette, where
// an eighth file gets sky blue again (7 % 7 is 0), and the default map, called turbo here, comes
// from meshfile::kHeightMap.
const char kHelp[] =
    "Shows mesh files in a window, each file a mesh of its own in one scene; several files\n"
    "keep where they lie to one another (all moved and scaled alike to fill the window).\n"
    "Options go before, between or after the files; -- ends them: every argument after it\n"
    "is a file, even one whose name begins with '-'.\n"
    "\n"
    "Formats (by the file name's extension):\n"
    "  .obj  Wavefront OBJ: vertices (with r g b when given) and polygons; lines (l)\n"
    "        when there are no polygons; else a point cloud\n"
    "  .off  OFF and its relatives COFF, NOFF, CNOFF, STOFF...: colours 0-255 or 0-1\n"
    "  .ply  PLY, ASCII or binary of either byte order: per-vertex colours, polygons,\n"
    "        or a point cloud when there are no faces\n"
    "  .stl  STL, ASCII or binary\n"
    "A file's own colours are shown; a file without them is coloured by height through\n"
    "the map turbo (dark blue at the bottom, green half way, dark red at the top); of\n"
    "several files, each one without colours gets a colour of its own, in the order the\n"
    "files are given: sky blue, orange, green, vermilion, purple, blue, yellow (Okabe and\n"
    "Ito's palette, which colour-blind eyes tell apart too), then these again.\n"
    "\n"
    "Colouring (each option also as --NAME=VALUE):\n"
    "  --colour-by NAME   colour by x, y or z, or by a PLY file's vertex property\n"
    "                     (quality, intensity, confidence...) instead of the file's colours\n"
    "  --map NAME         the colour map (default turbo)\n"
    "  --range LOW:HIGH   the values at the map's two ends (default: the values' own\n"
    "                     lowest and highest); values outside get the end colours,\n"
    "                     NaN values grey\n"
    "--map or --range without --colour-by colours by height (y, or the axis of --up).\n"
    "Several files are coloured through one range, the lowest to the highest value of them\n"
    "all; a file without the value keeps its colours, said in one warning line.\n"
    "Colouring by a value shows a colour bar at the window's right edge: the map, the\n"
    "range's ends and round values between them, titled with the value's name.\n"
    "  --no-colour-bar    no colour bar (in the window the key b hides and shows it)\n"
    "Colour maps:\n";

// Opens with an empty line to close the list of colour maps and ends with the heading for the rows
// of viewer_mouse(), so both ends depend on the order in print_help(). The 0.15 s given for
// --watch is FileWatch::kQuietMs (150) written out by hand, and what --info is said to show
// follows info_line() in files.cpp; a change to either has to be made here too.
const char kHelpEnd[] =
    "\n"
    "The scene (window and picture alike):\n"
    "  --axes                 arrows along x (red), y (green) and z (blue) with their\n"
    "                         letters, from the middle of the files' box out through its\n"
    "                         sides and a quarter of its longest side past them\n"
    "  --grid                 a thin grey square grid on the ground just below the files'\n"
    "                         lowest point, under their middle and as wide as they are at\n"
    "                         their widest across the up axis (in x or z), in steps of 1,\n"
    "                         2 or 5 times a power of ten\n"
    "  --up AXIS              the files' axis that points up: x, y (the default) or z\n"
    "                         (most CAD, 3D-printing and scan files); the view, the grid,\n"
    "                         the colouring by height and the standard views turn with it\n"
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
    "  --info                 a line for each file at the bottom-left with its name and\n"
    "                         what it holds: vertices and triangles or lines, or points\n"
    "                         (window and picture alike), as many as fit in the lower\n"
    "                         half, the last then saying how many more files there are;\n"
    "                         prints the renderer that draws\n"
    "                         (renderer shader, or renderer fixed-function)\n"
    "  --specular S           a white highlight where lit faces turn the light towards\n"
    "                         the eye, S from 0 (none, the default) to 1 (full white)\n"
    "  --font-scale F         text, colour bar and key list F times their size (above 0,\n"
    "                         at most 16); by default they grow with pictures and windows\n"
    "                         larger than 800x600: 3 times at 2400x1800\n"
    "With no display the picture is drawn off screen where SDL can (sdl12-compat);\n"
    "classic SDL 1.2 needs a display, a virtual one will do:\n"
    "  xvfb-run -a tavro-view -o picture.png FILE\n"
    "\n"
    "Watching files that a program of yours writes:\n"
    "  --watch                show the files again whenever one of them is rewritten,\n"
    "                         replaced (an editor's save) or removed and written again, in\n"
    "                         the view of the moment; a file being written is read once it\n"
    "                         has not changed for 0.15 s; one that cannot be read gets its\n"
    "                         line on stderr and the last meshes stay on screen\n"
    "\n"
    "Mouse:\n";

// After the key table: what tavro-view adds to it.
const char kKeyNotes[] =
    "With --up z the standard views take z as up: 1 (front) looks at the files' -y side,\n"
    "4 (right) at +x, 5 (top) down onto +z; with --up x, 1 looks at +z, 4 at -y, 5 onto +x.\n"
    "i prints the point in the file's own coordinates; N counts the file's vertices from 0,\n"
    "R G B go from 0 to 1. With several files a line before it names the file the point\n"
    "belongs to, file NAME; a point of the arrows or the grid gets the line axes or grid.\n"
    "A point cloud starts at 8 pixels a point for up to 400 points in all the files, down\n"
    "to 1 pixel for more than 10,000.\n"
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
    // The action's words start at column 21, counting from 0, and lines are filled up to 88
    // characters. Both are measured with size(), which counts bytes, so the columns line up as
    // long as the tables hold plain ASCII.
    constexpr std::size_t kIndent = 21, kWidth = 88;
    const std::string keys = key.keys;
    // Two spaces, the keys, then padding up to kIndent: "F1 ... F9" has 9 characters and gets 21 -
    // 2 - 9 = 10 spaces. The min() caps the length at 18, so longer keys still get one space and
    // push their first line to the right; without it the unsigned subtraction would wrap round to
    // a huge count for keys of 20 characters or more.
    std::string line = "  " + keys + std::string(kIndent - 2 - std::min(keys.size(), kIndent - 3), ' ');
    // Extraction splits at whitespace of any kind, so line breaks and runs of spaces in the action
    // come out as single spaces.
    std::istringstream words(key.action);
    bool first = true;
    for (std::string word; words >> word; first = false) {
        // The 1 is the space before the word: a line of 80 characters still takes a word of 7 (88
        // in all), while one of 8 starts a new line. The first word skips the test, as the padding
        // already separates it, so the keys are not left alone on a line. A word too long for a
        // line of its own is not broken and runs past the width.
        if (!first && line.size() + 1 + word.size() > kWidth) {
            std::cout << line << '\n';
            line = std::string(kIndent, ' ') + word;
        } else
            line += (first ? "" : " ") + word;
    }
    // The loop prints a line only when the next word does not fit, so the last one is still
    // waiting here. With an empty action this prints the keys alone.
    std::cout << line << '\n';
}

}  // namespace

// The table is built at the first call and lives until the program ends, so callers may keep the
// reference. A row added here shows up in the help with no other change, but this is only the
// description: nothing in this function makes a key work.
const std::vector<key_binding>& own_keys() {
    static const std::vector<key_binding> keys = {
        {"F1 ... F9", "hide or show the first to the ninth file, in the order given"},
    };
    return keys;
}

// The order of the output is fixed by the texts: kHelp ends with the heading for the colour maps,
// kHelpEnd with the one for the mouse, and the heading for the keys is printed between the two
// tables. The program's own keys follow the library's under that same heading, and kKeyNotes comes
// last because it explains the keys listed before it.
void print_help() {
    std::cout << kUsage << kHelp;
    for (const colormap::MapInfo& m : colormap::maps()) {
        const std::string name(m.name);
        // The map's description starts at column 12: "turbo" gets 10 - 5 = 5 spaces after it. A
        // name of 10 characters or more gets a single space, which also keeps the unsigned
        // difference from going below zero.
        std::cout << "  " << name << std::string(name.size() < 10 ? 10 - name.size() : 1, ' ') << m.about << '\n';
    }
    std::cout << kHelpEnd;
    for (const key_binding& button : viewer_mouse()) print_key(button);
    std::cout << "Keys:\n";
    for (const key_binding& key : viewer_keys()) print_key(key);
    for (const key_binding& key : own_keys()) print_key(key);
    std::cout << kKeyNotes;
}

}  // namespace tavro_view
