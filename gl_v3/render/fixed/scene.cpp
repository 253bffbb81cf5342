// The meshes of the scene on the fixed-function renderer: their arrays in buffer objects
// (client-side arrays where the GL has none), each drawn in its own mode, size and place.

#include <algorithm>

#include "render/fixed/fixed.h"

namespace tavro::detail {

namespace {

enum Slot { positions_slot, normals_slot, colours_slot, indices_slot };

const void* start_of(const std::vector<float>& a) { return a.empty() ? nullptr : a.data(); }

// Binds array `slot` (or none) and gives the pointer a draw call reads it through: an
// offset into the bound buffer, or the kept array.
const void* bind_array(const SceneStore::Buffers& gl, const SceneStore::Stored& st, Slot slot, const void* kept) {
    if (!st.in_gl) return kept;
    gl.bind(slot == indices_slot ? GL_ELEMENT_ARRAY_BUFFER : GL_ARRAY_BUFFER, st.buffers[slot]);
    return nullptr;
}

template <class T>
const void* kept_data(const std::vector<T>& a) {
    return a.empty() ? nullptr : static_cast<const void*>(a.data());
}

// The drawing of one mesh's primitives, its arrays bound.
void draw_elements(const SceneStore::Buffers& gl, const SceneStore::Stored& st, GLenum primitive) {
    if (st.elements == 0) return;
    if (st.indexed)
        glDrawElements(primitive, static_cast<GLsizei>(st.elements), GL_UNSIGNED_INT,
                       bind_array(gl, st, indices_slot, kept_data(st.kept.indices)));
    else
        glDrawArrays(primitive, 0, static_cast<GLsizei>(st.elements));
}

// Round points: smooth points give a disc's coverage in alpha, and the alpha test keeps
// the pixels at least half covered.
void begin_round_points(float size) {
    glPointSize(size);
    glEnable(GL_POINT_SMOOTH);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0.5f);
}

void end_round_points() {
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_POINT_SMOOTH);
}

// The faces drawn pushed back by the pass's depth steps, so that edges drawn over them
// at their own depth show.
void begin_pushed_faces(const FramePass& pass) {
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.0, pass.wireframe_offset_units);
}

// The edges of the filled triangles, at the faces' own depth.
void draw_edges(const SceneStore::Buffers& gl, const SceneStore::Stored& st, float width) {
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_LIGHTING);
    glLineWidth(width);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    draw_elements(gl, st, GL_TRIANGLES);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
}

void set_colour(const std::uint8_t* rgba) { glColor4ub(rgba[0], rgba[1], rgba[2], 255); }

}  // namespace

SceneStore::Stored* SceneStore::find(mesh_id id) {
    for (auto& [key, st] : meshes_)
        if (key == id) return &st;
    return nullptr;
}

const SceneStore::Stored* SceneStore::find(mesh_id id) const { return const_cast<SceneStore*>(this)->find(id); }

void SceneStore::upload(Stored& st) {
    // OpenGL state contract: binds the array and element buffers only while it fills
    // them, and leaves both unbound.
    if (!gl_.complete() || st.in_gl) return;
    const auto fill = [&](Slot slot, const void* data, std::size_t bytes) {
        if (bytes == 0) return;
        const GLenum target = slot == indices_slot ? GL_ELEMENT_ARRAY_BUFFER : GL_ARRAY_BUFFER;
        gl_.gen(1, &st.buffers[slot]);
        gl_.bind(target, st.buffers[slot]);
        gl_.data(target, static_cast<GLsizeiptr>(bytes), data, GL_STATIC_DRAW);
        gl_.bind(target, 0);
    };
    DrawnMesh& k = st.kept;
    fill(positions_slot, kept_data(k.positions), k.positions.size() * sizeof(float));
    fill(normals_slot, kept_data(k.normals), k.normals.size() * sizeof(std::int16_t));
    fill(colours_slot, kept_data(k.colours), k.colours.size());
    fill(indices_slot, kept_data(k.indices), k.indices.size() * sizeof(std::uint32_t));
    st.kept = DrawnMesh{};  // the GL holds them now: no second copy
    st.in_gl = true;
}

void SceneStore::release(Stored& st) {
    if (!st.in_gl) return;
    for (unsigned& b : st.buffers)
        if (b) gl_.remove(1, &b), b = 0;
    st.in_gl = false;
}

