// The viewer: the built-in navigation for mouse records and keys, and show(), the
// ready-made loop that applies both. It sits on top of the canvas: it changes the canvas
// through its operations and the core's switches, and keeps its own state (viewer.h).

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "base/output.h"
#include "core/core.h"
#include "overlay/overlay.h"
#include "platform/platform.h"
#include "viewer/viewer.h"

namespace tavro {

namespace {

// Records the viewer's first view after open() (where the key 0 goes back to), once.
void note_home(detail::ViewerState& v, const detail::CanvasState& s) {
    if (!s.window.is_open() || (v.home_set && v.home_start == s.view.starts)) return;
    std::copy(s.view.modelview, s.view.modelview + 16, v.home);
    v.home_start = s.view.starts;
    v.home_set = true;
}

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
    if (canvas.screenshot(name)) detail::say("saved picture %s\n", name.c_str());
}

// The viewer's pick key: what is under the pointer, as one line on stdout.
void print_pick(pick_result p, const std::function<void(pick_result&)>& to_user) {
    if (!p.hit) {
        detail::say("point none\n");
        return;
    }
    if (to_user) to_user(p);
    if (p.mesh == 0)
        detail::say("point %.7g %.7g %.7g vertex %u colour %.7g %.7g %.7g\n", p.x, p.y, p.z,
                    static_cast<unsigned>(p.vertex), p.r, p.g, p.b);
    else
        detail::say("point %.7g %.7g %.7g vertex %u colour %.7g %.7g %.7g mesh %u\n", p.x, p.y, p.z,
                    static_cast<unsigned>(p.vertex), p.r, p.g, p.b, static_cast<unsigned>(p.mesh));
}

// Where the pointer was last seen: the last mouse record read from the stream, or
// before the first one where the platform saw it last inside the window; (-1, -1) outside.
void pointer_position(const detail::InputState& in, int& x, int& y) {
    if (in.pointer_seen) {
        x = in.pointer_x;
        y = in.pointer_y;
        return;
    }
    if (!detail::platform::pointer_in_window(x, y)) x = y = -1;
}

// The rows of the key h's list: the mouse's, the keys', then the program's own (which
// point into `v`, where they stay until help_keys() replaces them).
std::vector<key_binding> help_rows(const detail::ViewerState& v) {
    std::vector<key_binding> rows = viewer_mouse();
    rows.insert(rows.end(), viewer_keys().begin(), viewer_keys().end());
    for (const auto& [keys, action] : v.program_keys) rows.push_back({keys.c_str(), action.c_str()});
    return rows;
}

// Shows the key h's list, or hides it.
void show_help(detail::CanvasState& s, const detail::ViewerState& v) {
    detail::show_panel(s, v.help_shown ? help_rows(v) : std::vector<key_binding>{});
}

}  // namespace

void GLcanvas::mouseEventHandler(const event& ev) {
    if (ev.type != ev_mouse) return;
    detail::ViewerState& v = *viewer;
    note_home(v, *state);
    switch (ev.button) {
    case btn_left: v.left_held = true; break;
    case btn_middle: v.middle_held = true; break;
    case btn_right: v.right_held = true; break;
    case btn_wheelup: translate_abs(0, 0, 1); break;
    case btn_wheeldown: translate_abs(0, 0, -1); break;
    case -btn_left: v.left_held = false; break;
    case -btn_middle: v.middle_held = false; break;
    case -btn_right: v.right_held = false; break;
    default: break;
    }
    if (ev.button != 0) return;

    if (v.left_held && v.right_held) {
        rotate_abs_Viewer_pixel(static_cast<float>(-0.5 * ev.rel_y), static_cast<float>(-0.5 * ev.rel_x));
        return;
    }
    if (!v.left_held && !v.middle_held && !v.right_held) return;
    // The turns and the pan act on the model's origin: the pivot is moved there for them
    // and back after (the model's origin itself until a fit).
    const float* pivot = state->view.pivot;
    translate_rel(pivot[0], pivot[1], pivot[2]);
    if (v.left_held) rotate_abs_OC(static_cast<float>(0.5 * ev.rel_y), static_cast<float>(0.5 * ev.rel_x), 0);
    if (v.middle_held) rotate_abs_OC(0, 0, static_cast<float>(-0.5 * ev.rel_x));
    if (v.right_held) translate_abs_pixel(static_cast<float>(ev.rel_x), static_cast<float>(-ev.rel_y));
    translate_rel(-pivot[0], -pivot[1], -pivot[2]);
}

bool GLcanvas::keyEventHandler(const event& ev, const std::function<void(pick_result&)>& to_user) {
    const detail::ViewerKey* key = ev.type == ev_key ? detail::viewer_key_for(ev.keycode) : nullptr;
    if (!key) return false;
    detail::CanvasState& s = *state;
    detail::ViewerState& v = *viewer;
    note_home(v, s);
    int x, y;
    switch (key->action) {
    case detail::ViewerAction::lighting: lighting(!s.drawing.lighting); break;
    case detail::ViewerAction::shading:
        smooth_shading(!s.shading.smooth, s.shading.crease_degrees);
        detail::set_scene_smooth(s, s.shading.smooth);
        break;
    case detail::ViewerAction::wireframe:
        if (s.mesh.triangles()) detail::set_draw_mode(s, s.mesh.mode == DRAW_WIREFRAME ? DRAW_TRIANGLES : DRAW_WIREFRAME);
        detail::set_scene_wireframe(s, s.mesh.triangles() ? s.mesh.mode == DRAW_WIREFRAME : !s.scene.wireframe);
        break;
    case detail::ViewerAction::edges: smooth_edges(!s.drawing.smooth_edges); break;
    case detail::ViewerAction::picture: save_numbered_picture(*this); break;
    case detail::ViewerAction::pick:
        pointer_position(s.input, x, y);
        print_pick(pick_pixel(x, y), to_user);
        break;
    case detail::ViewerAction::colour_bar: detail::set_colour_bar_hidden(s, !s.colour_bar.hidden); break;
    case detail::ViewerAction::larger:
        setPointSize(s.drawing.point_size + 1);
        detail::grow_scene_points(s, 1);
        break;
    case detail::ViewerAction::smaller:
        setPointSize(s.drawing.point_size - 1);
        detail::grow_scene_points(s, -1);
        break;
    case detail::ViewerAction::side: standard_view(key->side); break;
    case detail::ViewerAction::fit: fit_view(); break;
    case detail::ViewerAction::home:
        if (v.home_set && v.home_start == s.view.starts) set_view(v.home);
        break;
    case detail::ViewerAction::help:
        v.help_shown = !v.help_shown;
        show_help(s, v);
        break;
    }
    return true;
}

void GLcanvas::help_keys(const std::vector<key_binding>& rows) {
    detail::ViewerState& v = *viewer;
    v.program_keys.clear();
    for (const key_binding& row : rows) v.program_keys.emplace_back(row.keys ? row.keys : "", row.action ? row.action : "");
    if (v.help_shown) show_help(*state, v);
}

void GLcanvas::show() { show(nullptr, nullptr); }

void GLcanvas::show(const std::function<void(pick_result&)>& to_user) { show(to_user, nullptr); }

void GLcanvas::show(const std::function<void(pick_result&)>& to_user, const std::function<void(const event&)>& other) {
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
        const bool used = ev.type == ev_mouse || keyEventHandler(ev, to_user);
        if (!used && other) other(ev);
        if (!pending()) refresh();
    }
}

}  // namespace tavro
