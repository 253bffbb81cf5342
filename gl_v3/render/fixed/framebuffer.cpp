// Pictures drawn into a framebuffer object instead of the window's own buffer: with an
// alpha channel whatever visual the window has, and, where smoothing asks for it, with
// several samples a pixel (resolved into one colour by a blit) at a multiple of the
// window's size (reduced again by taking each block's mean): 4 samples at twice the size
// give each pixel 16 samples, 15 levels between a surface and what is behind it.
//
// The entry points come from EXT_framebuffer_object, EXT_framebuffer_multisample and
// EXT_framebuffer_blit through the platform, so the library needs nothing beyond OpenGL
// 1.x to link; a GL without them gives a picture of the window's own buffer instead.

#include <algorithm>
#include <optional>
#include <vector>

#include "platform/platform.h"
#include "render/fixed/fixed.h"

namespace tavro::detail {

namespace {

// The framebuffer object functions of the current context, or null ones.
struct FramebufferApi {
    PFNGLGENFRAMEBUFFERSEXTPROC gen_framebuffers = nullptr;
    PFNGLDELETEFRAMEBUFFERSEXTPROC delete_framebuffers = nullptr;
    PFNGLBINDFRAMEBUFFEREXTPROC bind_framebuffer = nullptr;
    PFNGLCHECKFRAMEBUFFERSTATUSEXTPROC check_status = nullptr;
    PFNGLGENRENDERBUFFERSEXTPROC gen_renderbuffers = nullptr;
    PFNGLDELETERENDERBUFFERSEXTPROC delete_renderbuffers = nullptr;
    PFNGLBINDRENDERBUFFEREXTPROC bind_renderbuffer = nullptr;
    PFNGLRENDERBUFFERSTORAGEMULTISAMPLEEXTPROC storage_multisample = nullptr;
    PFNGLFRAMEBUFFERRENDERBUFFEREXTPROC attach_renderbuffer = nullptr;
    PFNGLBLITFRAMEBUFFEREXTPROC blit = nullptr;
    bool complete() const {
        return gen_framebuffers && delete_framebuffers && bind_framebuffer && check_status && gen_renderbuffers &&
               delete_renderbuffers && bind_renderbuffer && storage_multisample && attach_renderbuffer && blit;
    }
};

FramebufferApi load_api() {
    FramebufferApi api;
    load_gl_function(api.gen_framebuffers, "glGenFramebuffersEXT");
    load_gl_function(api.delete_framebuffers, "glDeleteFramebuffersEXT");
    load_gl_function(api.bind_framebuffer, "glBindFramebufferEXT");
    load_gl_function(api.check_status, "glCheckFramebufferStatusEXT");
    load_gl_function(api.gen_renderbuffers, "glGenRenderbuffersEXT");
    load_gl_function(api.delete_renderbuffers, "glDeleteRenderbuffersEXT");
    load_gl_function(api.bind_renderbuffer, "glBindRenderbufferEXT");
    load_gl_function(api.storage_multisample, "glRenderbufferStorageMultisampleEXT");
    load_gl_function(api.attach_renderbuffer, "glFramebufferRenderbufferEXT");
    load_gl_function(api.blit, "glBlitFramebufferEXT");
    return api;
}

// One framebuffer object with a colour and (if `depth`) a depth renderbuffer of
// width x height pixels and `samples` samples (0: one sample, not multisampled).
struct Target {
    const FramebufferApi& api;
    GLuint framebuffer = 0;
    GLuint renderbuffers[2] = {0, 0};  // colour, depth

    Target(const FramebufferApi& a, int width, int height, int samples, bool depth) : api(a) {
        api.gen_framebuffers(1, &framebuffer);
        api.bind_framebuffer(GL_FRAMEBUFFER_EXT, framebuffer);
        api.gen_renderbuffers(depth ? 2 : 1, renderbuffers);
        attach(renderbuffers[0], GL_RGBA8, GL_COLOR_ATTACHMENT0_EXT, width, height, samples);
        if (depth) attach(renderbuffers[1], GL_DEPTH_COMPONENT24, GL_DEPTH_ATTACHMENT_EXT, width, height, samples);
    }
    ~Target() {
        api.delete_renderbuffers(2, renderbuffers);
        api.delete_framebuffers(1, &framebuffer);
    }
    Target(const Target&) = delete;
    Target& operator=(const Target&) = delete;

