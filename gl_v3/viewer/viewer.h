// The built-in viewer on top of the canvas: what mouseEventHandler(), keyEventHandler()
// and show() remember between records. The core knows nothing of it.
#pragma once

#include "OpenGL_lib.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tavro::detail {

struct ViewerState {
    bool left_held = false;  // the mouse buttons held down
    bool middle_held = false;
    bool right_held = false;
    bool help_shown = false;   // the key h's list over the picture
    std::vector<std::pair<std::string, std::string>> program_keys;  // help_keys(): keys, action
    // The view the viewer started from (the key 0 goes back to it), recorded at its first
    // record after open(): `home_start` is the view's start it belongs to.
    bool home_set = false;
    std::uint64_t home_start = 0;
    float home[16] = {};
};

// What each key does, the key codes that do it and the words that document it
// (viewer/keys.cpp). viewer_keys() and keyEventHandler() both read it.
enum class ViewerAction { lighting, shading, wireframe, edges, picture, pick, colour_bar, larger, smaller, side, fit, home, help };

struct ViewerKey {
    ViewerAction action;
    std::int32_t codes[3];  // 0 where a key has fewer
    key_binding words;
    view_side side = view_front;  // for ViewerAction::side
};

// The row of a key press, or null.
const ViewerKey* viewer_key_for(std::int32_t keycode);

}  // namespace tavro::detail
