// The meshes of the scene on the fixed-function renderer: their arrays in buffer objects
// (client-side arrays where the GL has none), each drawn in its own mode, size and place.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>

#include "render/fixed/fixed.h"

namespace tavro::detail {

namespace {

template <class T>
const void* kept_data(const std::vector<T>& a) {
    return a.empty() ? nullptr : static_cast<const void*>(a.data());
}

// The faces drawn pushed back by the pass's depth steps, so that edges drawn over them
// at their own depth show.
void begin_pushed_faces(const FramePass& pass) {
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.0, pass.wireframe_offset_units);
}

// Pixels across that a ball of `radius` (in the units of the current model-view matrix's
// model) covers at a distance of 1 from the eye, in the bound viewport and projection; 0
// for no radius.
float reach_at_unit_distance(float radius) {
    if (radius <= 0) return 0;
    GLfloat modelview[16], projection[16];
    GLint viewport[4];
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    const float* a = modelview;
    const double det = a[0] * (double(a[5]) * a[10] - double(a[9]) * a[6]) -
                       a[4] * (double(a[1]) * a[10] - double(a[9]) * a[2]) +
                       a[8] * (double(a[1]) * a[6] - double(a[5]) * a[2]);
    const double eye_radius = radius * std::cbrt(std::abs(det));  // the model's scale, on average
    return static_cast<float>(2 * eye_radius * projection[5] * viewport[3] / 2);
}

// Whether the context draws point sprites (OpenGL 2.0, or ARB_point_sprite before it).
bool point_sprites_available() {
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    int major = 0;
    if (version && std::sscanf(version, "%d", &major) == 1 && major >= 2) return true;
    const auto* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    const std::string name = "GL_ARB_point_sprite";
    std::istringstream words(extensions ? extensions : "");
    for (std::string word; words >> word;)
        if (word == name) return true;
    return false;
}

// The disc that round points are cut to, kDiscTexels texels across: an alpha texture,
// opaque where a texel's centre lies within the circle inscribed in the square and clear
// elsewhere, sampled nearest (so that a point's pixels keep their colour's alpha, or get
// none). 0 where the context has no point sprites to carry it.
constexpr int kDiscTexels = 256;
GLuint make_disc_texture() {
    if (!point_sprites_available()) return 0;
    std::vector<GLubyte> alpha(static_cast<std::size_t>(kDiscTexels) * kDiscTexels);
    for (int y = 0; y < kDiscTexels; ++y)
        for (int x = 0; x < kDiscTexels; ++x) {
            const double dx = (x + 0.5) / kDiscTexels - 0.5, dy = (y + 0.5) / kDiscTexels - 0.5;
            alpha[static_cast<std::size_t>(y) * kDiscTexels + x] = dx * dx + dy * dy <= 0.25 ? 255 : 0;
        }
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA8, kDiscTexels, kDiscTexels, 0, GL_ALPHA, GL_UNSIGNED_BYTE, alpha.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return texture;
}

// A colour of bytes as the hooks take it.
void as_floats(const std::uint8_t* rgb, float (&rgba)[4]) {
    for (int c = 0; c < 3; ++c) rgba[c] = rgb[c] / 255.0f;
    rgba[3] = 1;
}

}  // namespace

const void* SceneStore::Stored::array(const Buffers& gl, Slot slot) const {
    const void* kept_array = slot == positions_slot ? kept_data(kept.positions)
                             : slot == normals_slot ? kept_data(kept.normals)
                             : slot == colours_slot ? kept_data(kept.colours)
                                                    : kept_data(kept.indices);
    if (!in_gl) return kept_array;
    gl.bind(slot == indices_slot ? GL_ELEMENT_ARRAY_BUFFER : GL_ARRAY_BUFFER, buffers[slot]);
    return nullptr;
}

