// The fixed-function renderer's overlay pass: the items that overlay/ laid out, drawn
// over the frame in window pixels.

#include "render/fixed/fixed.h"

namespace tavro::detail {

namespace {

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
    // with no lighting, no depth test (and so no depth written), no face culling and
    // blending of straight alpha; every attribute, matrix and the pixel store it changes
    // are pushed first and popped after, so the frame's state is left as it was found.
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_CURRENT_BIT | GL_POINT_BIT | GL_TRANSFORM_BIT |
                 GL_POLYGON_BIT);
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

    for (const OverlayItem& item : overlays.items) draw_item(s, overlays, item);

    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glPopClientAttrib();
    glPopAttrib();
}

}  // namespace tavro::detail
