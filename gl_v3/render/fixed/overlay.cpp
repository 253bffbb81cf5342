// The fixed-function renderer's overlay pass: the items that overlay/ laid out, drawn
// over the frame in window pixels.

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
// has no queries, labels are always shown.
class LabelSight {
public:
    explicit LabelSight(const QueryApi& api) : api_(api) {}
    LabelSight(const LabelSight&) = delete;
    LabelSight& operator=(const LabelSight&) = delete;
    ~LabelSight() {
        if (query_) api_.remove(1, &query_);
    }

    bool seen(const OverlayItem& item) {
        if (item.depth < 0 || !api_.complete()) return true;
        if (asked_ && item.depth == depth_ && item.point_x == x_ && item.point_y == y_) return seen_;
        asked_ = true;
        depth_ = item.depth;
        x_ = item.point_x;
        y_ = item.point_y;
        seen_ = probe();
        return seen_;
    }

private:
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
    GLuint query_ = 0;
    bool asked_ = false, seen_ = true;
    float depth_ = 0, x_ = 0, y_ = 0;
};

// Draws `item`'s image (rows bottom up) with its bottom-left corner at buffer pixel
// (x, y) from the viewport's bottom-left, wherever that lies: the raster position is set
// inside the window and moved from there by glBitmap, so an image that starts outside
// the window is still drawn where it shows.
void draw_image(const CanvasState& s, const OverlayItem& item) {
    glRasterPos2i(0, s.window.height);
    glBitmap(0, 0, 0, 0, item.x, item.y, nullptr);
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

void draw_item(const CanvasState& s, const OverlayList& list, const OverlayItem& item) {
    switch (item.kind) {
    case OverlayItem::image: draw_image(s, item); break;
    case OverlayItem::strip: draw_strip(item); break;
    case OverlayItem::outline: draw_lines(list, item, GL_LINE_LOOP); break;
    case OverlayItem::ticks: draw_lines(list, item, GL_LINES); break;
    case OverlayItem::mark: draw_mark(item); break;
    }
}

}  // namespace

void draw_overlays(const CanvasState& s, const OverlayList& overlays) {
    if (overlays.empty()) return;
    // OpenGL state contract: draws over the frame in window pixels (origin at the top-left)
    // with no lighting, no depth test (and so no depth written; labels' points are tested
    // against the frame's depth by LabelSight), no face culling and
    // blending of straight alpha; every attribute, matrix and the pixel store it changes
    // are pushed first and popped after, so the frame's state is left as it was found.
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_CURRENT_BIT | GL_POINT_BIT | GL_TRANSFORM_BIT |
                 GL_POLYGON_BIT | GL_DEPTH_BUFFER_BIT);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_POINT_SMOOTH);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, s.window.width, s.window.height, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();

    static const QueryApi queries = load_queries();
    LabelSight sight(queries);
    for (const OverlayItem& item : overlays.items)
        if (sight.seen(item)) draw_item(s, overlays, item);

    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glPopClientAttrib();
    glPopAttrib();
}

}  // namespace tavro::detail
