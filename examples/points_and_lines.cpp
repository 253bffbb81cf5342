// The two simple draw modes: a point cloud in DRAW_POINTS and coloured axes in
// DRAW_LINES. The canvas holds one mesh at a time, so space switches between them.
// Drag to turn, wheel to zoom; close the window to end.
#include <OpenGL_lib.h>

#include <cmath>

using namespace tavro;

// 2000 points on a spiral around a sphere, coloured by where they are.
void set_point_cloud() {
    std::vector<float> xyz, rgb;
    for (int i = 0; i < 2000; ++i) {
        const float y = 1 - 2 * (i + 0.5f) / 2000, r = std::sqrt(1 - y * y), a = 2.4f * i;
        xyz.insert(xyz.end(), {r * std::cos(a), y, r * std::sin(a)});
        rgb.insert(rgb.end(), {(xyz[3 * i] + 1) / 2, (y + 1) / 2, (xyz[3 * i + 2] + 1) / 2});
    }
    glout.setVertices(xyz, rgb, {}, DRAW_POINTS);  // no indices: every vertex is a point
}

// x red, y green, z blue: each axis one segment from -1.5 to 1.5.
void set_axes() {
    glout.setVertices({-1.5, 0, 0, 1.5, 0, 0, 0, -1.5, 0, 0, 1.5, 0, 0, 0, -1.5, 0, 0, 1.5},
                      {1, 0, 0, 1, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 1, 0, 0, 1},
                      {0, 1, 2, 3, 4, 5}, DRAW_LINES);  // two indices per segment
}

int main() {
    glout.open(640, 480);
    set_point_cloud();
    glout.translate_abs(0, 0, -4);
    glout.rotate_abs_OC(20, -30, 0);
    glout.refresh();  // the first frame
    bool cloud = true;
    event ev;
    while (glout >> ev) {
        if (ev.type == ev_key && ev.keycode == ' ') {
            cloud = !cloud;
            cloud ? set_point_cloud() : set_axes();
        }
        glout.mouseEventHandler(ev);
        if (!glout.pending()) glout.refresh();  // no more input waits: draw it all at once
    }
    return 0;
}
