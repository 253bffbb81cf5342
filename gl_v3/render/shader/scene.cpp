// The shader renderer's scene: the fixed-function scene's steps, each done by the
// program instead of the fixed pipeline's switches.

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "render/shader/shader.h"

namespace tavro::detail {

namespace {

enum Attribute : unsigned { position_attribute = 0, colour_attribute = 1, normal_attribute = 2 };

// GL_POINT_SPRITE and GL_VERTEX_PROGRAM_POINT_SIZE: gl_PointCoord across each point and
// its size from the program, in a compatibility context.
constexpr GLenum kPointSprite = 0x8861;
constexpr GLenum kProgramPointSize = 0x8642;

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

bool compiled(const ProgramApi& api, GLuint shader, std::string& log) {
    GLint ok = GL_FALSE;
    api.shader_iv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE) return true;
    char words[1024] = "";
    api.shader_log(shader, sizeof words, nullptr, words);
    log += words;
    return false;
}

GLuint compile(const ProgramApi& api, GLenum kind, const std::string& source, std::string& log) {
    const GLuint shader = api.create_shader(kind);
    const char* text = source.c_str();
    api.shader_source(shader, 1, &text, nullptr);
    api.compile_shader(shader);
    if (compiled(api, shader, log)) return shader;
    api.delete_shader(shader);
    return 0;
}

}  // namespace

void ProgramApi::load() {
    load_gl_function(create_shader, "glCreateShader");
    load_gl_function(shader_source, "glShaderSource");
    load_gl_function(compile_shader, "glCompileShader");
    load_gl_function(shader_iv, "glGetShaderiv");
    load_gl_function(shader_log, "glGetShaderInfoLog");
    load_gl_function(delete_shader, "glDeleteShader");
    load_gl_function(create_program, "glCreateProgram");
    load_gl_function(attach_shader, "glAttachShader");
    load_gl_function(bind_attrib, "glBindAttribLocation");
    load_gl_function(link_program, "glLinkProgram");
    load_gl_function(program_iv, "glGetProgramiv");
    load_gl_function(program_log, "glGetProgramInfoLog");
    load_gl_function(delete_program, "glDeleteProgram");
    load_gl_function(use_program, "glUseProgram");
    load_gl_function(uniform_location, "glGetUniformLocation");
    load_gl_function(uniform_1i, "glUniform1i");
    load_gl_function(uniform_1f, "glUniform1f");
    load_gl_function(uniform_3f, "glUniform3f");
    load_gl_function(uniform_matrix3, "glUniformMatrix3fv");
    load_gl_function(uniform_matrix4, "glUniformMatrix4fv");
    load_gl_function(attrib_pointer, "glVertexAttribPointer");
    load_gl_function(enable_attrib, "glEnableVertexAttribArray");
    load_gl_function(disable_attrib, "glDisableVertexAttribArray");
    load_gl_function(attrib_4fv, "glVertexAttrib4fv");
}

bool ProgramApi::complete() const {
    const void* all[] = {reinterpret_cast<const void*>(create_shader), reinterpret_cast<const void*>(shader_source),
                         reinterpret_cast<const void*>(compile_shader), reinterpret_cast<const void*>(shader_iv),
                         reinterpret_cast<const void*>(shader_log), reinterpret_cast<const void*>(delete_shader),
                         reinterpret_cast<const void*>(create_program), reinterpret_cast<const void*>(attach_shader),
                         reinterpret_cast<const void*>(bind_attrib), reinterpret_cast<const void*>(link_program),
                         reinterpret_cast<const void*>(program_iv), reinterpret_cast<const void*>(program_log),
                         reinterpret_cast<const void*>(delete_program), reinterpret_cast<const void*>(use_program),
                         reinterpret_cast<const void*>(uniform_location), reinterpret_cast<const void*>(uniform_1i),
                         reinterpret_cast<const void*>(uniform_1f), reinterpret_cast<const void*>(uniform_3f),
                         reinterpret_cast<const void*>(uniform_matrix3), reinterpret_cast<const void*>(uniform_matrix4),
                         reinterpret_cast<const void*>(attrib_pointer), reinterpret_cast<const void*>(enable_attrib),
                         reinterpret_cast<const void*>(disable_attrib), reinterpret_cast<const void*>(attrib_4fv)};
    for (const void* f : all)
        if (!f) return false;
    return true;
}