std::size_t SceneStore::Stored::count(Slot slot) const {
    switch (slot) {
    case positions_slot:
        return 3 * vertices;
    case normals_slot:
        return normals ? 4 * vertices : 0;
    case colours_slot:
        return colours ? 4 * vertices : 0;
    case indices_slot:
        return indexed ? elements : 0;
    }
    return 0;
}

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
    next.indexed = !drawn.in_order;
    next.elements = next.indexed ? drawn.indices.size() : next.vertices;
    next.normals = !drawn.normals.empty();
    next.colours = !drawn.colours.empty();
    next.kept = std::move(drawn);
    forget(id);
    meshes_.emplace_back(id, std::move(next));
    upload(meshes_.back().second);
    mesh_stored();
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

// Array `slot` of a mesh the GL holds, read back from its buffer object (empty where it
// has none). OpenGL state contract: leaves the buffer's target unbound.
template <class T>
void SceneStore::read_back(const Stored& st, Slot slot, std::vector<T>& array) const {
    array.clear();
    if (!st.buffers[slot]) return;
    array.resize(st.count(slot));
    read_range(st, slot, 0, array.size(), array.data());
}

template <class T>
void SceneStore::read_range(const Stored& st, Slot slot, std::size_t first, std::size_t count, T* out) const {
    const GLenum target = slot == indices_slot ? GL_ELEMENT_ARRAY_BUFFER : GL_ARRAY_BUFFER;
    gl_.bind(target, st.buffers[slot]);
    gl_.read(target, static_cast<GLintptr>(first * sizeof(T)), static_cast<GLsizeiptr>(count * sizeof(T)), out);
    gl_.bind(target, 0);
}

// The two kinds of elements that are read in ranges: indices and positions.
template void SceneStore::read_range(const Stored&, Slot, std::size_t, std::size_t, std::uint32_t*) const;
template void SceneStore::read_range(const Stored&, Slot, std::size_t, std::size_t, float*) const;

// Array `slot` of mesh `id`: read back from the GL, or a copy of the kept one.
template <class T>
void SceneStore::read_array(mesh_id id, Slot slot, std::vector<T> DrawnMesh::*kept, std::vector<T>& array) const {
    const Stored* st = find(id);
    if (!st)
        array.clear();
    else if (st->in_gl)
        read_back(*st, slot, array);
    else
        array = st->kept.*kept;
}

void SceneStore::read_positions(mesh_id id, std::vector<float>& positions) const {
    read_array(id, positions_slot, &DrawnMesh::positions, positions);
}

void SceneStore::read_indices(mesh_id id, std::vector<std::uint32_t>& indices) const {
    read_array(id, indices_slot, &DrawnMesh::indices, indices);
}

void SceneStore::take_back() {
    for (auto& entry : meshes_) {
        Stored& st = entry.second;
        if (!st.in_gl) continue;
        DrawnMesh& k = st.kept;
        read_back(st, positions_slot, k.positions);
        read_back(st, normals_slot, k.normals);
        read_back(st, colours_slot, k.colours);
        read_back(st, indices_slot, k.indices);
        release(st);
    }
    gl_ = Buffers{};
    if (disc_texture_) glDeleteTextures(1, &disc_texture_);
    disc_texture_ = 0;
}

void SceneStore::give_to_gl() {
    load_gl_function(gl_.gen, "glGenBuffers");
    load_gl_function(gl_.bind, "glBindBuffer");
    load_gl_function(gl_.data, "glBufferData");
    load_gl_function(gl_.read, "glGetBufferSubData");
    load_gl_function(gl_.remove, "glDeleteBuffers");
    load_gl_function(point_parameter_, "glPointParameterfv");
    disc_texture_ = make_disc_texture();
    for (auto& entry : meshes_) upload(entry.second);
}

// The drawing of one mesh's primitives, its arrays bound.
void SceneStore::draw_elements(const Stored& st, GLenum primitive) const {
    if (st.elements == 0) return;
    if (st.indexed)
        glDrawElements(primitive, static_cast<GLsizei>(st.elements), GL_UNSIGNED_INT, st.array(gl_, indices_slot));
    else
        glDrawArrays(primitive, 0, static_cast<GLsizei>(st.elements));
}

