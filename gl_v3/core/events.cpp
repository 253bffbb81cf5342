// The event stream: the platform's events turned into records, the reader's wait, the
// periodic timer and the records a program sends itself (post_event()).

#include <cstdint>
#include <mutex>

#include "base/output.h"
#include "core/core.h"
#include "platform/platform.h"

namespace tavro {

namespace {

// Records sent with post_event(). Each one waits here while a marker carrying the
// record's number waits in the platform's queue, so that it is read in its place among
// the other events. The queue holds at most 128 events, so 128 places are enough and
// nothing is allocated. A record whose marker was taken from the queue by other code is
// passed over when a later marker is read.
struct Posted {
    std::mutex lock;
    event records[128] = {};
    std::uint32_t numbers[128] = {};
    std::size_t first = 0, count = 0;
    std::uint32_t next_number = 0;
} posted;

// Takes the record whose marker carries `number`, and those left before it; false if it
// is gone.
bool take_posted(unsigned number, event& ev) {
    std::lock_guard<std::mutex> hold(posted.lock);
    while (posted.count > 0) {
        const std::size_t at = posted.first;
        posted.first = (posted.first + 1) % 128;
        --posted.count;
        if (posted.numbers[at] == number) {
            ev = posted.records[at];
            return true;
        }
    }
    return false;
}

// The pointer's place in the last mouse record read (for the pick key).
void note_pointer(detail::InputState& in, const event& ev) {
    if (ev.type != ev_mouse) return;
    in.pointer_seen = true;
    in.pointer_x = ev.pos_x;
    in.pointer_y = ev.pos_y;
}

// What the reader does with the window's own events: a new size, damage to repair. A
// burst of new sizes (a border being dragged) is made once, at the last size. A size of
// 0 leaves the choice to the program (some window managers say so): it keeps its own.
void window_event(GLcanvas& canvas, detail::CanvasState& s, detail::platform::Event e) {
    if (e.kind == detail::platform::Event::resized) {
        detail::platform::take_waiting_resizes(e);
        if (e.width > 0 && e.height > 0) detail::resize(canvas, s, e.width, e.height);
    }
    if (e.kind == detail::platform::Event::exposed) canvas.refresh();
}

}  // namespace

GLcanvas& GLcanvas::wait_event(event& ev) {
    using detail::platform::Event;
    static const event nullev = {};
    ev = nullev;
    detail::InputState& in = state->input;
    bool got = false;
    while (!got && !in.quit) {
        Event e;
        if (!detail::platform::next_event(state->window.display_fd, e) || e.kind == Event::quit) {
            in.quit = true;
            break;
        }
        if (e.kind == Event::input) {
            ev = e.record;
            got = true;
        } else if (e.kind == Event::posted) {
            got = take_posted(e.number, ev);
        } else {
            window_event(*this, *state, e);
        }
        if (got) note_pointer(in, ev);
    }
    return *this;
}

bool GLcanvas::pending() { return state->input.quit || detail::platform::record_waiting(); }

void GLcanvas::timer(int wait) {
    detail::platform::stop_timer();
    if (wait <= 0) return;
    std::string error;
    if (!detail::platform::start_timer(wait, error)) detail::say("err:\n%s\n\n", error.c_str());
}

bool GLcanvas::post_event(const event& ev) {
    std::lock_guard<std::mutex> hold(posted.lock);
    if (posted.count == 128 || !detail::platform::post_marker(posted.next_number)) return false;
    const std::size_t at = (posted.first + posted.count) % 128;
    posted.records[at] = ev;
    posted.numbers[at] = posted.next_number++;
    ++posted.count;
    return true;
}

}  // namespace tavro
