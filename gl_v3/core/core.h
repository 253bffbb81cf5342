// What the core's files call in one another. Each group names the file that defines it.
// The core calls the platform (platform/platform.h), the renderer (render/renderer.h)
// and the overlays (overlay/overlay.h), and reads the mesh's layout (mesh/layout.h);
// none of them calls back into it. The viewer (viewer/) calls the core.
#pragma once

#include "base/state.h"

#include <string>

namespace tavro::detail {

// core/window.cpp
// The window made again at a new size, keeping the view; draws it.
void resize(GLcanvas& canvas, CanvasState& s, int width, int height);

// core/frame.cpp
// The switches passed on to the renderer while a window is open: the view, culling and
// lighting for the draw mode and the lighting switch.
void load_view(const CanvasState& s);
void apply_mode_switches(const CanvasState& s);
// The draw mode of the mesh (the viewer's key w switches the triangle modes).
void set_draw_mode(CanvasState& s, DrawMode mode);
// Draws the frame that refresh() presents into the back buffer (with the mesh drawn as
// `mode`: the mesh's own mode, but for picking).
void draw_frame(CanvasState& s, DrawMode mode);
// The same, kept there: the next refresh() presents it without drawing it again while
// nothing that shapes it changes; does nothing when the back buffer holds it already.
void draw_frame_to_keep(CanvasState& s);
// Forgets the kept frame: something else is drawn into the back buffer.
void forget_kept_frame(CanvasState& s);

// core/mesh.cpp
// The flat normals of the stored triangles, as setVertices() stores them.
void put_flat_normals(MeshState& m);

// core/shading.cpp
// After setVertices(): the program's normals forgotten; smooth normals where asked for.
void mesh_replaced(CanvasState& s);

// core/view.cpp
// The identity view; show() adds its step to it again.
void reset_view(CanvasState& s);
// The view that open() leaves: the identity, a new start for the viewer's first view.
void start_view(CanvasState& s);

// core/fit.cpp
// The view turned as it is, scaled and moved so that the mesh fills the window (left of
// a shown colour bar).
void fit(CanvasState& s);

}  // namespace tavro::detail
