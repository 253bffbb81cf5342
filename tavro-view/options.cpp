// The command line read into Options: each option's reader, and the tables that name
// them.
#include "options.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace tavro_view {

using namespace tavro;

namespace {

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

// A finite number of `option` in `value`: false for text that is none; a number that
// `fits` refuses is refused with the option, the text and `range`.
bool parse_number(const std::string& text, const char* option, bool (*fits)(float), const char* range, float& value) {
    char* end = nullptr;
    const float f = std::strtof(text.c_str(), &end);
    if (text.empty() || *end != 0 || !std::isfinite(f)) return false;
    if (!fits(f)) throw UsageError{std::string(option) + " " + text + " is out of range: " + range};
    value = f;
    return true;
}

// A factor from above 0 to 16.
bool parse_font_scale(const std::string& text, Options& o) {
    return parse_number(
        text, "--font-scale", [](float f) { return f > 0 && f <= 16; }, "give a factor above 0 and at most 16",
        o.font_scale);
}

// A highlight's strength from 0 to 1.
bool parse_specular(const std::string& text, Options& o) {
    return parse_number(
        text, "--specular", [](float f) { return f >= 0 && f <= 1; }, "give a strength from 0 to 1", o.specular);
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

// x, y or z: the axis that points up.
bool parse_up(const std::string& text, Options& o) {
    const std::size_t axis = std::string("xyz").find(text);
    if (text.size() != 1 || axis == std::string::npos) return false;
    o.up = static_cast<int>(axis);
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
    {"--up", nullptr, "x, y or z", parse_up},
    {"--background", nullptr, "black, white, grey or #rrggbb", parse_background},
    {"--font-scale", nullptr, "a number, such as 2", parse_font_scale},
    {"--specular", nullptr, "a number from 0 to 1, such as 0.4", parse_specular},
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
    {"--axes", [](Options& o) { o.axes = true; }},
    {"--grid", [](Options& o) { o.grid = true; }},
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

}  // namespace

Options parse_arguments(const std::vector<std::string>& args) {
    Options o;
    bool options_end = false;  // after "--" every argument is a file, whatever it begins with
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (options_end || args[i].size() < 2 || args[i][0] != '-')
            o.files.push_back(args[i]);
        else if (args[i] == "--")
            options_end = true;
        else
            parse_option(args, i, o);
    }
    if (o.files.empty()) throw UsageError{"no file given"};
    if (o.watch && !o.output.empty()) throw UsageError{"--watch shows the file in the window; it does not go with -o"};
    return o;
}

}  // namespace tavro_view
