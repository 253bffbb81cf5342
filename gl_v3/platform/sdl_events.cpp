// SDL 1.2's events, turned into the stream's: records, markers of posted records, the
// close request, new sizes and damage.

#include <SDL.h>

#include <algorithm>
#include <cstdint>

#include "platform/platform.h"
#include "platform/sdl_tags.h"

namespace tavro::detail::platform {

namespace {

// Fills `ev` from one SDL input event; true if the event is a record of the stream. Key
// events with symbol 0 and every kind that the stream does not report are passed over
// and leave `ev` untouched.
bool fill_input(const SDL_Event& se, event& ev) {
    switch (se.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        // SDL 1.2's key symbols are the values of tavro's key codes.
        const auto symbol = static_cast<std::int32_t>(se.key.keysym.sym);
        if (symbol == 0) return false;
        ev.type = ev_key;
        ev.keycode = se.type == SDL_KEYUP ? -symbol : symbol;
        return true;
    }
    case SDL_MOUSEMOTION:
        ev.type = ev_mouse;
        ev.pos_x = se.motion.x;
        ev.pos_y = se.motion.y;
        ev.rel_x = se.motion.xrel;
        ev.rel_y = se.motion.yrel;
        return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        ev.type = ev_mouse;
        ev.button = se.button.button * (se.button.state ? 1 : -1);
        ev.pos_x = se.button.x;
        ev.pos_y = se.button.y;
        return true;
    default:
        return false;
    }
}

// One SDL event as the stream sees it. A user event is a posted record's marker, or else
// a tick: the library's own, or one that other code posted, which reads as a tick too.
Event translate(const SDL_Event& se) {
    Event e;
    switch (se.type) {
    case SDL_QUIT: e.kind = Event::quit; break;
    case SDL_VIDEORESIZE:
        e.kind = Event::resized;
        e.width = se.resize.w;
        e.height = se.resize.h;
        break;
    case SDL_VIDEOEXPOSE: e.kind = Event::exposed; break;
    case SDL_USEREVENT:
        if (se.user.data1 == &post_tag) {
            e.kind = Event::posted;
            e.number = static_cast<unsigned>(se.user.code);
            break;
        }
        note_tick_read(se.user.data1);
        e.kind = Event::input;
        e.record.type = ev_timer;
        e.record.time = se.user.code;
        break;
    default:
        if (fill_input(se, e.record)) e.kind = Event::input;
        break;
    }
    return e;
}

// SDL_WaitEvent without its polling: SDL 1.2 looks at its queue every 10 ms while it
// waits. What SDL already holds is read first; only then does the thread sleep on the
// window's display connection. Without one, SDL's own wait is used.
bool next_sdl_event(int display_fd, SDL_Event& se) {
    if (!can_sleep_on(display_fd)) return SDL_WaitEvent(&se) != 0;
    for (;;) {
        SDL_PumpEvents();  // reads everything the connection holds into SDL's queue
        const int n = SDL_PeepEvents(&se, 1, SDL_GETEVENT, SDL_ALLEVENTS);
        if (n != 0) return n > 0;
        sleep_until_input(display_fd);
    }
}

// Takes every event of `mask` waiting in SDL's queue; the last one in `last`, if any.
bool take_queued(Uint32 mask, SDL_Event& last) {
    bool took = false;
    while (SDL_PeepEvents(&last, 1, SDL_GETEVENT, mask) > 0) took = true;
    return took;
}

// True if reading `se` makes a read of the stream return: a record, a marker, or the
// close request.
bool ends_a_read(const SDL_Event& se) {
    event scratch{};
    return se.type == SDL_QUIT || se.type == SDL_USEREVENT || fill_input(se, scratch);
}

}  // namespace

bool next_event(int display_fd, Event& e) {
    SDL_Event se;
    if (!next_sdl_event(display_fd, se)) return false;
    e = translate(se);
    return true;
}

bool take_waiting_resizes(Event& e) {
    SDL_Event last;
    if (!take_queued(SDL_VIDEORESIZEMASK, last)) return false;
    e = translate(last);
    return true;
}

void drop_waiting_exposures() {
    SDL_Event exposure;
    take_queued(SDL_VIDEOEXPOSEMASK, exposure);
}

bool record_waiting() {
    // SDL holds at most 128 waiting events, so one look sees the whole queue. Events that
    // the stream passes over stay where they are: the next read skips them as usual.
    SDL_Event waiting[128];
    SDL_PumpEvents();
    const int n = SDL_PeepEvents(waiting, 128, SDL_PEEKEVENT, SDL_ALLEVENTS);
    return std::any_of(waiting, waiting + std::max(n, 0), ends_a_read);
}

bool post_marker(unsigned number) {
    SDL_Event marker{};
    marker.type = SDL_USEREVENT;
    marker.user.code = static_cast<int>(number);
    marker.user.data1 = &post_tag;
    if (SDL_PushEvent(&marker) != 0) return false;
    wake_reader();
    return true;
}

}  // namespace tavro::detail::platform
