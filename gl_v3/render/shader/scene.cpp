// The shader renderer's scene: the fixed-function scene's steps, each done by the
// program instead of the fixed pipeline's switches.

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/output.h"
#include "render/shader/shader.h"

namespace tavro::detail {

namespace {

enum Attribute : unsigned { position_attribute = 0, colour_attribute = 1, normal_attribute = 2 };

// GL_POINT_SPRITE and GL_VERTEX_PROGRAM_POINT_SIZE: gl_PointCoord across each point and
// its size from the program, in a compatibility context.
constexpr GLenum kPointSprite = 0x8861;
constexpr GLenum kProgramPointSize = 0x8642;
// Texture buffers (OpenGL 3.1): a buffer object read by a program as a texture.
constexpr GLenum kTextureBuffer = 0x8C2A;
constexpr GLenum kMaxTextureBufferSize = 0x8C2B;
constexpr GLenum kR32F = 0x822E;
constexpr GLenum kR32UI = 0x8236;
// The texture units where the program of edges reads a mesh's positions and indices;
// unit 0 stays the overlays'.
constexpr int kPositionsUnit = 1;
constexpr int kIndicesUnit = 2;

// The inverse transpose of the upper 3 x 3 of the column-major 4 x 4 `m`, column-major:
// the map of normals under the model-view matrix. The identity where it has no inverse.
void normal_matrix(const float (&m)[16], float (&n)[9]) {
    const double a = m[0], b = m[4], c = m[8], d = m[1], e = m[5], f = m[9], g = m[2], h = m[6], i = m[10];
    const double det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
    if (det == 0 || !std::isfinite(det)) {
        const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        std::memcpy(n, identity, sizeof n);
        return;
    }
    // The cofactors over the determinant: the inverse's transpose, row r column c at 3c + r.
    const double cof[9] = {e * i - f * h, -(d * i - f * g), d * h - e * g,   // row 0
                           -(b * i - c * h), a * i - c * g, -(a * h - b * g),  // row 1
                           b * f - c * e, -(a * f - c * d), a * e - b * d};    // row 2
    for (int r = 0; r < 3; ++r)
        for (int col = 0; col < 3; ++col) n[3 * col + r] = static_cast<float>(cof[3 * r + col] / det);
}

// Whether `object` (a shader or a program) says GL_TRUE for `status`; else its info log
// is added to `log`.
template <class GetStatus, class GetLog>
bool succeeded(GetStatus get_status, GetLog get_log, GLuint object, GLenum status, std::string& log) {
    GLint ok = GL_FALSE;
    get_status(object, status, &ok);
    if (ok == GL_TRUE) return true;
    char words[1024] = "";
    get_log(object, sizeof words, nullptr, words);
    log += words;
    return false;
}

GLuint compile(const ProgramApi& api, GLenum kind, const std::string& source, std::string& log) {
    const GLuint shader = api.create_shader(kind);
    const char* text = source.c_str();
    api.shader_source(shader, 1, &text, nullptr);
    api.compile_shader(shader);
    if (succeeded(api.shader_iv, api.shader_log, shader, GL_COMPILE_STATUS, log)) return shader;
    api.delete_shader(shader);
    return 0;
}

// The program of the compiled `stages`, their attributes at the places that begin_mesh()
// binds; 0 where it does not link.
GLuint linked(const ProgramApi& api, const GLuint (&stages)[2], std::string& log) {
    const GLuint program = api.create_program();
    for (GLuint stage : stages) api.attach_shader(program, stage);
    api.bind_attrib(program, position_attribute, "a_position");
    api.bind_attrib(program, colour_attribute, "a_colour");
    api.bind_attrib(program, normal_attribute, "a_normal");
    api.link_program(program);
    if (succeeded(api.program_iv, api.program_log, program, GL_LINK_STATUS, log)) return program;
    api.delete_program(program);
    return 0;
}

// The first line of a compiler's or linker's log, without its end and trailing spaces.
std::string first_line(const std::string& log) {
    std::string line = log.substr(0, log.find('\n'));
    line.erase(line.find_last_not_of(" \t\r") + 1);
    return line;
}

}  // namespace

void ProgramApi::load() {
    EntryPoints get;
    get(create_shader, "glCreateShader");
    get(shader_source, "glShaderSource");
    get(compile_shader, "glCompileShader");
    get(shader_iv, "glGetShaderiv");
    get(shader_log, "glGetShaderInfoLog");
    get(delete_shader, "glDeleteShader");
    get(create_program, "glCreateProgram");
    get(attach_shader, "glAttachShader");
    get(bind_attrib, "glBindAttribLocation");
    get(link_program, "glLinkProgram");
    get(program_iv, "glGetProgramiv");
    get(program_log, "glGetProgramInfoLog");
    get(delete_program, "glDeleteProgram");
    get(use_program, "glUseProgram");
    get(uniform_location, "glGetUniformLocation");
    get(uniform_1i, "glUniform1i");
    get(uniform_1f, "glUniform1f");
    get(uniform_3f, "glUniform3f");
    get(uniform_4f, "glUniform4f");
    get(uniform_matrix3, "glUniformMatrix3fv");
    get(uniform_matrix4, "glUniformMatrix4fv");
    get(attrib_pointer, "glVertexAttribPointer");
    get(enable_attrib, "glEnableVertexAttribArray");
    get(disable_attrib, "glDisableVertexAttribArray");
    get(attrib_4fv, "glVertexAttrib4fv");
    complete_ = get.all();
}

unsigned make_program(const ProgramApi& api, const ProgramSources& sources, std::string& log) {
    const GLuint vertex = compile(api, GL_VERTEX_SHADER, sources.vertex, log);
    const GLuint fragment = vertex ? compile(api, GL_FRAGMENT_SHADER, sources.fragment, log) : 0;
    const GLuint program = vertex && fragment ? linked(api, {vertex, fragment}, log) : 0;
    if (vertex) api.delete_shader(vertex);  // the program keeps them while it lives
    if (fragment) api.delete_shader(fragment);
    return program;
}

void ShaderScene::make_programs_once() {
    // Should the context not make them, the fixed-function drawing stands in (and a frame
    // says so): flat faces, kept unsplit for the program, are then lit as one plane
    // facing the viewer. Without the program of edges, faces and edges are drawn in two
    // passes.
    if (programs_tried_ || !api_.complete()) return;
    programs_tried_ = true;
    std::string log;
    program_ = make_program(api_, program_sources(ProgramKind::scene, Dialect::glsl_120), log);
    if (!program_) failure_ = first_line(log);
    if (!program_ || context_glsl_version() < 150) return;
    if (id_buffers_.complete()) ids_ = make_program(api_, program_sources(ProgramKind::ids, Dialect::glsl_150), log);
    if (!texture_buffers_.complete()) return;
    edges_ = make_program(api_, program_sources(ProgramKind::edges, Dialect::glsl_150), log);
    if (!edges_) return;
    api_.use_program(edges_);
    api_.uniform_1i(uniform(edges_, "u_positions"), kPositionsUnit);
    api_.uniform_1i(uniform(edges_, "u_indices"), kIndicesUnit);
    api_.use_program(0);
    glGenTextures(2, corner_textures_);
    glGetIntegerv(kMaxTextureBufferSize, &texture_buffer_limit_);
}

void ShaderScene::give_to_gl() {
    api_.load();
    texture_buffers_.load();
    id_buffers_.load();
    programs_tried_ = false;
    SceneStore::give_to_gl();
    if (!empty()) make_programs_once();
}

void ShaderScene::mesh_stored() { make_programs_once(); }

void ShaderScene::take_back() {
    for (unsigned* p : {&program_, &edges_, &ids_})
        if (*p) api_.delete_program(*p), *p = 0;
    if (corner_textures_[0]) glDeleteTextures(2, corner_textures_);
    corner_textures_[0] = corner_textures_[1] = 0;
    SceneStore::take_back();
}

int ShaderScene::uniform(unsigned program, const char* name) const { return api_.uniform_location(program, name); }

void ShaderScene::load_light(unsigned program, const CanvasState& s) const {
    api_.use_program(program);
    const bool at_eye = s.drawing.light == light_at_eye;
    const float k = std::sqrt(0.5f);
    if (at_eye)
        api_.uniform_3f(uniform(program, "u_light"), 0, 0, 1);
    else
        api_.uniform_3f(uniform(program, "u_light"), k, 0, k);
    api_.uniform_1f(uniform(program, "u_ambient"), s.drawing.ambient);
    api_.uniform_1f(uniform(program, "u_diffuse"), at_eye ? 1 - s.drawing.ambient : 1);
    api_.uniform_1f(uniform(program, "u_specular"), s.drawing.specular);
    api_.uniform_1f(uniform(program, "u_shininess"), s.drawing.shininess);
    api_.uniform_1i(uniform(program, "u_lighting"), 0);
    api_.uniform_1i(uniform(program, "u_round"), 0);
    api_.uniform_1f(uniform(program, "u_point_size"), 1);
    api_.uniform_1f(uniform(program, "u_point_reach"), 0);
}

// The program's matrices from the GL's: the model-view (the mesh placed), the projection,
// their product (which the program of edges takes) and the map of normals.
void ShaderScene::load_matrices(unsigned program) const {
    float modelview[16], projection[16], both[16], normal[9];
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) {
            float sum = 0;
            for (int k = 0; k < 4; ++k) sum += projection[4 * k + r] * modelview[4 * c + k];
            both[4 * c + r] = sum;
        }
    normal_matrix(modelview, normal);
    api_.uniform_matrix4(uniform(program, "u_modelview"), 1, GL_FALSE, modelview);
    api_.uniform_matrix4(uniform(program, "u_projection"), 1, GL_FALSE, projection);
    api_.uniform_matrix4(uniform(program, "u_modelview_projection"), 1, GL_FALSE, both);
    api_.uniform_matrix3(uniform(program, "u_normal_matrix"), 1, GL_FALSE, normal);
}

