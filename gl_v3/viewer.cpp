// The viewer: the built-in navigation for mouse records and keys, and show(), the
// ready-made loop that applies both.

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>

#include "internal.h"

namespace tavro {

void GLcanvas::mouseEventHandler(const event& ev) {
    if (ev.type != ev_mouse) return;
    detail::note_home(*state);
    detail::InputState& in = state->input;
    switch (ev.button) {
    case btn_left: in.left_held = true; break;
    case btn_middle: in.middle_held = true; break;
    case btn_right: in.right_held = true; break;
    case btn_wheelup: translate_abs(0, 0, 1); break;
    case btn_wheeldown: translate_abs(0, 0, -1); break;
    case -btn_left: in.left_held = false; break;
    case -btn_middle: in.middle_held = false; break;
    case -btn_right: in.right_held = false; break;
    default: break;
    }
    if (ev.button != 0) return;

    if (in.left_held && in.right_held) {
        rotate_abs_Viewer_pixel(static_cast<float>(-0.5 * ev.rel_y), static_cast<float>(-0.5 * ev.rel_x));
        return;
    }
    if (in.left_held)
        rotate_abs_OC(static_cast<float>(0.5 * ev.rel_y), static_cast<float>(0.5 * ev.rel_x), 0);
    if (in.middle_held) rotate_abs_OC(0, 0, static_cast<float>(-0.5 * ev.rel_x));
    if (in.right_held)
        translate_abs_pixel(static_cast<float>(ev.rel_x), static_cast<float>(-ev.rel_y));
}

namespace {

// tavro-0001.png, tavro-0002.png, ...: the first of these names that no file in the
// current directory has.
std::string first_free_picture_name() {
    for (int n = 1;; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "tavro-%04d.png", n);
        std::error_code ec;
        if (!std::filesystem::exists(name, ec)) return name;
    }
}

// The viewer's picture key: the picture goes to the current directory, the place where
// a program run from a shell leaves its files.
void save_numbered_picture(GLcanvas& canvas) {
    const std::string name = first_free_picture_name();
    if (canvas.screenshot(name)) std::cout << "saved picture " << name << std::endl;
}

// The viewer's pick key: what is under the pointer, as one line on stdout.
void print_pick(pick_result p, const std::function<void(pick_result&)>& to_user) {
    if (!p.hit) {
        std::cout << "point none" << std::endl;
        return;
    }
    if (to_user) to_user(p);
    char line[160];
    std::snprintf(line, sizeof line, "point %.7g %.7g %.7g vertex %u colour %.7g %.7g %.7g", p.x, p.y, p.z,
                  static_cast<unsigned>(p.vertex), p.r, p.g, p.b);
    std::cout << line << std::endl;
}

// Where the pointer was last seen: the last mouse record read from the stream, or
// before the first one where SDL saw it last inside the window; (-1, -1) outside.
void pointer_position(const detail::InputState& in, int& x, int& y) {
    if (in.pointer_seen) {
        x = in.pointer_x;
        y = in.pointer_y;
        return;
    }
    x = y = -1;
    if (SDL_GetAppState() & SDL_APPMOUSEFOCUS) SDL_GetMouseState(&x, &y);
}

// The viewer's key table: what each key does, the key symbols that do it and the words
// that document it. viewer_keys() and keyEventHandler() both read it.
enum class ViewerAction { lighting, shading, wireframe, edges, picture, pick, colour_bar, larger, smaller, side, fit, home, help };

struct ViewerKey {
    ViewerAction action;
    SDLKey symbols[3];  // SDLK_UNKNOWN where a key has fewer
    key_binding words;
    view_side side = view_front;  // for ViewerAction::side
};

const ViewerKey kViewerKeys[] = {
    {ViewerAction::lighting, {SDLK_l}, {"l", "lighting on and off (it shows on filled triangles)"}},
    {ViewerAction::shading, {SDLK_s}, {"s", "smooth or flat shading (it shows on lit filled triangles)"}},
    {ViewerAction::wireframe, {SDLK_w}, {"w", "filled triangles or the hidden-line wireframe"}},
    {ViewerAction::edges, {SDLK_a},
     {"a", "smooth edges on and off (anti-aliasing: in pictures, and in a window made with samples)"}},
    {ViewerAction::picture, {SDLK_p},
     {"p", "save the picture as tavro-0001.png, tavro-0002.png... (the first free name) in the current "
           "directory, and print \"saved picture <name>\""}},
    {ViewerAction::pick, {SDLK_i},
     {"i", "print what is under the pointer: point X Y Z vertex N colour R G B, or point none over the "
           "background"}},
    {ViewerAction::colour_bar, {SDLK_b}, {"b", "hide or show the colour bar (when the program set one)"}},
    {ViewerAction::larger, {SDLK_PLUS, SDLK_EQUALS, SDLK_KP_PLUS}, {"+ =", "points one pixel larger (also the keypad's +)"}},
    {ViewerAction::smaller, {SDLK_MINUS, SDLK_KP_MINUS}, {"-", "points one pixel smaller (also the keypad's -)"}},
    {ViewerAction::side, {SDLK_1, SDLK_KP1}, {"1", "front view: the model's +z side, fitted (also the keypad's 1)"}, view_front},
    {ViewerAction::side, {SDLK_2, SDLK_KP2}, {"2", "back view: the -z side"}, view_back},
    {ViewerAction::side, {SDLK_3, SDLK_KP3}, {"3", "left view: the -x side"}, view_left},
    {ViewerAction::side, {SDLK_4, SDLK_KP4}, {"4", "right view: the +x side"}, view_right},
    {ViewerAction::side, {SDLK_5, SDLK_KP5}, {"5", "top view: the +y side"}, view_top},
    {ViewerAction::side, {SDLK_6, SDLK_KP6}, {"6", "bottom view: the -y side"}, view_bottom},
    {ViewerAction::side, {SDLK_7, SDLK_KP7}, {"7", "three-quarter view: the front, the right and the top"}, view_three_quarter},
    {ViewerAction::fit, {SDLK_f}, {"f", "fit the mesh in the window, keeping its turn"}},
    {ViewerAction::home, {SDLK_0, SDLK_KP0, SDLK_HOME}, {"0", "back to the first view (also Home)"}},
    {ViewerAction::help, {SDLK_h}, {"h", "show or hide these keys and the mouse's buttons over the picture"}},
};

// What mouseEventHandler() does with the buttons, in the words of viewer_mouse().
const key_binding kViewerMouse[] = {
    {"left drag", "turns the model about its origin, half a degree per pixel"},
    {"middle drag", "rolls the model about the viewing axis"},
    {"right drag", "pans: the model's origin follows the pointer"},
    {"left + right drag", "turns the view about the eye point"},
    {"wheel up / down", "moves the model one unit nearer / farther"},
};

// The row of a key press, or null.
const ViewerKey* viewer_key_for(std::int32_t keycode) {
    for (const ViewerKey& key : kViewerKeys)
        for (SDLKey symbol : key.symbols)
            if (symbol != SDLK_UNKNOWN && keycode == symbol) return &key;
    return nullptr;
}

}  // namespace

