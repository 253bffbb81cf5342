// The scene: meshes beside the canvas's own, each with its own style and place. The
// core keeps what the drawing cannot give back (the colours, the style, the index list
// where the drawn vertices go in order) and hands the drawn arrays to the renderer,
// which keeps them in the GL; before the first window they wait here. Positions, and the
// index list of an indexed mesh, are read back from the renderer when they are needed.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "core/core.h"
#include "render/renderer.h"

namespace tavro {

namespace {

detail::SceneMesh* find(detail::CanvasState& s, mesh_id id) {
    for (detail::SceneMesh& m : s.scene.meshes)
        if (m.id == id) return &m;
    return nullptr;
}

std::uint8_t colour_byte(float v) {
    const float c = v >= 0 ? std::min(v, 1.0f) : 0.0f;  // NaN: 0
    return static_cast<std::uint8_t>(std::lround(c * 255));
}

// The program's colours as (r, g, b, 255) bytes: one per vertex, or one for the whole
// mesh; white for a count that is neither. Empty when `vertices` is given and the count
// fits neither (update_colours() refuses those).
std::vector<std::uint8_t> colour_bytes(const std::vector<float>& colours, std::size_t vertices) {
    const std::size_t count = colours.size() == 3 ? 1 : colours.size() == 3 * vertices ? vertices : 0;
    if (count == 0) return {255, 255, 255, 255};
    std::vector<std::uint8_t> out(4 * count);
    for (std::size_t v = 0; v < count; ++v) {
        for (int c = 0; c < 3; ++c) out[4 * v + c] = colour_byte(colours[3 * v + c]);
        out[4 * v + 3] = 255;
    }
    return out;
}

bool colour_count_fits(const std::vector<float>& colours, std::size_t vertices) {
    return colours.size() == 3 || colours.size() == 3 * vertices;
}

// The index list kept for `kind`: primitives with a vertex past the last dropped, and
// the indices left after the last whole one.
std::vector<std::uint32_t> kept_indices(std::vector<std::uint32_t> indices, detail::MeshKind kind, std::size_t vertices) {
    const std::size_t per = kind == detail::MeshKind::triangles ? 3 : kind == detail::MeshKind::lines ? 2 : 1;
    std::size_t out = 0;
    for (std::size_t i = 0; i + per <= indices.size(); i += per) {
        bool whole = true;
        for (std::size_t c = 0; c < per; ++c) whole = whole && indices[i + c] < vertices;
        if (!whole) continue;
        for (std::size_t c = 0; c < per; ++c) indices[out++] = indices[i + c];
    }
    indices.resize(out);
    indices.shrink_to_fit();
    return indices;
}

detail::MeshKind kind_of(DrawMode mode) {
    return mode == DRAW_POINTS ? detail::MeshKind::points
           : mode == DRAW_LINES ? detail::MeshKind::lines
                                : detail::MeshKind::triangles;
}

bool known_mode(DrawMode mode) { return mode >= DRAW_POINTS && mode <= DRAW_SURFACE_EDGES; }

// Hands the drawn arrays to the renderer, or keeps them until there is one. Once the
// renderer holds indexed arrays, their elements are the mesh's index list: the core's
// copy goes.
void store(detail::CanvasState& s, detail::SceneMesh& m, detail::DrawnMesh drawn) {
    ++s.scene.version;
    if (!s.renderer) {
        m.pending = std::move(drawn);
        return;
    }
    m.pending.reset();
    const bool indexed = !drawn.in_order;
    s.renderer->store_mesh(m.id, std::move(drawn));
    if (indexed) {
        std::vector<std::uint32_t>().swap(m.indices);
        m.indices_drawn = true;
    }
}

// The index list back in the core, for making the drawn arrays again.
void keep_indices(const detail::CanvasState& s, detail::SceneMesh& m) {
    if (!m.indices_drawn) return;
    detail::program_indices(s, m, m.indices);
    m.indices_drawn = false;
}

// The drawn arrays made again for the mesh's style from `positions` (the program's).
void build_again(detail::CanvasState& s, detail::SceneMesh& m, std::vector<float> positions) {
    keep_indices(s, m);
    store(s, m, detail::drawn_arrays(m, std::move(positions), s.scene.split_flat_faces));
}

// The drawn arrays made again for the mesh's style from its positions.
void rebuild(detail::CanvasState& s, detail::SceneMesh& m) {
    std::vector<float> positions;
    detail::program_positions(s, m, positions);
    build_again(s, m, std::move(positions));
}

float clamped(float v, float low, float high, float otherwise) {
    return v >= low ? std::min(v, high) : v < low ? low : otherwise;
}

mesh_style clamped_style(mesh_style st) {
    st.point_size = std::round(clamped(st.point_size, 1, 64, 4));
    st.line_width = clamped(st.line_width, 1, 16, 1);
    st.crease_degrees = clamped(st.crease_degrees, 0, 180, 60);
    st.point_radius = std::isfinite(st.point_radius) && st.point_radius > 0 ? st.point_radius : 0;
    for (float& c : st.edge_rgb) c = clamped(c, 0, 1, 0);
    return st;
}

// Whether a style change needs the drawn arrays made again.
bool reshapes(const detail::CanvasState& s, const detail::SceneMesh& m, const mesh_style& next) {
    const bool split = s.scene.split_flat_faces;
    const bool before = detail::needs_normals(m.kind, m.style, split), after = detail::needs_normals(m.kind, next, split);
    if (before != after) return true;
    return after && (m.style.smooth != next.smooth || (next.smooth && m.style.crease_degrees != next.crease_degrees));
}

// Finite, affine (a last row of 0, 0, 0 and w) and invertible.
bool finite_and_invertible(const float* m) {
    for (int i = 0; i < 16; ++i)
        if (!std::isfinite(m[i])) return false;
    // The determinant of the upper 3 x 3 and the last row (an affine map has 0, 0, 0, 1).
    const double a = m[0] * (double(m[5]) * m[10] - double(m[9]) * m[6]) -
                     m[4] * (double(m[1]) * m[10] - double(m[9]) * m[2]) +
                     m[8] * (double(m[1]) * m[6] - double(m[5]) * m[2]);
    return a != 0 && m[3] == 0 && m[7] == 0 && m[11] == 0 && m[15] != 0;
}

}  // namespace

namespace detail {

void program_positions(const CanvasState& s, const SceneMesh& m, std::vector<float>& positions) {
    std::vector<float> drawn;
    if (m.pending)
        drawn = m.pending->positions;
    else if (s.renderer)
        s.renderer->read_positions(m.id, drawn);
    if (!m.split_flat && m.split_origins.empty() && drawn.size() == 3 * m.vertex_count) {
        positions = std::move(drawn);
        return;
    }
    positions.assign(3 * m.vertex_count, 0.0f);
    const std::size_t count = drawn.size() / 3;
    for (std::size_t k = 0; k < count; ++k) std::copy_n(&drawn[3 * k], 3, &positions[3 * std::size_t(program_vertex(m, k))]);
}

void program_indices(const CanvasState& s, const SceneMesh& m, std::vector<std::uint32_t>& indices) {
    if (!m.indices_drawn) {
        indices = m.indices;
        return;
    }
    indices.clear();
    s.renderer->read_indices(m.id, indices);  // indices_drawn: a renderer holds them
    if (m.split_origins.empty()) return;  // drawn vertex k is the program's k
    for (std::uint32_t& i : indices) i = program_vertex(m, i);
}

void hand_scene_to_renderer(CanvasState& s) {
    // Meshes of triangles made before the first window for another renderer's wish are
    // made again for this one.
    const bool split = s.renderer->splits_flat_faces();
    const bool remake = split != s.scene.split_flat_faces;
    s.scene.split_flat_faces = split;
    for (SceneMesh& m : s.scene.meshes) {
        if (remake && m.kind == MeshKind::triangles) {
            rebuild(s, m);
        } else if (m.pending) {
            store(s, m, std::move(*m.pending));
        }
    }
}

void set_scene_smooth(CanvasState& s, bool smooth) {
    for (SceneMesh& m : s.scene.meshes)
        if (m.kind == MeshKind::triangles && m.style.smooth != smooth) {
            mesh_style next = m.style;
            next.smooth = smooth;
            const bool again = reshapes(s, m, next);
            m.style = next;
            if (again)
                rebuild(s, m);
            else
                ++s.scene.version;
        }
}

void set_scene_wireframe(CanvasState& s, bool on) {
    s.scene.wireframe = on;
    ++s.scene.version;
}

void grow_scene_points(CanvasState& s, int pixels) {
    for (SceneMesh& m : s.scene.meshes)
        if (m.kind == MeshKind::points) m.style.point_size = std::clamp(m.style.point_size + pixels, 1.0f, 64.0f);
    ++s.scene.version;
}

}  // namespace detail

mesh_id GLcanvas::add_mesh(std::vector<float> positions, std::vector<std::uint32_t> indices, DrawMode mode,
                           std::vector<float> colours, std::vector<float> normals) {
    mesh_style style;
    style.mode = mode;
    return add_mesh(std::move(positions), std::move(indices), style, std::move(colours), std::move(normals));
}

mesh_id GLcanvas::add_mesh(std::vector<float> positions, std::vector<std::uint32_t> indices, const mesh_style& style,
                           std::vector<float> colours, std::vector<float> normals) {
    detail::CanvasState& s = *state;
    const DrawMode mode = style.mode;
    if (!known_mode(mode)) return 0;
    detail::SceneMesh m;
    m.id = ++s.scene.last_id;
    m.kind = kind_of(mode);
    m.vertex_count = positions.size() / 3;
    positions.resize(3 * m.vertex_count);
    m.indices = kept_indices(std::move(indices), m.kind, m.vertex_count);
    m.colours = colour_bytes(colours, m.vertex_count);
    if (normals.size() == 3 * m.vertex_count) m.given_normals = std::move(normals);
    m.style = clamped_style(style);
    detail::DrawnMesh drawn = detail::drawn_arrays(m, std::move(positions), s.scene.split_flat_faces);
    s.scene.meshes.push_back(std::move(m));
    store(s, s.scene.meshes.back(), std::move(drawn));
    return s.scene.meshes.back().id;
}

bool GLcanvas::update_positions(mesh_id id, std::vector<float> positions) {
    detail::CanvasState& s = *state;
    detail::SceneMesh* m = find(s, id);
    if (!m || positions.size() != 3 * m->vertex_count) return false;
    build_again(s, *m, std::move(positions));
    return true;
}

bool GLcanvas::update_colours(mesh_id id, std::vector<float> colours) {
    detail::CanvasState& s = *state;
    detail::SceneMesh* m = find(s, id);
    if (!m || !colour_count_fits(colours, m->vertex_count)) return false;
    m->colours = colour_bytes(colours, m->vertex_count);
    std::vector<std::uint8_t> drawn = detail::drawn_colour_array(*m);
    ++s.scene.version;
    if (m->pending)
        m->pending->colours = std::move(drawn);
    else if (s.renderer)
        s.renderer->store_colours(id, std::move(drawn));
    return true;
}

bool GLcanvas::remove_mesh(mesh_id id) {
    detail::CanvasState& s = *state;
    auto& meshes = s.scene.meshes;
    const auto it = std::find_if(meshes.begin(), meshes.end(), [&](const detail::SceneMesh& m) { return m.id == id; });
    if (it == meshes.end()) return false;
    if (!it->pending && s.renderer) s.renderer->forget_mesh(id);
    meshes.erase(it);
    ++s.scene.version;
    return true;
}

bool GLcanvas::mesh_visible(mesh_id id, bool shown) {
    detail::SceneMesh* m = find(*state, id);
    if (!m) return false;
    m->visible = shown;
    ++state->scene.version;
    return true;
}

bool GLcanvas::mesh_visible(mesh_id id) const {
    const detail::SceneMesh* m = find(*state, id);
    return m && m->visible;
}

bool GLcanvas::mesh_transform(mesh_id id, const float model[16]) {
    detail::SceneMesh* m = find(*state, id);
    if (!m || !model || !finite_and_invertible(model)) return false;
    std::copy(model, model + 16, m->model);
    static const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    m->moved = !std::equal(model, model + 16, identity);
    ++state->scene.version;
    return true;
}

bool GLcanvas::set_mesh_style(mesh_id id, const mesh_style& style) {
    detail::CanvasState& s = *state;
    detail::SceneMesh* m = find(s, id);
    if (!m || !known_mode(style.mode) || kind_of(style.mode) != m->kind) return false;
    const mesh_style next = clamped_style(style);
    const bool again = reshapes(s, *m, next);
    m->style = next;
    if (again)
        rebuild(s, *m);
    else
        ++s.scene.version;
    return true;
}

mesh_style GLcanvas::get_mesh_style(mesh_id id) const {
    const detail::SceneMesh* m = find(*state, id);
    return m ? m->style : mesh_style{};
}

std::vector<mesh_id> GLcanvas::meshes() const {
    std::vector<mesh_id> ids;
    for (const detail::SceneMesh& m : state->scene.meshes) ids.push_back(m.id);
    return ids;
}

}  // namespace tavro