void ShaderScene::begin_scene(const CanvasState& s, const FramePass& pass) const {
    // OpenGL state contract: the scene's program (or, picking, the ids program) is in
    // use, with point sprites and the program's point size on, from here to end_scene(),
    // which puts all three back off; the program of edges is used for a mesh's draw alone
    // (faces_with_edges()).
    if (!ready()) return say_fallback(s);
    active_ = pass.ids && ids_ ? ids_ : program_;
    if (edges_ && !pass.ids) load_light(edges_, s);
    load_light(active_, s);
    glEnable(kPointSprite);
    glEnable(kProgramPointSize);
}

void ShaderScene::say_fallback(const CanvasState& s) const {
    static bool said = false;
    if (said || !failure_) return;
    said = true;
    const std::string why = failure_->empty() ? "" : " (" + *failure_ + ")";
    report(s, "the shader renderer's program did not compile%s: drawing with the fixed-function renderer\n",
           why.c_str());
}

void ShaderScene::end_scene() const {
    if (!ready()) return;
    glDisable(kProgramPointSize);
    glDisable(kPointSprite);
    api_.use_program(0);
}

void ShaderScene::begin_mesh(const SceneMesh& m, const Stored& st, bool colours, bool normals) const {
    if (!ready()) return SceneStore::begin_mesh(m, st, colours, normals);
    glPushMatrix();
    if (m.moved) glMultMatrixf(m.model);
    load_matrices(active_);
    api_.enable_attrib(position_attribute);
    api_.attrib_pointer(position_attribute, 3, GL_FLOAT, GL_FALSE, 0, st.array(gl(), positions_slot));
    colour_array(colours);
    if (colours) api_.attrib_pointer(colour_attribute, 4, GL_UNSIGNED_BYTE, GL_TRUE, 0, st.array(gl(), colours_slot));
    const float facing[4] = {0, 0, 1, 0};
    api_.attrib_4fv(normal_attribute, facing);
    if (normals) {
        api_.enable_attrib(normal_attribute);
        api_.attrib_pointer(normal_attribute, 3, GL_SHORT, GL_TRUE, 8, st.array(gl(), normals_slot));
    }
    // Which normal a lit face takes: the mesh's, or its own plane's.
    api_.uniform_1i(uniform(active_, "u_normals"), normals ? 1 : 0);
    // Picking: the mesh's number, as the ids program writes it (its bits kept whole).
    api_.uniform_1i(uniform(active_, "u_mesh"), static_cast<GLint>(m.id));
    api_.uniform_1i(uniform(active_, "u_lighting"), 0);
    api_.uniform_1i(uniform(active_, "u_round"), 0);
}