const std::vector<key_binding>& viewer_keys() {
    static const std::vector<key_binding> table = [] {
        std::vector<key_binding> words;
        for (const ViewerKey& key : kViewerKeys) words.push_back(key.words);
        return words;
    }();
    return table;
}

const std::vector<key_binding>& viewer_mouse() {
    static const std::vector<key_binding> table(std::begin(kViewerMouse), std::end(kViewerMouse));
    return table;
}

namespace {

// The help overlay of the key h: the rows of viewer_mouse() and viewer_keys(), their keys
// in one column and their words, wrapped left of the colour bar (or the window's right
// edge), in the next; as large as kHelpSize pixels a line, smaller where the window is too
// low for every line.
constexpr float kHelpSize = 14, kSmallestHelpSize = 8, kHelpMargin = 10;

struct HelpLayout {
    int right = 0, height = 0;  // the right edge of its room and the window's height it was made for
    float size = 0;
    float words_x = 0;  // the words' column, window pixels from the left
    std::string keys;   // the keys' column, a line for each line of words
    std::string words;
};

// Words of `text` wrapped into lines of at most `width` pixels at `size` (a word wider
// than that stands alone on its line). A line is as wide as its words and the spaces
// between them: each word is measured once.
std::vector<std::string> wrapped(const std::string& text, float width, float size) {
    const auto space = static_cast<float>(detail::text_width(" ", size));
    std::vector<std::string> lines(1);
    float used = 0;
    std::istringstream words(text);
    for (std::string word; words >> word;) {
        const auto word_width = static_cast<float>(detail::text_width(word, size));
        if (lines.back().empty()) {
            lines.back() = word;
            used = word_width;
        } else if (used + space + word_width <= width) {
            lines.back() += " " + word;
            used += space + word_width;
        } else {
            lines.push_back(word);
            used = word_width;
        }
    }
    return lines;
}

// The rows laid out at `size` left of the column `right`: the key column as wide as its
// widest key.
HelpLayout lay_out_help(int right, int height, float size) {
    HelpLayout layout{right, height, size, 0, {}, {}};
    std::vector<key_binding> rows = viewer_mouse();
    rows.insert(rows.end(), viewer_keys().begin(), viewer_keys().end());
    int widest_key = 0;
    for (const key_binding& row : rows) widest_key = std::max(widest_key, detail::text_width(row.keys, size));
    layout.words_x = kHelpMargin + static_cast<float>(widest_key) + size;
    const float words_width = static_cast<float>(right) - layout.words_x - kHelpMargin;
    for (const key_binding& row : rows) {
        const std::vector<std::string> lines = wrapped(row.action, words_width, size);
        layout.keys += row.keys + std::string(lines.size(), '\n');
        for (const std::string& line : lines) layout.words += line + '\n';
    }
    return layout;
}

// The layout left of the column `right` in a window `height` pixels high, made again only
// when either changes.
const HelpLayout& help_layout(int right, int height) {
    static HelpLayout layout;
    if (layout.right == right && layout.height == height) return layout;
    layout = lay_out_help(right, height, kHelpSize);
    const auto lines = static_cast<float>(std::count(layout.words.begin(), layout.words.end(), '\n'));
    const float room = static_cast<float>(height) - 2 * kHelpMargin;
    if (lines * kHelpSize > room)
        layout = lay_out_help(right, height, std::max(kSmallestHelpSize, std::floor(room / lines)));
    return layout;
}

}  // namespace

