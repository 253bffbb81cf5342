// Records as the event stream hands them to the viewer's handlers, for tests that call
// mouseEventHandler() and keyEventHandler() directly.
#pragma once

#include <OpenGL_lib.h>

namespace tavro_test {

// A mouse record: `button` pressed (positive), released (negative) or 0 for motion by
// (rel_x, rel_y) pixels.
inline tavro::event mouse(int button, int rel_x = 0, int rel_y = 0) {
    tavro::event e{};
    e.type = tavro::ev_mouse;
    e.button = button;
    e.rel_x = rel_x;
    e.rel_y = rel_y;
    return e;
}

}  // namespace tavro_test
