// A loop of your own instead of show(): a timer turns a four-sided pyramid a little on
// every tick. Space pauses and resumes, 'r' reverses the turn, the mouse navigates as in
// show(); closing the window ends the loop and the program.
#include <OpenGL_lib.h>

using namespace tavro;

int main() {
    glout.open(640, 480);
    glout.setVertices({0, 1, 0, -1, -1, 1, 1, -1, 1, 1, -1, -1, -1, -1, -1},  // apex, 4 corners
                      {1, 1, 1, 1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 0},           // white, red, ...
                      {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 1, 1, 4, 3, 1, 3, 2}, DRAW_TRIANGLES);
    glout.lighting(true);
    glout.translate_abs(0, 0, -5);  // the eye is at the origin: put the model in front of it
    glout.refresh();                // the first frame
    glout.timer(20);                // an ev_timer record every 20 ms

    float degrees_per_tick = 1;
    bool running = true;
    event ev;
    while (glout >> ev) {  // ends when the window is closed
        if (ev.type == ev_timer && running) glout.rotate_abs_OC(0, degrees_per_tick, 0);
        if (ev.type == ev_key && ev.keycode == ' ') running = !running;  // press: +key
        if (ev.type == ev_key && ev.keycode == 'r') degrees_per_tick = -degrees_per_tick;
        glout.mouseEventHandler(ev);
        if (!glout.pending()) glout.refresh();  // no more input waits: draw it all at once
    }
    return 0;
}
