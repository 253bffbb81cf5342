// Picking on the shader renderer: one pass over every mesh, drawn around the picked pixel
// into a framebuffer of its own whose pixels keep two whole numbers, the mesh and its
// primitive there (the primitive's number as the GL counts it in the mesh's draw). One
// read gives both and the depth; the primitive's drawn vertices and their positions come
// from the mesh's own buffers, a few bytes each.

#include <algorithm>
#include <cmath>

#include "render/shader/shader.h"

namespace tavro::detail {

namespace {

// OpenGL 3.0's framebuffer objects and whole-number colours.
constexpr GLenum kFramebuffer = 0x8D40;
constexpr GLenum kFramebufferBinding = 0x8CA6;
constexpr GLenum kRenderbuffer = 0x8D41;
constexpr GLenum kColourAttachment = 0x8CE0;
constexpr GLenum kDepthAttachment = 0x8D00;
constexpr GLenum kFramebufferComplete = 0x8CD5;
constexpr GLenum kRG32UI = 0x823C;
constexpr GLenum kRGInteger = 0x8228;
constexpr GLenum kDepth24 = 0x81A6;
constexpr GLenum kColour = 0x1800;  // GL_COLOR, as glClearBuffer names the colour buffers

// Pixels drawn around the picked one on each side: a point or a wide line whose middle
// lies outside the drawn square is clipped whole, and so must lie inside it to reach the
// picked pixel.
int pick_margin(const CanvasState& s) {
    float widest = s.drawing.point_size;
    for (const SceneMesh& m : s.scene.meshes)
        if (m.visible) widest = std::max(widest, widest_mark(m));
    return static_cast<int>(std::ceil(widest / 2)) + 1;
}

// A square framebuffer of `side` pixels with a depth and, once asked for, a colour of two
// whole numbers a pixel, bound while it lives; the framebuffer bound before is bound
// again after. The fixed pipeline may not draw while a colour of whole numbers is
// attached (even with no buffer to draw into): the canvas's mesh gives its depth first.
class IdTarget {
public:
    IdTarget(const IdBufferApi& api, int side) : api_(api) {
        glGetIntegerv(kFramebufferBinding, &before_);
        api_.gen_framebuffers(1, &framebuffer_);
        api_.bind_framebuffer(kFramebuffer, framebuffer_);
        api_.gen_renderbuffers(2, renderbuffers_);
        const GLenum formats[2] = {kRG32UI, kDepth24};
        for (int k = 0; k < 2; ++k) {
            api_.bind_renderbuffer(kRenderbuffer, renderbuffers_[k]);
            api_.storage(kRenderbuffer, formats[k], side, side);
        }
        api_.bind_renderbuffer(kRenderbuffer, 0);
        api_.attach(kFramebuffer, kDepthAttachment, kRenderbuffer, renderbuffers_[1]);
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
    }
    ~IdTarget() {
        api_.bind_framebuffer(kFramebuffer, static_cast<GLuint>(before_));
        api_.delete_renderbuffers(2, renderbuffers_);
        api_.delete_framebuffers(1, &framebuffer_);
    }
    IdTarget(const IdTarget&) = delete;
    IdTarget& operator=(const IdTarget&) = delete;
    bool complete() const { return api_.check_status(kFramebuffer) == kFramebufferComplete; }
    // Attaches the colour, drawn into and read from.
    void add_ids() {
        api_.attach(kFramebuffer, kColourAttachment, kRenderbuffer, renderbuffers_[0]);
        glDrawBuffer(kColourAttachment);
        glReadBuffer(kColourAttachment);
    }

private:
    const IdBufferApi& api_;
    GLint before_ = 0;
    GLuint framebuffer_ = 0;
    GLuint renderbuffers_[2] = {0, 0};
};

}  // namespace

void IdBufferApi::load() {
    EntryPoints get;
    get(gen_framebuffers, "glGenFramebuffers");
    get(bind_framebuffer, "glBindFramebuffer");
    get(delete_framebuffers, "glDeleteFramebuffers");
    get(check_status, "glCheckFramebufferStatus");
    get(gen_renderbuffers, "glGenRenderbuffers");
    get(bind_renderbuffer, "glBindRenderbuffer");
    get(storage, "glRenderbufferStorage");
    get(delete_renderbuffers, "glDeleteRenderbuffers");
    get(attach, "glFramebufferRenderbuffer");
    get(clear_uint, "glClearBufferuiv");
    complete_ = get.all();
}

bool ShaderScene::hit_by_ids(const CanvasState& s, const FramePass& pass, int x, int row,
                             const std::function<void(const FramePass&)>& canvas_depth, PixelHit& hit) const {
    // OpenGL state contract: draws into a framebuffer of its own, through the window's
    // projection narrowed to the square around the pixel and a viewport of that square;
    // lighting off, and colour writes on for the scene's ids. The framebuffer, the
    // viewport, the projection, lighting and colour writes are put back as they were.
    if (!ids_) return false;
    const int margin = pick_margin(s), side = 2 * margin + 1;
    IdTarget target(id_buffers_, side);
    if (!target.complete()) return false;  // (a GL that wants a colour buffer: no ids)
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    GLboolean colour_writes[4];
    glGetBooleanv(GL_COLOR_WRITEMASK, colour_writes);
    const GLboolean lit = glIsEnabled(GL_LIGHTING);
    glViewport(0, 0, side, side);
    glDisable(GL_LIGHTING);
    FramePass ids = pass;
    ids.placement = {{x - margin, row - margin}, {side, side}, {s.window.width, s.window.height}};
    ids.depth_only = ids.ids = true;
    GLuint found[2] = {0, 0};
    {
        const NarrowedProjection narrowed(ids.placement);
        glClear(GL_DEPTH_BUFFER_BIT);
        canvas_depth(ids);
        target.add_ids();
        const GLuint nothing[4] = {0, 0, 0, 0};
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        id_buffers_.clear_uint(kColour, 0, nothing);
        draw(s, ids);
        glReadPixels(margin, margin, 1, 1, kRGInteger, GL_UNSIGNED_INT, found);
        glReadPixels(margin, margin, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &hit.depth);
    }
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    glColorMask(colour_writes[0], colour_writes[1], colour_writes[2], colour_writes[3]);
    if (lit) glEnable(GL_LIGHTING);
    hit.mesh = found[0];
    for (const SceneMesh& m : s.scene.meshes)
        if (m.id == hit.mesh) read_primitive(m, found[1], hit);
    return true;
}

// The drawn vertices of primitive `primitive` of mesh `m` and their positions, read from
// its buffers.
void ShaderScene::read_primitive(const SceneMesh& m, std::uint32_t primitive, PixelHit& hit) const {
    const Stored* st = find(m.id);
    const int per = m.kind == MeshKind::triangles ? 3 : m.kind == MeshKind::lines ? 2 : 1;
    const std::size_t first = std::size_t(primitive) * per;
    if (!st || !st->in_gl || first + per > st->elements) return;
    for (int c = 0; c < per; ++c) hit.drawn[c] = static_cast<std::uint32_t>(first + c);
    if (st->indexed) read_range(*st, indices_slot, first, per, hit.drawn);
    for (int c = 0; c < per; ++c)
        if (hit.drawn[c] >= st->vertices) return;
    for (int c = 0; c < per; ++c) read_range(*st, positions_slot, 3 * std::size_t(hit.drawn[c]), 3, hit.positions[c]);
    hit.corners = per;
}

}  // namespace tavro::detail
