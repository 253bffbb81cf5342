// The fixed-function renderer's overlay pass: the items that overlay/ laid out, drawn
// over the frame in window pixels.

#include "platform/platform.h"
#include "render/fixed/fixed.h"

namespace tavro::detail {

namespace {

// Occlusion queries (OpenGL 1.5), through the platform so that the library needs nothing
// beyond OpenGL 1.x to link; null where the GL has none.
struct QueryApi {
    PFNGLGENQUERIESPROC gen = nullptr;
    PFNGLDELETEQUERIESPROC remove = nullptr;
    PFNGLBEGINQUERYPROC begin = nullptr;
    PFNGLENDQUERYPROC end = nullptr;
    PFNGLGETQUERYOBJECTUIVPROC result = nullptr;
    bool complete() const { return gen && remove && begin && end && result; }
};

QueryApi load_queries() {
    QueryApi api;
    load_gl_function(api.gen, "glGenQueries");
    load_gl_function(api.remove, "glDeleteQueries");
    load_gl_function(api.begin, "glBeginQuery");
    load_gl_function(api.end, "glEndQuery");
    load_gl_function(api.result, "glGetQueryObjectuiv");
    return api;
}

// Whether the frame shows nothing nearer than a label's depth at its point: one pixel
// drawn there at that depth, with the depth test and neither colour nor depth written,
// counted by an occlusion query. Consecutive items of one label ask once. Where the GL
// has no queries, labels are always shown. In a picture drawn in tiles a label is judged
// once, in a part that holds its point, and that verdict stands in every tile (`verdicts`).
class LabelSight {
public:
    LabelSight(const QueryApi& api, const Placement& part, float scale, int window_height,
               std::vector<LabelVerdict>* verdicts)
        : api_(api), part_(part), scale_(scale), window_height_(window_height), verdicts_(verdicts) {}
    LabelSight(const LabelSight&) = delete;
    LabelSight& operator=(const LabelSight&) = delete;
    ~LabelSight() {
        if (query_) api_.remove(1, &query_);
    }

    bool seen(const OverlayItem& item) {
        if (item.depth < 0 || !api_.complete()) return true;
        if (asked_ && item.depth == depth_ && item.point_x == x_ && item.point_y == y_) return seen_;
        if (const LabelVerdict* known = verdict_of(item)) return known->seen;
        if (!in_part(item)) return true;
        asked_ = true;
        depth_ = item.depth;
        x_ = item.point_x;
        y_ = item.point_y;
        seen_ = probe();
        if (verdicts_) verdicts_->push_back({x_, y_, depth_, seen_});
        return seen_;
    }

private:
    const LabelVerdict* verdict_of(const OverlayItem& item) const {
        if (!verdicts_) return nullptr;
        for (const LabelVerdict& v : *verdicts_)
            if (v.x == item.point_x && v.y == item.point_y && v.depth == item.depth) return &v;
        return nullptr;
    }

    // Whether the label's point lies in the part of the frame that the buffer holds.
    bool in_part(const OverlayItem& item) const {
        if (part_.whole()) return true;
        const float x = item.point_x * scale_ - static_cast<float>(part_.origin[0]);
        const float y = (static_cast<float>(window_height_) - item.point_y) * scale_ - static_cast<float>(part_.origin[1]);
        return x >= 0 && y >= 0 && x < static_cast<float>(part_.size[0]) && y < static_cast<float>(part_.size[1]);
    }

    // OpenGL state contract: the depth test on only while the pixel is drawn, colour and
    // depth writes off meanwhile; the pass's push of GL_ENABLE_BIT, GL_COLOR_BUFFER_BIT,
    // GL_DEPTH_BUFFER_BIT and GL_POINT_BIT puts everything back after it. In the pass's
    // window coordinates a vertex at z = 1 - 2 depth lands at window depth `depth`.
    bool probe() {
        if (!query_) api_.gen(1, &query_);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glDepthMask(GL_FALSE);
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        glPointSize(1);
        api_.begin(GL_SAMPLES_PASSED, query_);
        glBegin(GL_POINTS);
        glVertex3f(x_, y_, 1 - 2 * depth_);
        glEnd();
        api_.end(GL_SAMPLES_PASSED);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDisable(GL_DEPTH_TEST);
        GLuint samples = 0;
        api_.result(query_, GL_QUERY_RESULT, &samples);
        return samples > 0;
    }