void ShaderScene::end_mesh(const Stored& st) const {
    if (!ready()) return SceneStore::end_mesh(st);
    if (st.in_gl) gl().bind(GL_ARRAY_BUFFER, 0), gl().bind(GL_ELEMENT_ARRAY_BUFFER, 0);
    api_.disable_attrib(normal_attribute);
    api_.disable_attrib(colour_attribute);
    api_.disable_attrib(position_attribute);
    glPopMatrix();
}

void ShaderScene::colour_array(bool on) const {
    if (!ready()) return SceneStore::colour_array(on);
    if (on)
        api_.enable_attrib(colour_attribute);
    else
        api_.disable_attrib(colour_attribute);
}

void ShaderScene::constant_colour(const float (&rgba)[4]) const {
    if (!ready()) return SceneStore::constant_colour(rgba);
    api_.attrib_4fv(colour_attribute, rgba);
}

void ShaderScene::lit(bool on) const {
    if (!ready()) return SceneStore::lit(on);
    api_.uniform_1i(uniform(active_, "u_lighting"), on ? 1 : 0);
}

void ShaderScene::round_points(bool on, float size, float reach) const {
    if (!ready()) return SceneStore::round_points(on, size, reach);
    api_.uniform_1f(uniform(active_, "u_point_reach"), reach);
    api_.uniform_1i(uniform(active_, "u_round"), on ? 1 : 0);
    api_.uniform_1f(uniform(active_, "u_point_size"), size);
}