void SceneStore::store(mesh_id id, DrawnMesh drawn) {
    Stored next;
    next.vertices = drawn.vertices();
    next.indexed = !drawn.indices.empty();
    next.elements = next.indexed ? drawn.indices.size() : next.vertices;
    next.normals = !drawn.normals.empty();
    next.colours = !drawn.colours.empty();
    next.kept = std::move(drawn);
    forget(id);
    meshes_.emplace_back(id, std::move(next));
    upload(meshes_.back().second);
}

void SceneStore::store_colours(mesh_id id, std::vector<std::uint8_t> colours) {
    Stored* st = find(id);
    if (!st) return;
    if (st->in_gl) {
        // Only the colours change: the other arrays stay in the GL.
        if (st->buffers[colours_slot]) gl_.remove(1, &st->buffers[colours_slot]), st->buffers[colours_slot] = 0;
        st->colours = !colours.empty();
        if (st->colours) {
            gl_.gen(1, &st->buffers[colours_slot]);
            gl_.bind(GL_ARRAY_BUFFER, st->buffers[colours_slot]);
            gl_.data(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(colours.size()), colours.data(), GL_STATIC_DRAW);
            gl_.bind(GL_ARRAY_BUFFER, 0);
        }
        return;
    }
    st->colours = !colours.empty();
    st->kept.colours = std::move(colours);
}

void SceneStore::forget(mesh_id id) {
    const auto it = std::find_if(meshes_.begin(), meshes_.end(), [&](const auto& e) { return e.first == id; });
    if (it == meshes_.end()) return;
    release(it->second);
    meshes_.erase(it);
}

void SceneStore::read_positions(mesh_id id, std::vector<float>& positions) const {
    const Stored* st = find(id);
    positions.clear();
    if (!st) return;
    if (!st->in_gl) {
        positions = st->kept.positions;
        return;
    }
    positions.resize(3 * st->vertices);
    gl_.bind(GL_ARRAY_BUFFER, st->buffers[positions_slot]);
    gl_.read(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(positions.size() * sizeof(float)), positions.data());
    gl_.bind(GL_ARRAY_BUFFER, 0);
}

void SceneStore::take_back() {
    for (auto& entry : meshes_) {
        Stored& st = entry.second;
        if (!st.in_gl) continue;
        DrawnMesh& k = st.kept;
        const auto read = [&](Slot slot, auto& array, std::size_t count) {
            if (!st.buffers[slot]) return;
            array.resize(count);
            const GLenum target = slot == indices_slot ? GL_ELEMENT_ARRAY_BUFFER : GL_ARRAY_BUFFER;
            gl_.bind(target, st.buffers[slot]);
            gl_.read(target, 0, static_cast<GLsizeiptr>(count * sizeof(array[0])), array.data());
            gl_.bind(target, 0);
        };
        read(positions_slot, k.positions, 3 * st.vertices);
        read(normals_slot, k.normals, st.normals ? 4 * st.vertices : 0);
        read(colours_slot, k.colours, st.colours ? 4 * st.vertices : 0);
        read(indices_slot, k.indices, st.indexed ? st.elements : 0);
        release(st);
    }
    gl_ = Buffers{};
}

void SceneStore::give_to_gl() {
    load_gl_function(gl_.gen, "glGenBuffers");
    load_gl_function(gl_.bind, "glBindBuffer");
    load_gl_function(gl_.data, "glBufferData");
    load_gl_function(gl_.read, "glGetBufferSubData");
    load_gl_function(gl_.remove, "glDeleteBuffers");
    for (auto& entry : meshes_) upload(entry.second);
}

