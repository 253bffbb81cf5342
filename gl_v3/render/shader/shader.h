// The shader renderer's scene: the meshes of the scene drawn by GLSL programs from the
// same buffer objects as the fixed-function renderer's, never split (a flat face's normal
// comes from the screen derivatives of its position), lit per pixel.
#pragma once

#include "render/fixed/fixed.h"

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
    PFNGLUNIFORMMATRIX3FVPROC uniform_matrix3 = nullptr;
    PFNGLUNIFORMMATRIX4FVPROC uniform_matrix4 = nullptr;
    PFNGLVERTEXATTRIBPOINTERPROC attrib_pointer = nullptr;
    PFNGLENABLEVERTEXATTRIBARRAYPROC enable_attrib = nullptr;
    PFNGLDISABLEVERTEXATTRIBARRAYPROC disable_attrib = nullptr;
    PFNGLVERTEXATTRIB4FVPROC attrib_4fv = nullptr;
    void load();
    bool complete() const;
};

// The GLSL dialect the programs are compiled in: its version line and the words that
// differ between GLSL 1.20 and GLSL ES 3.00.
enum class Dialect { glsl_120, glsl_es_300 };
// The source of the vertex or fragment program in `dialect`.
std::string vertex_source(Dialect dialect);
std::string fragment_source(Dialect dialect);
// The dialect the current context compiles: GLSL 1.20 where it has GLSL 1.20 or later.
bool context_has_glsl_120();

class ShaderScene final : public SceneStore {
public:
    void take_back() override;
    void give_to_gl() override;
    bool splits_flat_faces() const override { return false; }
    // Whether the programs were made for the current context.
    bool ready() const { return program_ != 0; }

protected:
    void mesh_stored() override;
    void begin_scene(const CanvasState& s) const override;
    void end_scene() const override;
    void begin_mesh(const SceneMesh& m, const Stored& st, bool colours, bool normals) const override;
    void end_mesh(const Stored& st) const override;
    void colour_array(bool on) const override;
    void constant_colour(const float (&rgba)[4]) const override;
    void lit(bool on) const override;
    void round_points(bool on, float size) const override;

private:
    // The program, made with the first mesh of a context: a program that draws no mesh
    // of the scene never compiles one.
    void make_program_once();
    int uniform(const char* name) const;
    ProgramApi api_;
    unsigned program_ = 0;  // 0: no program (the fixed-function drawing stands in)
    bool program_failed_ = false;  // the context did not make it: not tried again
};

// Makes the program of the scene in the current context from its two sources; 0 (with
// the compiler's or linker's words in `log`) where it fails.
unsigned make_program(const ProgramApi& api, Dialect dialect, std::string& log);

}  // namespace tavro::detail