void TextureBuffers::load() {
    load_gl_function(active_texture, "glActiveTexture");
    load_gl_function(tex_buffer, "glTexBuffer");
}

// Binds `buffer` (0: none) as the texture buffer of `unit`, its texels of `format`.
void ShaderScene::bind_texture_buffer(int unit, unsigned texture, GLenum format, unsigned buffer) const {
    texture_buffers_.active_texture(GL_TEXTURE0 + unit);
    glBindTexture(kTextureBuffer, buffer ? texture : 0);
    if (buffer) texture_buffers_.tex_buffer(kTextureBuffer, format, buffer);
}

// Whether the program of edges can read the mesh's arrays: it has them in buffer objects,
// each within what a texture buffer holds.
bool ShaderScene::edges_readable(const Stored& st) const {
    const double limit = texture_buffer_limit_;
    return edges_ && st.in_gl && 3.0 * st.vertices <= limit && (!st.indexed || double(st.elements) <= limit);
}

bool ShaderScene::faces_with_edges(const Stored& st, const FaceEdges& look) const {
    // OpenGL state contract: the program of edges reads the mesh's positions and indices
    // through texture units 1 and 2 for this draw alone; after it, both are unbound, unit
    // 0 is the active one again and the scene's program is back in use. Its attributes
    // are bound as begin_mesh() bound the scene program's (at the same places).
    if (!edges_readable(st)) return false;
    api_.use_program(edges_);
    load_matrices(edges_);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    api_.uniform_4f(uniform(edges_, "u_viewport"), float(viewport[0]), float(viewport[1]), float(viewport[2]),
                    float(viewport[3]));
    api_.uniform_1i(uniform(edges_, "u_indexed"), st.indexed ? 1 : 0);
    api_.uniform_1i(uniform(edges_, "u_lighting"), look.lights ? 1 : 0);
    api_.uniform_1i(uniform(edges_, "u_normals"), look.lights && st.normals ? 1 : 0);
    api_.uniform_1i(uniform(edges_, "u_plain_faces"), look.wireframe ? 1 : 0);
    api_.uniform_4f(uniform(edges_, "u_face_colour"), look.face[0], look.face[1], look.face[2], look.face[3]);
    api_.uniform_4f(uniform(edges_, "u_edge_colour"), look.edge[0], look.edge[1], look.edge[2], look.edge[3]);
    api_.uniform_1f(uniform(edges_, "u_edge_width"), look.width);
    bind_texture_buffer(kPositionsUnit, corner_textures_[0], kR32F, st.buffers[positions_slot]);
    bind_texture_buffer(kIndicesUnit, corner_textures_[1], kR32UI, st.indexed ? st.buffers[indices_slot] : 0);
    draw_elements(st, GL_TRIANGLES);
    bind_texture_buffer(kIndicesUnit, 0, kR32UI, 0);
    bind_texture_buffer(kPositionsUnit, 0, kR32F, 0);
    texture_buffers_.active_texture(GL_TEXTURE0);
    api_.use_program(active_);
    return true;
}

std::unique_ptr<Renderer> make_shader_renderer() {
    return std::make_unique<FixedFunctionRenderer>(std::make_unique<ShaderScene>(), "shader");
}

}  // namespace tavro::detail
