// The shader renderer's scene: the meshes of the scene drawn by GLSL programs from the
// same buffer objects as the fixed-function renderer's, never split (a flat face's normal
// comes from the screen derivatives of its position), lit per pixel.
#pragma once

#include "render/fixed/fixed.h"

#include <optional>
#include <string>

namespace tavro::detail {

// The GL's entry points for programs, all of them or none.
struct ProgramApi {
    PFNGLCREATESHADERPROC create_shader = nullptr;
    PFNGLSHADERSOURCEPROC shader_source = nullptr;
    PFNGLCOMPILESHADERPROC compile_shader = nullptr;
    PFNGLGETSHADERIVPROC shader_iv = nullptr;
    PFNGLGETSHADERINFOLOGPROC shader_log = nullptr;
    PFNGLDELETESHADERPROC delete_shader = nullptr;
    PFNGLCREATEPROGRAMPROC create_program = nullptr;
    PFNGLATTACHSHADERPROC attach_shader = nullptr;
    PFNGLBINDATTRIBLOCATIONPROC bind_attrib = nullptr;
    PFNGLLINKPROGRAMPROC link_program = nullptr;
    PFNGLGETPROGRAMIVPROC program_iv = nullptr;
    PFNGLGETPROGRAMINFOLOGPROC program_log = nullptr;
    PFNGLDELETEPROGRAMPROC delete_program = nullptr;
    PFNGLUSEPROGRAMPROC use_program = nullptr;
    PFNGLGETUNIFORMLOCATIONPROC uniform_location = nullptr;
    PFNGLUNIFORM1IPROC uniform_1i = nullptr;
    PFNGLUNIFORM1FPROC uniform_1f = nullptr;
    PFNGLUNIFORM3FPROC uniform_3f = nullptr;
    PFNGLUNIFORM4FPROC uniform_4f = nullptr;
    PFNGLUNIFORMMATRIX3FVPROC uniform_matrix3 = nullptr;
    PFNGLUNIFORMMATRIX4FVPROC uniform_matrix4 = nullptr;
    PFNGLVERTEXATTRIBPOINTERPROC attrib_pointer = nullptr;
    PFNGLENABLEVERTEXATTRIBARRAYPROC enable_attrib = nullptr;
    PFNGLDISABLEVERTEXATTRIBARRAYPROC disable_attrib = nullptr;
    PFNGLVERTEXATTRIB4FVPROC attrib_4fv = nullptr;
    void load();
    bool complete() const { return complete_; }

private:
    bool complete_ = false;
};

// The entry points the program of edges reads a mesh's arrays through (OpenGL 3.1).
struct TextureBuffers {
    PFNGLACTIVETEXTUREPROC active_texture = nullptr;
    void(APIENTRYP tex_buffer)(GLenum target, GLenum format, GLuint buffer) = nullptr;
    void load();
    bool complete() const { return active_texture && tex_buffer; }
};

// The entry points of framebuffers with whole-number colours (OpenGL 3.0), where picking
// draws what each pixel shows.
struct IdBufferApi {
    PFNGLGENFRAMEBUFFERSEXTPROC gen_framebuffers = nullptr;
    PFNGLBINDFRAMEBUFFEREXTPROC bind_framebuffer = nullptr;
    PFNGLDELETEFRAMEBUFFERSEXTPROC delete_framebuffers = nullptr;
    PFNGLCHECKFRAMEBUFFERSTATUSEXTPROC check_status = nullptr;
    PFNGLGENRENDERBUFFERSEXTPROC gen_renderbuffers = nullptr;
    PFNGLBINDRENDERBUFFEREXTPROC bind_renderbuffer = nullptr;
    PFNGLRENDERBUFFERSTORAGEEXTPROC storage = nullptr;
    PFNGLDELETERENDERBUFFERSEXTPROC delete_renderbuffers = nullptr;
    PFNGLFRAMEBUFFERRENDERBUFFEREXTPROC attach = nullptr;
    void(APIENTRYP clear_uint)(GLenum buffer, GLint draw_buffer, const GLuint* value) = nullptr;
    void load();
    bool complete() const { return complete_; }

private:
    bool complete_ = false;
};

// The GLSL dialect a program is compiled in: its version line and the words that differ
// between GLSL 1.20, GLSL ES 3.00 and GLSL 1.50.
enum class Dialect { glsl_120, glsl_es_300, glsl_150 };
// The programs: the scene's (any dialect); the one that draws triangles with their edges
// in one pass (each pixel finds its triangle's corners on the screen by the triangle's
// number); the one that draws each pixel's mesh and primitive for picking. The last two
// are always GLSL 1.50, for the primitive's number.
enum class ProgramKind { scene, edges, ids };
struct ProgramSources {
    std::string vertex, fragment;
};
ProgramSources program_sources(ProgramKind kind, Dialect dialect);
// The GLSL version of the current context as 100 x major + minor (120, 150, 450...); 0
// where it has none, or only GLSL ES.
int context_glsl_version();

class ShaderScene final : public SceneStore {
public:
    void take_back() override;
    void give_to_gl() override;
    bool splits_flat_faces() const override { return false; }
    // Whether the programs were made for the current context.
    bool ready() const { return program_ != 0; }

protected:
    void mesh_stored() override;
    void begin_scene(const CanvasState& s, const FramePass& pass) const override;
    void end_scene() const override;
    void begin_mesh(const SceneMesh& m, const Stored& st, bool colours, bool normals) const override;
    void end_mesh(const Stored& st) const override;
    void colour_array(bool on) const override;
    void constant_colour(const float (&rgba)[4]) const override;
    void lit(bool on) const override;
    void round_points(bool on, float size, float reach) const override;

    bool faces_with_edges(const Stored& st, const FaceEdges& look) const override;
    bool hit_by_ids(const CanvasState& s, const FramePass& pass, int x, int row,
                    const std::function<void(const FramePass&)>& canvas_depth, PixelHit& hit) const override;

private:
    // The programs, made with the first mesh of a context: a program that draws no mesh
    // of the scene never compiles one.
    void make_programs_once();
    // Says once in the process, on stderr, that the scene's program failed (its log's
    // first line) and the fixed pipeline draws the scene.
    void say_fallback(const CanvasState& s) const;
    int uniform(unsigned program, const char* name) const;
    void load_light(unsigned program, const CanvasState& s) const;
    void load_matrices(unsigned program) const;
    void read_primitive(const SceneMesh& m, std::uint32_t primitive, PixelHit& hit) const;
    void bind_texture_buffer(int unit, unsigned texture, GLenum format, unsigned buffer) const;
    bool edges_readable(const Stored& st) const;
    ProgramApi api_;
    TextureBuffers texture_buffers_;
    unsigned corner_textures_[2] = {0, 0};  // the program of edges' texture buffers
    int texture_buffer_limit_ = 0;          // texels a texture buffer holds
    unsigned program_ = 0;  // 0: no program (the fixed-function drawing stands in)
    unsigned edges_ = 0;    // 0: no one-pass edges (they are drawn in two passes)
    unsigned ids_ = 0;      // 0: no picking by ids (the depth of each mesh in turn)
    IdBufferApi id_buffers_;
    mutable unsigned active_ = 0;  // the program the hooks set up: the scene's, or the ids program
    bool programs_tried_ = false;  // made, or the context did not make them: not tried again
    std::optional<std::string> failure_;  // the first line of the log of a scene program that failed
};

// Makes a program in the current context from its sources; 0 (with the compiler's or
// linker's words in `log`) where it fails.
unsigned make_program(const ProgramApi& api, const ProgramSources& sources, std::string& log);

}  // namespace tavro::detail