// The edges of the filled triangles, unlit, at the faces' own depth.
void SceneStore::draw_edges(const Stored& st, float width) const {
    glDisable(GL_POLYGON_OFFSET_FILL);
    lit(false);
    glLineWidth(width);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    draw_elements(st, GL_TRIANGLES);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
}

void SceneStore::draw_with_edges(const Stored& st, const FramePass& pass, const FaceEdges& look) const {
    if (faces_with_edges(st, look)) return;
    if (look.wireframe) {
        colour_array(false);
        constant_colour(look.face);
    } else {
        lit(look.lights);
    }
    begin_pushed_faces(pass);
    draw_elements(st, GL_TRIANGLES);
    colour_array(look.wireframe && look.colours);
    if (look.wireframe && !look.colours) constant_colour(look.own);
    if (!look.wireframe) constant_colour(look.edge);
    draw_edges(st, look.width);
}

void SceneStore::draw_one(const CanvasState& s, const SceneMesh& m, const FramePass& pass) const {
    const Stored* found = find(m.id);
    if (!found || !m.visible) return;
    const Stored& st = *found;
    const bool colours = st.colours && !pass.depth_only;
    const bool lights = m.kind == MeshKind::triangles && m.style.lit && s.drawing.lighting && !pass.depth_only;
    begin_mesh(m, st, colours, lights && st.normals);
    float one[4];
    as_floats(m.colours.data(), one);
    if (!colours) constant_colour(one);
    const float scale = pass.size_scale;
    DrawMode mode = drawn_mode(s.scene, m);
    if (pass.depth_only && m.kind == MeshKind::triangles) mode = DRAW_TRIANGLES;  // edges lie on the faces
    switch (mode) {
    case DRAW_POINTS:
        round_points(true, m.style.point_size * scale, reach_at_unit_distance(m.style.point_radius));
        draw_elements(st, GL_POINTS);
        round_points(false, 1, 0);
        break;
    case DRAW_LINES:
        glLineWidth(m.style.line_width * scale);
        draw_elements(st, GL_LINES);
        break;
    case DRAW_WIREFRAME:
    case DRAW_SURFACE_EDGES: {
        // The wireframe's faces in the background's colour, as the canvas's wireframe
        // draws them.
        const float* bg = s.drawing.background;
        const float k = pass.premultiplied ? bg[3] : 1;
        const float* e = m.style.edge_rgb;
        const FaceEdges look = {mode == DRAW_WIREFRAME,
                                lights && mode == DRAW_SURFACE_EDGES,
                                colours,
                                {bg[0] * k, bg[1] * k, bg[2] * k, bg[3]},
                                {e[0], e[1], e[2], 1},
                                {one[0], one[1], one[2], one[3]},
                                m.style.line_width * scale};
        draw_with_edges(st, pass, look);
        break;
    }
    default:
        lit(lights);
        draw_elements(st, GL_TRIANGLES);
        lit(false);
        break;
    }
    end_mesh(st);
}

void SceneStore::begin_mesh(const SceneMesh& m, const Stored& st, bool colours, bool normals) const {
    glPushMatrix();
    if (m.moved) glMultMatrixf(m.model);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, st.array(gl_, positions_slot));
    if (colours) {
        glEnableClientState(GL_COLOR_ARRAY);
        glColorPointer(4, GL_UNSIGNED_BYTE, 0, st.array(gl_, colours_slot));
    }
    if (normals) {
        glEnableClientState(GL_NORMAL_ARRAY);
        glNormalPointer(GL_SHORT, 8, st.array(gl_, normals_slot));
    }
}

void SceneStore::end_mesh(const Stored& st) const {
    if (st.in_gl) gl_.bind(GL_ARRAY_BUFFER, 0), gl_.bind(GL_ELEMENT_ARRAY_BUFFER, 0);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glPopMatrix();
}