namespace detail {

void draw_help(const CanvasState& s) {
    if (!s.input.help_shown) return;
    const HelpLayout& layout = help_layout(colour_bar_left(s), s.window.height);
    draw_text(s, kHelpMargin, kHelpMargin, layout.keys, layout.size);
    draw_text(s, layout.words_x, kHelpMargin, layout.words, layout.size);
}

}  // namespace detail

bool GLcanvas::keyEventHandler(const event& ev, const std::function<void(pick_result&)>& to_user) {
    const ViewerKey* key = ev.type == ev_key ? viewer_key_for(ev.keycode) : nullptr;
    if (!key) return false;
    detail::CanvasState& s = *state;
    detail::note_home(s);
    int x, y;
    switch (key->action) {
    case ViewerAction::lighting: lighting(!s.drawing.lighting); break;
    case ViewerAction::shading: smooth_shading(!s.shading.smooth, s.shading.crease_degrees); break;
    case ViewerAction::wireframe:
        if (!s.mesh.triangles()) break;
        s.mesh.mode = s.mesh.mode == DRAW_WIREFRAME ? DRAW_TRIANGLES : DRAW_WIREFRAME;
        detail::apply_mode_switches(s);
        break;
    case ViewerAction::edges: smooth_edges(!s.drawing.smooth_edges); break;
    case ViewerAction::picture: save_numbered_picture(*this); break;
    case ViewerAction::pick:
        pointer_position(s.input, x, y);
        print_pick(pick_pixel(x, y), to_user);
        break;
    case ViewerAction::colour_bar:
        if (!s.colour_bar.colours.empty()) s.colour_bar.hidden = !s.colour_bar.hidden;
        detail::overlay_changed(s);
        break;
    case ViewerAction::larger: setPointSize(s.drawing.point_size + 1); break;
    case ViewerAction::smaller: setPointSize(s.drawing.point_size - 1); break;
    case ViewerAction::side: standard_view(key->side); break;
    case ViewerAction::fit: fit_view(); break;
    case ViewerAction::home:
        if (s.view.home_set) set_view(s.view.home);
        break;
    case ViewerAction::help:
        s.input.help_shown = !s.input.help_shown;
        detail::overlay_changed(s);
        break;
    }
    return true;
}

void GLcanvas::show() { show(nullptr); }

void GLcanvas::show(const std::function<void(pick_result&)>& to_user) {
    if (!state->window.is_open()) return;
    if (!state->view.placed) translate_abs(0, 0, -6);
    rotate_abs_OC(0, 0, 0);
    refresh();
    lighting(true);

    // Every record is handled in order; a frame is drawn once no more input waits, so a
    // frame that the next waiting record would replace at once is never drawn.
    event ev;
    while (glout >> ev) {
        mouseEventHandler(ev);
        keyEventHandler(ev, to_user);
        if (!pending()) refresh();
    }
}

}  // namespace tavro
