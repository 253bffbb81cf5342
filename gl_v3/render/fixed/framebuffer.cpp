// Pictures drawn into a framebuffer object instead of the window's own buffer: with an
// alpha channel whatever visual the window has, and, where smoothing asks for it, with
// several samples a pixel (resolved into one colour by a blit) at a multiple of the
// window's size (reduced again by taking each block's mean): 4 samples at twice the size
// give each pixel 16 samples, 15 levels between a surface and what is behind it. The
// picture is drawn in tiles (render/fixed/tiles.cpp) where it is larger than a tile.
// A picture with alpha keeps its colours multiplied by alpha while it is drawn, so that
// samples and blocks average as coverage, and is given straight colours as it is reduced.
//
// The entry points come from EXT_framebuffer_object, EXT_framebuffer_multisample and
// EXT_framebuffer_blit through the platform, so the library needs nothing beyond OpenGL
// 1.x to link; a GL without them gives a picture of the window's own buffer instead.

#include <algorithm>
#include <cmath>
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

// The largest tile edge that tests set (0: none).
int tile_cap = 0;

// Buffer pixels across a tile at most: what the GL's renderbuffers and viewport take, and
// at most 2048, so that a tile's buffers (4 samples of colour and depth a pixel, the
// resolved colour, the pixels read) hold about 160 MiB however large the picture.
constexpr int kLargestTileEdge = 2048;
int tile_edge() {
    GLint most = 0, viewport[2] = {0, 0};
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE_EXT, &most);
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
    int edge = std::min({kLargestTileEdge, static_cast<int>(most), static_cast<int>(viewport[0]),
                         static_cast<int>(viewport[1])});
    return tile_cap > 0 ? std::min(edge, tile_cap) : edge;
}

// Buffer pixels drawn beyond a tile on each side, so that points, lines and label marks
// that stand out of their tile are drawn in it too (points are left out whole where their
// centre falls outside the buffer): half the widest of them, and no more than a quarter
// of a tile's edge.
int tile_margin(const CanvasState& s, int scale, const OverlayList& overlays, int edge) {
    GLfloat line_width = 1;
    glGetFloatv(GL_LINE_WIDTH, &line_width);
    float widest = std::max(s.drawing.point_size, line_width) * static_cast<float>(scale);
    for (const SceneMesh& m : s.scene.meshes)
        widest = std::max(widest, widest_mark(m) * static_cast<float>(scale));
    for (const OverlayItem& item : overlays.items)
        if (item.kind == OverlayItem::mark) widest = std::max(widest, item.size);
    return std::min(static_cast<int>(widest / 2) + 2, edge / 4);
}

// The frame's parts drawn `scale` times as large: the points and lines grown to match,
// so that reduced again they have their sizes in the window, and a picture with alpha
// cleared to the background multiplied by its alpha; each part drawn in turn into
// `drawn_into`, resolved into `resolved` where there are samples, and read from there.
class TiledPicture {
public:
    TiledPicture(const CanvasState& s, const FramebufferApi& api, const SceneStore& scene, PixelFormat format,
                 int scale, int samples)
        : s_(s), api_(api), format_(format), scale_(scale), samples_(samples) {
        pass_.premultiplied = format == PixelFormat::rgba;
        pass_.scene = &scene;
        pass_.size_scale = static_cast<float>(scale);
        pass_.blend_separate = load_blend_func_separate();
        pass_.placement.frame[0] = s.window.width * scale;
        pass_.placement.frame[1] = s.window.height * scale;
    }

    // Draws every tile into `pixels` (window-sized, rows bottom up).
    PictureOutcome draw(const OverlayList& overlays, std::vector<unsigned char>& pixels) {
        const int edge = tile_edge();
        const int margin = tile_margin(s_, scale_, overlays, edge);
        const std::vector<Tile> tiles = tiles_of(pass_.placement.frame[0], pass_.placement.frame[1], edge, scale_, margin);
        int width = 0, height = 0;
        for (const Tile& t : tiles) {
            width = std::max(width, t.drawn.width);
            height = std::max(height, t.drawn.height);
        }
        while (glGetError() != GL_NO_ERROR) {
        }
        Target drawn_into(api_, width, height, samples_, true);  // bound from here on
        if (!drawn_into.complete()) return PictureOutcome::unavailable;
        // The framebuffer's own depth steps (not the window's), 16 of them: each tile of a
        // picture rounds its depths a little differently, and 2^-20 of a 24-bit depth range
        // keeps the faces behind their own edges in every tile alike.
        pass_.wireframe_offset_units = 16 * depth_step_units();
        std::optional<Target> resolved;
        if (samples_ > 0) resolved.emplace(api_, width, height, 0, false);
        if (glGetError() == GL_OUT_OF_MEMORY) return PictureOutcome::out_of_memory;
        pixels.resize(picture_bytes(s_, format_));
        const ScaledState scaled(s_, scale_, pass_.premultiplied);
        std::vector<LabelVerdict> verdicts;
        if (tiles.size() > 1) judge_labels(overlays, margin, drawn_into, verdicts);
        for (const Tile& t : tiles) {
            draw_tile(t, drawn_into, resolved ? &*resolved : nullptr, overlays);
            if (glGetError() == GL_OUT_OF_MEMORY) return PictureOutcome::out_of_memory;
            reduce_tile(tile_, t.kept, scale_, format_, s_.drawing.background, s_.window.width, pixels);
        }
        return PictureOutcome::drawn;
    }

private:
    // Points and lines `scale` times as wide, the viewport and the clear colour as a tile
    // wants them while it lives; all put back after.
    struct ScaledState {
        GLint viewport[4];
        GLfloat line_width = 1, clear[4];
        const CanvasState& s;
        ScaledState(const CanvasState& state, int scale, bool premultiplied) : s(state) {
            glGetIntegerv(GL_VIEWPORT, viewport);
            glGetFloatv(GL_LINE_WIDTH, &line_width);
            glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
            glPointSize(s.drawing.point_size * static_cast<float>(scale));
            glLineWidth(line_width * static_cast<float>(scale));
            const float* bg = s.drawing.background;
            const float k = premultiplied ? bg[3] : 1;
            glClearColor(bg[0] * k, bg[1] * k, bg[2] * k, premultiplied ? bg[3] : 0);
        }
        ~ScaledState() {
            glClearColor(clear[0], clear[1], clear[2], clear[3]);
            glLineWidth(line_width);
            glPointSize(s.drawing.point_size);
            glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
        }
        ScaledState(const ScaledState&) = delete;
        ScaledState& operator=(const ScaledState&) = delete;
    };

