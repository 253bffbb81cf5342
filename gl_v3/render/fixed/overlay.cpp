// The fixed-function renderer's overlay pass: the items that overlay/ laid out, drawn
// over the frame in window pixels.

#include "platform/platform.h"
#include "render/fixed/fixed.h"

namespace tavro::detail {

namespace {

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
    // so no depth written), no face culling and blending of straight alpha "over" the
    // buffer; every attribute, matrix and the pixel store it changes are pushed first and
    // popped after, so the frame's state is left as it was found.
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_CURRENT_BIT | GL_POINT_BIT | GL_TRANSFORM_BIT |
                 GL_POLYGON_BIT);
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

    for (const OverlayItem& item : overlays.items) draw_item(overlays, item, pass.placement);

    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glPopClientAttrib();
    glPopAttrib();
}

}  // namespace tavro::detail
