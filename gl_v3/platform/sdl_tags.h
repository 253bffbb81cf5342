// What tells the library's own SDL user events apart: the address in their data1.
#pragma once

namespace tavro::detail::platform {

// Markers of records sent with post_event() (sdl_timer.cpp).
extern char post_tag;
// The periodic timer's ticks (sdl_timer.cpp).
extern char tick_tag;
// A tick with data1 `tag` was taken from the queue: if it is the library's own, the timer
// may post the next one.
void note_tick_read(const void* tag);

}  // namespace tavro::detail::platform