    // The tile's kept pixels in the buffer it is drawn into.
    static PixelRect kept_in_buffer(const Tile& t) {
        return {t.kept.x - t.drawn.x, t.kept.y - t.drawn.y, t.kept.width, t.kept.height};
    }

    // Judges each label where its point is: the frame drawn in the buffer pixel that holds
    // the point and the tiles' margin around it (so that wide points beside it are drawn
    // as in a tile), its overlays with it, which leaves the label's verdict in `verdicts`
    // for every tile to follow.
    void judge_labels(const OverlayList& overlays, int margin, const Target& drawn_into,
                      std::vector<LabelVerdict>& verdicts) {
        pass_.verdicts = &verdicts;
        for (const OverlayItem& item : overlays.items) {
            if (item.depth < 0) continue;
            const int x = static_cast<int>(std::floor(item.point_x * static_cast<float>(scale_)));
            const int y = static_cast<int>(std::floor((static_cast<float>(s_.window.height) - item.point_y) *
                                                      static_cast<float>(scale_)));
            draw_part({x - margin, y - margin, 2 * margin + 1, 2 * margin + 1}, drawn_into, overlays);
        }
    }

    // Draws the part `part` of the frame (buffer pixels from its bottom-left) into `drawn_into`.
    void draw_part(const PixelRect& part, const Target& drawn_into, const OverlayList& overlays) {
        Placement& p = pass_.placement;
        p.origin[0] = part.x;
        p.origin[1] = part.y;
        p.size[0] = part.width;
        p.size[1] = part.height;
        api_.bind_framebuffer(GL_FRAMEBUFFER_EXT, drawn_into.framebuffer);
        glViewport(0, 0, part.width, part.height);
        draw_fixed_frame(s_, s_.mesh.mode, pass_, overlays);
    }

    // Draws the tile's part of the frame and reads its kept pixels into tile_.
    void draw_tile(const Tile& t, const Target& drawn_into, const Target* resolved, const OverlayList& overlays) {
        draw_part(t.drawn, drawn_into, overlays);
        if (resolved) {
            // The samples of each pixel are resolved into one colour by the blit.
            api_.bind_framebuffer(GL_READ_FRAMEBUFFER_EXT, drawn_into.framebuffer);
            api_.bind_framebuffer(GL_DRAW_FRAMEBUFFER_EXT, resolved->framebuffer);
            api_.blit(0, 0, t.drawn.width, t.drawn.height, 0, 0, t.drawn.width, t.drawn.height, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
            api_.bind_framebuffer(GL_FRAMEBUFFER_EXT, resolved->framebuffer);
        }
        read_pixels(kept_in_buffer(t), gl_format(format_), GL_COLOR_ATTACHMENT0_EXT, tile_);
    }

    const CanvasState& s_;
    const FramebufferApi& api_;
    PixelFormat format_;
    int scale_, samples_;
    FramePass pass_;
    std::vector<unsigned char> tile_;  // the kept pixels of the tile just drawn
};

}  // namespace

void cap_picture_tiles(int edge) { tile_cap = std::max(edge, 0); }

int FixedFunctionRenderer::picture_scale(const CanvasState&, int wanted) { return load_api().complete() ? wanted : 0; }

PictureOutcome FixedFunctionRenderer::draw_picture(const CanvasState& s, const PictureSampling& sampling,
                                                   PixelFormat format, const OverlayList& overlays,
                                                   std::vector<unsigned char>& pixels) {
    // OpenGL state contract: binds its own framebuffer objects only while it draws and
    // reads, and leaves the framebuffer (the window's, or sdl12-compat's own object), the
    // viewport, the projection, the clear colour, the point size and the line width as it
    // found them.
    const FramebufferApi api = load_api();
    if (!api.complete()) return PictureOutcome::unavailable;
    GLint window_framebuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &window_framebuffer);
    PictureOutcome outcome = PictureOutcome::unavailable;
    {
        TiledPicture picture(s, api, *scene_, format, sampling.scale, usable_samples(sampling.samples));
        outcome = picture.draw(overlays, pixels);
    }
    api.bind_framebuffer(GL_FRAMEBUFFER_EXT, static_cast<GLuint>(window_framebuffer));
    return outcome;
}

}  // namespace tavro::detail
