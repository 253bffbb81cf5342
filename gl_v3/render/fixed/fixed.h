// The fixed-function renderer: OpenGL 1.1's pipeline, client-side arrays, one light with
// colour material; framebuffer objects for pictures where the GL has them.
#pragma once

#include "platform/platform.h"
#include "render/renderer.h"

#include <SDL_opengl.h>

#include <vector>

namespace tavro::detail {

class FixedFunctionRenderer final : public Renderer {
public:
    void window_made(const CanvasState& s) override;
    void load_view(const CanvasState& s) override;
    void apply_mode_switches(const CanvasState& s) override;
    void apply_light(const CanvasState& s) override;
    void apply_background(const CanvasState& s) override;
    void apply_point_size(const CanvasState& s) override;
    void apply_smooth_edges(const CanvasState& s) override;
    void draw_frame(const CanvasState& s, DrawMode mode, const OverlayList& overlays) override;
    float depth_at(const CanvasState& s, int x, int row) override;
    void read_frame(const CanvasState& s, PixelFormat format, std::vector<unsigned char>& pixels) override;
    int picture_scale(const CanvasState& s, int wanted) override;
    bool draw_picture(const CanvasState& s, const PictureSampling& sampling, PixelFormat format,
                      const OverlayList& overlays, std::vector<unsigned char>& pixels) override;

private:
    // Units of polygon offset that push the wireframe's faces behind their own edges,
    // measured for each new window.
    float wireframe_offset_units_ = 1;
};

// render/fixed/frame.cpp
// The frame as draw_frame() draws it, with the wireframe's faces pushed back by
// `wireframe_offset_units` (the bound buffer's depth steps: see depth_step_units()).
void draw_fixed_frame(const CanvasState& s, DrawMode mode, float wireframe_offset_units, const OverlayList& overlays);
// Units of polygon offset that push a face back by one step of the bound buffer's depth.
float depth_step_units();
// Reads width x height pixels of `buffer` (GL_RGB or GL_RGBA `format`, one byte each),
// rows from the bottom up, into `pixels`.
void read_pixels(int width, int height, GLenum format, GLenum buffer, std::vector<unsigned char>& pixels);
GLenum gl_format(PixelFormat f);

// An entry point that OpenGL 1.1 lacks, from the platform: `f` is null where the GL has none.
template <class Function>
void load_gl_function(Function& f, const char* name) {
    f = reinterpret_cast<Function>(platform::gl_function(name));
}

// render/fixed/overlay.cpp
// The overlay pass over the frame in the bound buffer (window pixels from the top-left);
// draws nothing, and changes no pixel, while the list is empty.
void draw_overlays(const CanvasState& s, const OverlayList& overlays);

}  // namespace tavro::detail
