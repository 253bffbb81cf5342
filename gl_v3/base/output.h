// The one channel through which the library writes: failure lines to stderr after the
// program's prefix (GLcanvas::error_prefix()), and the lines that programs read to
// stdout (the viewer's picture names and picks, the timer's failure), each written whole
// and flushed. No other file of the library writes to a stream.
#pragma once

#include "base/state.h"

namespace tavro::detail {

// A failure line (printf-style, `format` with its own line end) on stderr, after the prefix.
void report(const CanvasState& s, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Lines for the program's reader on stdout, as they are.
void say(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace tavro::detail
