// The one canvas of the process: its creation before main(), where the platform starts.
// The canvas is made of the core's state and the viewer's, so it is put together here,
// above both.

#include "platform/platform.h"
#include "render/renderer.h"
#include "viewer/viewer.h"

namespace tavro {

namespace detail {

CanvasState::CanvasState() = default;
CanvasState::~CanvasState() = default;

}  // namespace detail

GLcanvas& glout = GLcanvas::instance();

GLcanvas& GLcanvas::instance() {
    // Constructed on the first call (during static initialisation, through glout); its
    // destructor is registered at exit after the platform's shutdown, so it runs first.
    static GLcanvas single_inst;
    return single_inst;
}

GLcanvas::GLcanvas() : state(new detail::CanvasState), viewer(new detail::ViewerState) {
    // The timer has a thread of its own, started by timer(). A failure to start video is
    // reported by open(): a program that opens no window runs on.
    detail::platform::start_video(state->video);
    detail::platform::shut_down_at_exit();
}

// The timer's thread is stopped before the platform shuts down (it posts into its queue).
GLcanvas::~GLcanvas() { detail::platform::stop_timer(); }

void GLcanvas::error_prefix(const std::string& Prefix) { state->error_prefix = Prefix; }

GLcanvas::operator const void*() const { return state->input.quit ? nullptr : this; }

}  // namespace tavro