void SceneStore::colour_array(bool on) const {
    if (on)
        glEnableClientState(GL_COLOR_ARRAY);
    else
        glDisableClientState(GL_COLOR_ARRAY);
}

void SceneStore::constant_colour(const float (&rgba)[4]) const { glColor4fv(rgba); }

void SceneStore::lit(bool on) const {
    if (on)
        glEnable(GL_LIGHTING);
    else
        glDisable(GL_LIGHTING);
}

// Round points: the alpha test keeps the pixels whose centres lie within the point's disc,
// given in alpha by the disc texture that a point sprite carries across the point (as the
// shader renderer's program cuts its points), or else by smooth points' coverage (the
// pixels at least half covered). Sprites come first: a multisampled buffer (smooth edges)
// takes no notice of smooth points and draws them square. Points of a radius take the
// largest size, cut by OpenGL's distance attenuation to (largest / sqrt(c)) / distance.
void SceneStore::round_points(bool on, float size, float reach) const {
    GLfloat range[2] = {1, 1};
    glGetFloatv(GL_ALIASED_POINT_SIZE_RANGE, range);
    const float c = reach > 0 ? (range[1] / reach) * (range[1] / reach) : 0;
    const GLfloat attenuation[3] = {reach > 0 ? 0.0f : 1.0f, 0, c};
    if (point_parameter_) point_parameter_(GL_POINT_DISTANCE_ATTENUATION, attenuation);
    glPointSize(reach > 0 ? range[1] : size);
    cut_points_to_discs(on);
    if (on) {
        glEnable(GL_ALPHA_TEST);
        glAlphaFunc(GL_GREATER, 0.5f);
    } else {
        glDisable(GL_ALPHA_TEST);
    }
}

void SceneStore::cut_points_to_discs(bool on) const {
    // OpenGL state contract: while on, texture unit 0 (the active one) textures points
    // with the disc, through point sprites whose texture coordinates run across the
    // point, and modulates the colour's alpha by its alpha; off, the sprites, their
    // coordinates and 2D texturing are off again and no texture is bound.
    if (!disc_texture_) {
        if (on)
            glEnable(GL_POINT_SMOOTH);
        else
            glDisable(GL_POINT_SMOOTH);
        return;
    }
    const GLint replace = on ? GL_TRUE : GL_FALSE;
    if (on) {
        glEnable(GL_POINT_SPRITE);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glBindTexture(GL_TEXTURE_2D, disc_texture_);
        glEnable(GL_TEXTURE_2D);
    } else {
        glDisable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, 0);
        glDisable(GL_POINT_SPRITE);
    }
    glTexEnvi(GL_POINT_SPRITE, GL_COORD_REPLACE, replace);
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
    begin_scene(s, pass);
    for (const SceneMesh& m : s.scene.meshes)
        if (only == 0 || m.id == only) draw_one(s, m, pass);
    end_scene();
    glDisable(GL_NORMALIZE);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
    glDisable(GL_POLYGON_OFFSET_FILL);
    if (cull) glEnable(GL_CULL_FACE);
    if (lighting) glEnable(GL_LIGHTING);
    glPointSize(point_size);
    glLineWidth(line_width);
}

void FixedFunctionRenderer::store_mesh(mesh_id id, DrawnMesh drawn) { scene_->store(id, std::move(drawn)); }
void FixedFunctionRenderer::store_colours(mesh_id id, std::vector<std::uint8_t> colours) {
    scene_->store_colours(id, std::move(colours));
}
void FixedFunctionRenderer::forget_mesh(mesh_id id) { scene_->forget(id); }
void FixedFunctionRenderer::read_positions(mesh_id id, std::vector<float>& positions) {
    scene_->read_positions(id, positions);
}
void FixedFunctionRenderer::read_indices(mesh_id id, std::vector<std::uint32_t>& indices) {
    scene_->read_indices(id, indices);
}
void FixedFunctionRenderer::window_going() { scene_->take_back(); }

}  // namespace tavro::detail
