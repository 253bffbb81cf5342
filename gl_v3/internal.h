// What the library's files call in one another. Each group names the file that
// defines it.
#pragma once

#include "canvas_state.h"

#include <SDL.h>

namespace tavro::detail {

// canvas.cpp
// One failure line on stderr, after the program's prefix (GLcanvas::error_prefix()).
void report(const CanvasState& s, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Ends the process with one line and status 1 when there is no video to make a window.
void exit_if_video_missing(const CanvasState& s);
// Restarts video off screen where SDL can draw there (open_offscreen()).
void move_video_off_screen(CanvasState& s);

// window.cpp
// The window made again at a new size, keeping the view; draws it.
void resize(GLcanvas& canvas, CanvasState& s, int width, int height);
// What the reader does with the window's own events: a new size, damage to repair.
void window_event(GLcanvas& canvas, CanvasState& s, const SDL_Event& se);
// GL_CULL_FACE and GL_LIGHTING as the draw mode and the lighting switch want them.
void apply_mode_switches(const CanvasState& s);

// events.cpp
// Takes every event of `mask` waiting in SDL's queue; the last one in `last`, if any.
bool take_queued(Uint32 mask, SDL_Event& last);

// wakeup.cpp
// The reader's wake-up: made with the first window; written by anything that puts an
// event in SDL's queue from any thread; slept on with the display connection.
void make_wake_descriptor();
void wake_reader();
// Sleeps until the display connection `display_fd` has input or wake_reader() is called.
void sleep_until_input(int display_fd);
// The display connection of the window that SDL has just made, or -1.
int window_display_fd();
bool can_sleep_on(int display_fd);

// drawing.cpp
// Draws the frame into the back buffer as refresh() presents it, with the mesh drawn as
// `mode` (the mesh's own mode, but for picking).
void draw_frame(const CanvasState& s, DrawMode mode);

// view.cpp
// Loads OpenGL's model-view matrix from the view (with GL_MODELVIEW the current mode).
void load_view(const CanvasState& s);
// The identity view; show() adds its step to it again.
void reset_view(CanvasState& s);
// The view that open() leaves: the identity, with no first view of the viewer's yet.
void start_view(CanvasState& s);
// Records the viewer's first view (where the key 0 goes back to), once.
void note_home(CanvasState& s);

}  // namespace tavro::detail