    const QueryApi& api_;
    const Placement& part_;
    float scale_;
    int window_height_;
    std::vector<LabelVerdict>* verdicts_;
    GLuint query_ = 0;
    bool asked_ = false, seen_ = true;
    float depth_ = 0, x_ = 0, y_ = 0;
};

// Draws `item`'s image (rows bottom up) with its bottom-left corner at buffer pixel
// (x, y) from the frame's bottom-left, wherever that lies: the raster position is set at
// the buffer's bottom-left corner (always inside it, whichever part of the frame the
// buffer holds) and moved from there by glBitmap, so an image that starts outside the
// buffer is still drawn where it shows.
void draw_image(const OverlayItem& item, const Placement& placement) {
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glRasterPos2i(-1, -1);  // the model-view matrix is the identity in the overlay pass
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glBitmap(0, 0, 0, 0, item.x - static_cast<float>(placement.origin[0]),
             item.y - static_cast<float>(placement.origin[1]), nullptr);
    glDrawPixels(item.width, item.height, GL_RGBA, GL_UNSIGNED_BYTE, item.rgba);
}

// The strip from client arrays (immediate mode would allocate in the driver at every
// frame); the arrays are disabled again after.
void draw_strip(const OverlayItem& item) {
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, item.corners);
    glColorPointer(3, GL_FLOAT, 0, item.colours);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, item.count);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
}

void draw_lines(const OverlayList& list, const OverlayItem& item, GLenum primitive) {
    glColor3fv(item.rgb);
    glBegin(primitive);
    const float* end = list.points.data() + 2 * item.first;
    for (int i = 0; i < item.count; ++i, end += 2) glVertex2f(end[0], end[1]);
    glEnd();
}

void draw_mark(const OverlayItem& item) {
    glPointSize(item.size);
    glColor3fv(item.rgb);
    glBegin(GL_POINTS);
    glVertex2f(item.x, item.y);
    glEnd();
}

void draw_item(const OverlayList& list, const OverlayItem& item, const Placement& placement) {
    switch (item.kind) {
    case OverlayItem::image: draw_image(item, placement); break;
    case OverlayItem::strip: draw_strip(item); break;
    case OverlayItem::outline: draw_lines(list, item, GL_LINE_LOOP); break;
    case OverlayItem::ticks: draw_lines(list, item, GL_LINES); break;
    case OverlayItem::mark: draw_mark(item); break;
    }
}

// Blending of items in straight alpha over the buffer: their colour over the buffer's by
// their alpha, which gives the colour of an opaque buffer and keeps a buffer's colours
// multiplied by alpha (a picture's with alpha) so; the alpha as "over" (item's plus the
// buffer's in what the item leaves), where the GL can blend alpha apart.
void blend_over(const FramePass& pass) {
    if (pass.blend_separate)
        pass.blend_separate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    else
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

}  // namespace

PFNGLBLENDFUNCSEPARATEPROC load_blend_func_separate() {
    return reinterpret_cast<PFNGLBLENDFUNCSEPARATEPROC>(platform::gl_function("glBlendFuncSeparate"));
}

void draw_overlays(const CanvasState& s, const OverlayList& overlays, const FramePass& pass) {
    if (overlays.empty()) return;
    // OpenGL state contract: draws over the frame in window pixels (origin at the top-left;
    // in a part of a picture, narrowed to that part) with no lighting, no depth test (and
    // so no depth written; labels' points are tested against the frame's depth by
    // LabelSight), no face culling and blending of straight alpha "over" the buffer; every
    // attribute, matrix and the pixel store it changes are pushed first and popped after,
    // so the frame's state is left as it was found.
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_CURRENT_BIT | GL_POINT_BIT | GL_TRANSFORM_BIT |
                 GL_POLYGON_BIT | GL_DEPTH_BUFFER_BIT);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_POINT_SMOOTH);
    glEnable(GL_BLEND);
    blend_over(pass);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    pass.placement.narrow();
    glOrtho(0, s.window.width, s.window.height, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();

    static const QueryApi queries = load_queries();
    const float scale = static_cast<float>(pass.placement.frame[1]) / static_cast<float>(s.window.height);
    LabelSight sight(queries, pass.placement, scale, s.window.height, pass.verdicts);
    for (const OverlayItem& item : overlays.items)
        if (sight.seen(item)) draw_item(overlays, item, pass.placement);

    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glPopClientAttrib();
    glPopAttrib();
}

}  // namespace tavro::detail
