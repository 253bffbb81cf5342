// What the core's files call in one another. Each group names the file that defines it.
// The core calls the platform (platform/platform.h), the renderer (render/renderer.h)
// and the overlays (overlay/overlay.h), and reads the mesh's layout (mesh/layout.h);
// none of them calls back into it. The viewer (viewer/) calls the core.
#pragma once

#include "base/state.h"

#include <string>
#include <vector>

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

// core/scene.cpp
// The positions of the program's vertices of a mesh of the scene, (x, y, z) each, from
// the drawn arrays (read back from the renderer): vertices that no triangle uses in a
// split flat mesh are 0.
void program_positions(const CanvasState& s, const SceneMesh& m, std::vector<float>& positions);
// The index list of a mesh of the scene in the program's vertex numbers (see
// SceneMesh::indices): a copy of the kept one, or the drawn elements read back from the
// renderer, each mapped to its program vertex.
void program_indices(const CanvasState& s, const SceneMesh& m, std::vector<std::uint32_t>& indices);
// The drawn arrays that wait for a renderer, handed to the new one.
void hand_scene_to_renderer(CanvasState& s);
// The viewer's keys for every mesh of the scene: smooth or flat shading for the meshes
// of triangles (s), the wireframe for them (w), points one pixel larger or smaller (+ -).
void set_scene_smooth(CanvasState& s, bool smooth);
void set_scene_wireframe(CanvasState& s, bool on);
void grow_scene_points(CanvasState& s, int pixels);

// core/scene_build.cpp
// The drawn arrays of `m` for its style, made from the program's positions and its
// kept index list (not `indices_drawn`), lit flat faces split where `split_flat` (the
// renderer's wish); sets how drawn vertices map to the program's (split_flat,
// split_origins).
DrawnMesh drawn_arrays(SceneMesh& m, std::vector<float> positions, bool split_flat);
// The colours of the drawn vertices as the mesh maps them (none for one colour).
std::vector<std::uint8_t> drawn_colour_array(const SceneMesh& m);
// The program's vertex of drawn vertex k.
std::uint32_t program_vertex(const SceneMesh& m, std::size_t drawn);
// Whether a mesh of `kind` in `style` is drawn with normals (lit filled faces: smooth
// ones, and flat ones where they are split).
bool needs_normals(MeshKind kind, const mesh_style& style, bool split_flat);

}  // namespace tavro::detail
