// Which renderer a new window gets: the program's choice in TAVRO_RENDERER, else the
// shader renderer where the context has GLSL 1.20 and the entry points of programs, else
// the fixed-function one.

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "render/shader/shader.h"

namespace tavro::detail {

int context_glsl_version() {
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_SHADING_LANGUAGE_VERSION));
    int major = 0, minor = 0;
    if (!version || std::sscanf(version, "%d.%d", &major, &minor) != 2) return 0;
    return 100 * major + minor;
}

namespace {

bool context_has_glsl_120() { return context_glsl_version() >= 120; }

// Whether the current context has what the shader renderer's program needs. The program
// itself is made with the first mesh of the scene, so that a program without one does
// not wait for a compiler at start-up.
bool shaders_available() {
    if (!context_has_glsl_120()) return false;
    ProgramApi api;
    api.load();
    return api.complete();
}

}  // namespace

std::unique_ptr<Renderer> make_renderer() {
    const char* asked = std::getenv("TAVRO_RENDERER");
    if (asked && std::strcmp(asked, "fixed") == 0) return make_fixed_function_renderer();
    if (asked && std::strcmp(asked, "shader") == 0 && context_has_glsl_120()) return make_shader_renderer();
    return shaders_available() ? make_shader_renderer() : make_fixed_function_renderer();
}

}  // namespace tavro::detail
