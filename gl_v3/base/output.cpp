/*
 * Both variadic functions pass their arguments as a va_list to one shared writer.
 */
#include "base/output.h"

#include <cstdarg>
#include <cstdio>

namespace tavro::detail {

namespace {

// The prefix goes through fputs, so a % in it stays literal; vfprintf uses up `args`, leaving
// callers only va_end.
void write_to(std::FILE* f, const char* prefix, const char* format, va_list args) {
    std::fputs(prefix, f);
    std::vfprintf(f, format, args);
    std::fflush(f);
}

}  // namespace

void report(const CanvasState& s, const char* format, ...) {
    va_list args;
    va_start(args, format);
    write_to(stderr, s.error_prefix.c_str(), format, args);
    va_end(args);
}

// The empty prefix adds nothing to the text.
void say(const char* format, ...) {
    va_list args;
    va_start(args, format);
    write_to(stdout, "", format, args);
    va_end(args);
}

}  // namespace tavro::detail