void SceneStore::draw_one(const CanvasState& s, const SceneMesh& m, const FramePass& pass) const {
    const Stored* found = find(m.id);
    if (!found || !m.visible) return;
    const Stored& st = *found;
    glPushMatrix();
    if (m.moved) glMultMatrixf(m.model);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, bind_array(gl_, st, positions_slot, start_of(st.kept.positions)));
    const bool colour_array = st.colours && !pass.depth_only;
    if (colour_array) {
        glEnableClientState(GL_COLOR_ARRAY);
        glColorPointer(4, GL_UNSIGNED_BYTE, 0, bind_array(gl_, st, colours_slot, kept_data(st.kept.colours)));
    } else {
        set_colour(m.colours.data());
    }
    const bool lit = st.normals && m.style.lit && s.drawing.lighting && !pass.depth_only;
    if (lit) {
        glEnableClientState(GL_NORMAL_ARRAY);
        glNormalPointer(GL_SHORT, 8, bind_array(gl_, st, normals_slot, kept_data(st.kept.normals)));
    }
    const float scale = pass.size_scale;
    DrawMode mode = drawn_mode(s.scene, m);
    if (pass.depth_only && m.kind == MeshKind::triangles) mode = DRAW_TRIANGLES;  // edges lie on the faces
    switch (mode) {
    case DRAW_POINTS:
        begin_round_points(m.style.point_size * scale);
        draw_elements(gl_, st, GL_POINTS);
        end_round_points();
        break;
    case DRAW_LINES:
        glLineWidth(m.style.line_width * scale);
        draw_elements(gl_, st, GL_LINES);
        break;
    case DRAW_WIREFRAME: {
        // The faces in the background's colour, as the canvas's wireframe draws them.
        if (colour_array) glDisableClientState(GL_COLOR_ARRAY);
        const float* bg = s.drawing.background;
        const float k = pass.premultiplied ? bg[3] : 1;
        glColor4f(bg[0] * k, bg[1] * k, bg[2] * k, bg[3]);
        begin_pushed_faces(pass);
        draw_elements(gl_, st, GL_TRIANGLES);
        if (colour_array)
            glEnableClientState(GL_COLOR_ARRAY);
        else
            set_colour(m.colours.data());
        draw_edges(gl_, st, m.style.line_width * scale);
        break;
    }
    case DRAW_SURFACE_EDGES: {
        if (lit) glEnable(GL_LIGHTING);
        begin_pushed_faces(pass);
        draw_elements(gl_, st, GL_TRIANGLES);
        if (colour_array) glDisableClientState(GL_COLOR_ARRAY);
        const std::uint8_t edge[4] = {static_cast<std::uint8_t>(m.style.edge_rgb[0] * 255 + 0.5f),
                                      static_cast<std::uint8_t>(m.style.edge_rgb[1] * 255 + 0.5f),
                                      static_cast<std::uint8_t>(m.style.edge_rgb[2] * 255 + 0.5f), 255};
        set_colour(edge);
        draw_edges(gl_, st, m.style.line_width * scale);
        break;
    }
    default:
        if (lit) glEnable(GL_LIGHTING);
        draw_elements(gl_, st, GL_TRIANGLES);
        glDisable(GL_LIGHTING);
        break;
    }
    if (st.in_gl) gl_.bind(GL_ARRAY_BUFFER, 0), gl_.bind(GL_ELEMENT_ARRAY_BUFFER, 0);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glPopMatrix();
}

void SceneStore::draw(const CanvasState& s, const FramePass& pass, mesh_id only) const {
    // OpenGL state contract: the meshes of the scene are drawn after the canvas's, with
    // face culling off, the two-sided light model (each face lit on the side it shows,
    // from one winding) and GL_NORMALIZE (a mesh's transform may scale its normals);
    // each mesh switches lighting, its point size or line width, round points and the
    // polygon offset for itself. After the last one every one of those is back as the
    // canvas's mesh has it: culling and lighting as its draw mode wants, its point size,
    // lines 1 pixel wide (scaled for a picture), one-sided light, GL_NORMALIZE off, no
    // buffer object bound.
    if (s.scene.meshes.empty()) return;
    GLfloat point_size = 1, line_width = 1;
    glGetFloatv(GL_POINT_SIZE, &point_size);
    glGetFloatv(GL_LINE_WIDTH, &line_width);
    const GLboolean cull = glIsEnabled(GL_CULL_FACE), lighting = glIsEnabled(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
    glEnable(GL_NORMALIZE);
    for (const SceneMesh& m : s.scene.meshes)
        if (only == 0 || m.id == only) draw_one(s, m, pass);
    glDisable(GL_NORMALIZE);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
    glDisable(GL_POLYGON_OFFSET_FILL);
    if (cull) glEnable(GL_CULL_FACE);
    if (lighting) glEnable(GL_LIGHTING);
    glPointSize(point_size);
    glLineWidth(line_width);
}

void FixedFunctionRenderer::store_mesh(mesh_id id, DrawnMesh drawn) { scene_.store(id, std::move(drawn)); }
void FixedFunctionRenderer::store_colours(mesh_id id, std::vector<std::uint8_t> colours) {
    scene_.store_colours(id, std::move(colours));
}
void FixedFunctionRenderer::forget_mesh(mesh_id id) { scene_.forget(id); }
void FixedFunctionRenderer::read_positions(mesh_id id, std::vector<float>& positions) {
    scene_.read_positions(id, positions);
}
void FixedFunctionRenderer::window_going() { scene_.take_back(); }

}  // namespace tavro::detail
