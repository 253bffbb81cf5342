// Synthetic input: SDL events pushed straight into SDL's queue, as SDL would report them.
#pragma once

#include <SDL.h>

namespace tavro_test {

// Puts hand-made events into SDL's queue, where they wait until the code under test reads them.
// Each helper fills in one event and passes it to push(), which works on a copy because
// SDL_PushEvent takes a pointer to non-const.
inline void push(const SDL_Event& e) {
    SDL_Event copy = e;
    SDL_PushEvent(&copy);
}

inline void push_key(int sym, bool pressed) {
    SDL_Event e{};
    e.type = pressed ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = pressed ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = static_cast<SDLKey>(sym);
    push(e);
}

// Positions are unsigned and movements signed: an x of -1 arrives as 65535, an xrel of -1 as -1.
// `state` is the mask of held buttons, independent of push_button().
inline void push_motion(int x, int y, int xrel, int yrel, Uint8 state = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.state = state;
    e.motion.x = static_cast<Uint16>(x);
    e.motion.y = static_cast<Uint16>(y);
    e.motion.xrel = static_cast<Sint16>(xrel);
    e.motion.yrel = static_cast<Sint16>(yrel);
    push(e);
}

// Sets the event type and the state field together, so a reader of either sees the same press or
// release.
inline void push_button(int button, bool pressed, int x = 0, int y = 0) {
    SDL_Event e{};
    e.type = pressed ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = static_cast<Uint8>(button);
    e.button.state = pressed ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = static_cast<Uint16>(x);
    e.button.y = static_cast<Uint16>(y);
    push(e);
}

// The type is cut to 8 bits, so it must be one of SDL's own event numbers.
inline void push_user(int type, int code) {
    SDL_Event e{};
    e.type = static_cast<Uint8>(type);
    e.user.code = code;
    push(e);
}

// The window manager's new size for the window.
inline void push_resize(int w, int h) {
    SDL_Event e{};
    e.type = SDL_VIDEORESIZE;
    e.resize.w = w;
    e.resize.h = h;
    push(e);
}

inline void push_quit() {
    SDL_Event e{};
    e.type = SDL_QUIT;
    push(e);
}

}  // namespace tavro_test