    void attach(GLuint renderbuffer, GLenum format, GLenum attachment, int width, int height, int samples) {
        api.bind_renderbuffer(GL_RENDERBUFFER_EXT, renderbuffer);
        api.storage_multisample(GL_RENDERBUFFER_EXT, samples, format, width, height);
        api.attach_renderbuffer(GL_FRAMEBUFFER_EXT, attachment, GL_RENDERBUFFER_EXT, renderbuffer);
    }
    bool complete() const { return api.check_status(GL_FRAMEBUFFER_EXT) == GL_FRAMEBUFFER_COMPLETE_EXT; }
};

// Samples a pixel that the GL can give, up to `wanted`.
int usable_samples(int wanted) {
    GLint most = 0;
    if (wanted > 0) glGetIntegerv(GL_MAX_SAMPLES_EXT, &most);
    return std::min(wanted, static_cast<int>(most));
}

// The largest scale up to `wanted` at which the GL can draw the whole picture.
int usable_scale(int width, int height, int wanted) {
    GLint most = 0, viewport[2] = {0, 0};
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE_EXT, &most);
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
    int scale = wanted;
    while (scale > 1 && (width * scale > std::min<GLint>(most, viewport[0]) ||
                         height * scale > std::min<GLint>(most, viewport[1])))
        --scale;
    return scale;
}

// The frame drawn `scale` times as large: the viewport, points and lines grown to match,
// so that reduced again they have their sizes in the window.
void draw_scaled(const CanvasState& s, int scale, const OverlayList& overlays) {
    GLint viewport[4];
    GLfloat line_width = 1;
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetFloatv(GL_LINE_WIDTH, &line_width);
    glViewport(0, 0, s.window.width * scale, s.window.height * scale);
    glPointSize(s.drawing.point_size * static_cast<float>(scale));
    glLineWidth(line_width * static_cast<float>(scale));
    draw_fixed_frame(s, s.mesh.mode, depth_step_units(), overlays);  // the framebuffer's own depth steps
    glLineWidth(line_width);
    glPointSize(s.drawing.point_size);
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
}

// Pixels of `channels` bytes, width x height of them, each the mean of its scale x scale
// block of `large` (rows bottom up, as read).
std::vector<unsigned char> reduce(const std::vector<unsigned char>& large, int width, int height, int channels,
                                  int scale) {
    if (scale == 1) return large;
    std::vector<unsigned char> small(static_cast<std::size_t>(width) * height * channels);
    const std::size_t large_row = static_cast<std::size_t>(width) * scale * channels;
    const int area = scale * scale;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c) {
                int sum = 0;
                for (int dy = 0; dy < scale; ++dy)
                    for (int dx = 0; dx < scale; ++dx)
                        sum += large[(static_cast<std::size_t>(y) * scale + dy) * large_row +
                                     (static_cast<std::size_t>(x) * scale + dx) * channels + c];
                small[(static_cast<std::size_t>(y) * width + x) * channels + c] =
                    static_cast<unsigned char>((sum + area / 2) / area);
            }
    return small;
}

}  // namespace

int FixedFunctionRenderer::picture_scale(const CanvasState& s, int wanted) {
    if (!load_api().complete()) return 0;
    return usable_scale(s.window.width, s.window.height, wanted);
}

bool FixedFunctionRenderer::draw_picture(const CanvasState& s, const PictureSampling& sampling, PixelFormat format,
                                         const OverlayList& overlays, std::vector<unsigned char>& pixels) {
    // OpenGL state contract: binds its own framebuffer objects only while it draws and
    // reads, and leaves the framebuffer (the window's, or sdl12-compat's own object), the
    // viewport, the point size and the line width as it found them.
    const FramebufferApi api = load_api();
    if (!api.complete()) return false;
    GLint window_framebuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &window_framebuffer);
    const int scale = sampling.scale;
    const int width = s.window.width * scale, height = s.window.height * scale;
    const int samples = usable_samples(sampling.samples);
    bool drawn = false;
    {
        Target drawn_into(api, width, height, samples, true);
        std::optional<Target> resolved;
        if (drawn_into.complete()) {
            draw_scaled(s, scale, overlays);
            if (samples > 0) {
                // The samples of each pixel are resolved into one colour by the blit.
                resolved.emplace(api, width, height, 0, false);
                api.bind_framebuffer(GL_READ_FRAMEBUFFER_EXT, drawn_into.framebuffer);
                api.bind_framebuffer(GL_DRAW_FRAMEBUFFER_EXT, resolved->framebuffer);
                api.blit(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
                api.bind_framebuffer(GL_FRAMEBUFFER_EXT, resolved->framebuffer);
            }
            read_pixels(width, height, gl_format(format), GL_COLOR_ATTACHMENT0_EXT, pixels);
            pixels = reduce(pixels, s.window.width, s.window.height, channels(format), scale);
            drawn = true;
        }
    }
    api.bind_framebuffer(GL_FRAMEBUFFER_EXT, static_cast<GLuint>(window_framebuffer));
    return drawn;
}

}  // namespace tavro::detail
