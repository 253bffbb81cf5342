// The canvas's draw mode, lighting switch and held buttons, seen where a user sees them:
// in the draw calls of a frame, in OpenGL's lighting while filled triangles are drawn, and
// in what a motion record does to the view.
#pragma once

#include <OpenGL_lib.h>
#include <SDL_opengl.h>

#include <array>
#include <cmath>
#include <vector>

#include "draw_capture.h"

namespace tavro_test {

// What a frame with no draw call shows of the mode: nothing.
const tavro::DrawMode kNothingDrawn = static_cast<tavro::DrawMode>(-1);

// The mode that the draw calls of one frame show: filled triangles are one unindexed draw
// of triangles, the wireframe two, lines and points one indexed draw each.
inline tavro::DrawMode mode_drawn(const std::vector<DrawCall>& draws) {
    if (draws.empty()) return kNothingDrawn;
    if (draws[0].primitive == GL_TRIANGLES) return draws.size() == 2 ? tavro::DRAW_WIREFRAME : tavro::DRAW_TRIANGLES;
    return draws[0].primitive == GL_LINES ? tavro::DRAW_LINES : tavro::DRAW_POINTS;
}

// The mode of the next frame (draws one frame).
inline tavro::DrawMode mode_drawn() { return mode_drawn(draws_of_refresh()); }

inline tavro::event key_press(int symbol) { return {symbol, 0, 0, 0, 0, tavro::ev_key, 0, 0}; }

// The lighting switch, as a frame of filled triangles shows it (OpenGL's lighting while
// they are drawn). A wireframe is switched to filled triangles with the viewer's key w
// for the look and back after it. Draws one or two frames; a mesh of points or lines
// shows no lighting: it counts as off.
inline bool lighting_shown() {
    const std::vector<DrawCall> draws = draws_of_refresh();
    if (mode_drawn(draws) == tavro::DRAW_TRIANGLES) return draws[0].lit;
    if (mode_drawn(draws) != tavro::DRAW_WIREFRAME) return false;
    tavro::glout.keyEventHandler(key_press('w'));
    const std::vector<DrawCall> filled = draws_of_refresh();
    tavro::glout.keyEventHandler(key_press('w'));
    return !filled.empty() && filled[0].lit;
}

// Which of the left, middle and right buttons the canvas takes as held, seen in what one
// motion record of 8 pixels to the right does from a fresh view with the model 6 units
// ahead: the left button turns the model about the viewer's y axis, the middle one rolls
// it about the line of sight, the right one pans it (left and right together turn about
// the eye, which turns and pans: the middle button is then looked for with the left one
// released for a moment). Opens the window anew (of the same size), so the view is reset.
inline std::array<bool, 3> held_buttons_once() {
    tavro::glout.open(tavro::glout.width(), tavro::glout.height());
    tavro::glout.translate_abs(0, 0, -6);
    tavro::glout.mouseEventHandler({0, 0, 0, 0, 0, tavro::ev_mouse, 8, 0});
    float m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    return {std::fabs(m[8]) > 1e-4f, std::fabs(m[4]) > 1e-4f, std::fabs(m[12]) > 1e-4f};
}

inline std::array<bool, 3> held_buttons() {
    std::array<bool, 3> held = held_buttons_once();
    if (held[0] && held[2]) {
        tavro::glout.mouseEventHandler({0, 0, 0, -tavro::btn_left, 0, tavro::ev_mouse, 0, 0});
        held[1] = held_buttons_once()[1];
        tavro::glout.mouseEventHandler({0, 0, 0, tavro::btn_left, 0, tavro::ev_mouse, 0, 0});
        tavro::glout.open(tavro::glout.width(), tavro::glout.height());
    }
    return held;
}

}  // namespace tavro_test