unsigned make_program(const ProgramApi& api, Dialect dialect, std::string& log) {
    const GLuint vertex = compile(api, GL_VERTEX_SHADER, vertex_source(dialect), log);
    const GLuint fragment = vertex ? compile(api, GL_FRAGMENT_SHADER, fragment_source(dialect), log) : 0;
    GLuint program = 0;
    if (vertex && fragment) {
        program = api.create_program();
        api.attach_shader(program, vertex);
        api.attach_shader(program, fragment);
        api.bind_attrib(program, position_attribute, "a_position");
        api.bind_attrib(program, colour_attribute, "a_colour");
        api.bind_attrib(program, normal_attribute, "a_normal");
        api.link_program(program);
        GLint ok = GL_FALSE;
        api.program_iv(program, GL_LINK_STATUS, &ok);
        if (ok != GL_TRUE) {
            char words[1024] = "";
            api.program_log(program, sizeof words, nullptr, words);
            log += words;
            api.delete_program(program);
            program = 0;
        }
    }
    if (vertex) api.delete_shader(vertex);  // the program keeps them while it lives
    if (fragment) api.delete_shader(fragment);
    return program;
}

void ShaderScene::make_program_once() {
    // Should the context not make it, the fixed-function drawing stands in: flat faces,
    // kept unsplit for the program, are then lit as one plane facing the viewer.
    if (program_ || program_failed_ || !api_.complete()) return;
    std::string log;
    program_ = make_program(api_, Dialect::glsl_120, log);
    program_failed_ = program_ == 0;
}

void ShaderScene::give_to_gl() {
    api_.load();
    program_failed_ = false;
    SceneStore::give_to_gl();
    if (!empty()) make_program_once();
}

void ShaderScene::mesh_stored() { make_program_once(); }

void ShaderScene::take_back() {
    if (program_) api_.delete_program(program_);
    program_ = 0;
    SceneStore::take_back();
}

int ShaderScene::uniform(const char* name) const { return api_.uniform_location(program_, name); }

void ShaderScene::begin_scene(const CanvasState& s) const {
    // OpenGL state contract: the program is in use, with point sprites and the program's
    // point size on, from here to end_scene(), which puts all three back off.
    if (!ready()) return;
    api_.use_program(program_);
    glEnable(kPointSprite);
    glEnable(kProgramPointSize);
    const bool at_eye = s.drawing.light == light_at_eye;
    const float k = std::sqrt(0.5f);
    if (at_eye)
        api_.uniform_3f(uniform("u_light"), 0, 0, 1);
    else
        api_.uniform_3f(uniform("u_light"), k, 0, k);
    api_.uniform_1f(uniform("u_ambient"), s.drawing.ambient);
    api_.uniform_1f(uniform("u_diffuse"), at_eye ? 1 - s.drawing.ambient : 1);
    api_.uniform_1i(uniform("u_lighting"), 0);
    api_.uniform_1i(uniform("u_round"), 0);
    api_.uniform_1f(uniform("u_point_size"), 1);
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
    float modelview[16], projection[16], normal[9];
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    normal_matrix(modelview, normal);
    api_.uniform_matrix4(uniform("u_modelview"), 1, GL_FALSE, modelview);
    api_.uniform_matrix4(uniform("u_projection"), 1, GL_FALSE, projection);
    api_.uniform_matrix3(uniform("u_normal_matrix"), 1, GL_FALSE, normal);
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
    api_.uniform_1i(uniform("u_normals"), normals ? 1 : 0);
    api_.uniform_1i(uniform("u_lighting"), 0);
    api_.uniform_1i(uniform("u_round"), 0);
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
    api_.uniform_1i(uniform("u_lighting"), on ? 1 : 0);
}

void ShaderScene::round_points(bool on, float size) const {
    if (!ready()) return SceneStore::round_points(on, size);
    api_.uniform_1i(uniform("u_round"), on ? 1 : 0);
    api_.uniform_1f(uniform("u_point_size"), size);
}

std::unique_ptr<Renderer> make_shader_renderer() {
    return std::make_unique<FixedFunctionRenderer>(std::make_unique<ShaderScene>(), "shader");
}

}  // namespace tavro::detail
