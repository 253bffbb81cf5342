// What the library's files call in one another. Each group names the file that
// defines it.
#pragma once

#include "canvas_state.h"

#include <SDL.h>
#include <SDL_opengl.h>

#include <array>
#include <string>
#include <vector>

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
// The same into a buffer whose depth steps differ from the window's: the wireframe's
// faces pushed back by `wireframe_offset_units` (see depth_step_units()).
void draw_frame(const CanvasState& s, DrawMode mode, float wireframe_offset_units);
// The frame that refresh() presents, drawn into the back buffer unless it is there
// already, and kept there: the next refresh() presents it without drawing it again while
// nothing that shapes it changes.
void draw_frame_to_keep(CanvasState& s);
// Forgets the kept frame: something else is drawn into the back buffer.
void forget_kept_frame(CanvasState& s);
// Units of polygon offset that push a face back by one step of the bound buffer's depth.
float depth_step_units();
// The clear colour from the background (see GLcanvas::background()).
void apply_background(const CanvasState& s);
// GL_MULTISAMPLE as smooth_edges() wants it.
void apply_smooth_edges(const CanvasState& s);

// mesh.cpp
// The flat normals of the stored triangles, as setVertices() stores them.
void put_flat_normals(MeshState& m);

// shading.cpp
// After setVertices(): the program's normals forgotten; smooth normals where asked for.
void mesh_replaced(CanvasState& s);

// pictures.cpp
// Reads width x height pixels of `buffer` (GL_RGB or GL_RGBA `format`, one byte each),
// rows from the bottom up, into `pixels`.
void read_pixels(int width, int height, GLenum format, GLenum buffer, std::vector<unsigned char>& pixels);

// framebuffer.cpp
// How a picture is sampled: `samples` a pixel (0: one) at `scale` times the window's size.
struct PictureSampling {
    int samples;
    int scale;
};
// Draws the frame that refresh() presents into a framebuffer object with an alpha
// channel, sampled as asked (as far as the GL can), and reads it at the window's size as
// read_pixels() does. False, with nothing drawn, where the GL has no framebuffer objects
// or cannot make this one.
bool draw_into_framebuffer(const CanvasState& s, const PictureSampling& sampling, GLenum format,
                           std::vector<unsigned char>& pixels);

// view.cpp
// Loads OpenGL's model-view matrix from the view (with GL_MODELVIEW the current mode).
void load_view(const CanvasState& s);
// The identity view; show() adds its step to it again.
void reset_view(CanvasState& s);
// The view that open() leaves: the identity, with no first view of the viewer's yet.
void start_view(CanvasState& s);
// Records the viewer's first view (where the key 0 goes back to), once.
void note_home(CanvasState& s);

// viewer.cpp
// The key h's list of keys and mouse buttons, in the overlay pass while it is shown.
void draw_help(const CanvasState& s);

// text.cpp
// The size in pixels of the box that `text` covers, `size` pixels a line (lines split at '\n').
struct TextBox { int width; int height; };
TextBox measure_text(const std::string& text, float size);
// The width in pixels of one line of `text` at `size`, from the font's advances alone
// (nothing is rasterised or kept): for laying out many candidate lines.
int text_width(const std::string& text, float size);
// Draws `text` with its box's top-left corner at (x, y) in window pixels from the window's top-left,
// `size` pixels a line, in the colour that reads against the background (with a thin halo of the
// background's colour so it reads over the mesh too). Called during the overlay pass of a frame
// (see draw_overlays); in pictures drawn larger than the window it draws at that scale.
void draw_text(const CanvasState& s, float x, float y, const std::string& text, float size);
// The text's colour (r, g, b) on the frame's background, for lines drawn beside text.
std::array<float, 3> text_colour(const CanvasState& s);
// The overlay pass, the last step of every frame: the texts, labels and the viewer's own
// overlays over the mesh, in window pixels from the top-left (a projection of its own, no
// lighting, no depth test, blending); the OpenGL state is left as it was found. Draws
// nothing, and changes no pixel, while there is nothing to show.
void draw_overlays(const CanvasState& s);
// Records that what the overlay pass draws has changed (a frame kept for refresh() is
// then drawn again).
void overlay_changed(CanvasState& s);

// font.cpp
// The bytes of the TrueType font built into the library, from the first to one past the last.
extern "C" const unsigned char tavro_font_bytes[];
extern "C" const unsigned char tavro_font_bytes_end[];

// colour_bar.cpp
// The marks of a bar from `low` to `high`, from low to high: the two ends, and between
// them about 3 to 6 round values (multiples of 1, 2 or 5 times a power of ten), labelled
// as shortly as tells them apart: "0.2", "-1", "2e11", "1.5e-9" (exponent form from a
// largest magnitude of 1e5, and below 1e-3). Equal ends give one mark.
std::vector<Tick> colour_bar_ticks(double low, double high);
// Where the bar's parts go in a window of width x height pixels, in pixels from its top
// left: the strip at the right edge (a share of the height, centred), the marks and
// labels right of it, the title above (starting over the strip, or ending at the right
// margin when longer). What does not fit gives way: marks between the
// ends whose labels would crowd, the title where the height is short, the labels (and
// the title) where they would take more than half the width; below 36 x 60 pixels no bar.
// `label_widths` one per tick, each label and the title `text_height` pixels high.
ColourBarLayout lay_out_colour_bar(int width, int height, const std::vector<Tick>& ticks,
                                   const std::vector<int>& label_widths, int text_height, int title_width);
// The first column of the shown bar's part of the window (fit_view() fits the mesh left
// of it), or the window's width while no bar is drawn.
int colour_bar_left(const CanvasState& s);
// The bar over the frame, while one is shown; during the overlay pass.
void draw_colour_bar(const CanvasState& s);

}  // namespace tavro::detail
