// Which renderer a new window gets: the program's choice in TAVRO_RENDERER, else the
// shader renderer where the context compiles its programs, else the fixed-function one.

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "render/shader/shader.h"

namespace tavro::detail {

bool context_has_glsl_120() {
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_SHADING_LANGUAGE_VERSION));
    int major = 0, minor = 0;
    if (!version || std::sscanf(version, "%d.%d", &major, &minor) != 2) return false;
    return major > 1 || (major == 1 && minor >= 20);
}

namespace {

// Whether the current context makes the shader renderer's programs.
bool shaders_work() {
    if (!context_has_glsl_120()) return false;
    ProgramApi api;
    api.load();
    if (!api.complete()) return false;
    std::string log;
    const unsigned program = make_program(api, Dialect::glsl_120, log);
    if (program) api.delete_program(program);
    return program != 0;
}

}  // namespace

std::unique_ptr<Renderer> make_renderer() {
    const char* asked = std::getenv("TAVRO_RENDERER");
    if (asked && std::strcmp(asked, "fixed") == 0) return make_fixed_function_renderer();
    if (asked && std::strcmp(asked, "shader") == 0 && context_has_glsl_120()) return make_shader_renderer();
    return shaders_work() ? make_shader_renderer() : make_fixed_function_renderer();
}

}  // namespace tavro::detail
