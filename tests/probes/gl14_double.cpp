// A GL that says it is OpenGL 1.4, without GLSL: glGetString answers so for the version
// and the shading language, and as the real GL does for everything else.
#include <SDL_opengl.h>
#include <dlfcn.h>

extern "C" const GLubyte* glGetString(GLenum name) {
    using get_fn = const GLubyte* (*)(GLenum);
    static const get_fn real = reinterpret_cast<get_fn>(dlsym(RTLD_NEXT, "glGetString"));
    if (name == GL_VERSION) return reinterpret_cast<const GLubyte*>("1.4 (a test's stand-in)");
    if (name == GL_SHADING_LANGUAGE_VERSION) return nullptr;
    return real ? real(name) : nullptr;
}
