// Glyphs: text rasterised on the CPU by FreeType from the font built into the library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tavro::detail {

// Coverage from 0 to 255 of width x height pixels, rows from the top down.
struct Coverage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> value;
    std::uint8_t& at(int x, int y) { return value[static_cast<std::size_t>(y) * width + x]; }
    std::uint8_t at(int x, int y) const { return value[static_cast<std::size_t>(y) * width + x]; }
};

// Whether the built-in font could be opened (without it, text is not drawn).
bool font_available();
// The width in pixels of one line of UTF-8 `text` with lines `line` pixels high, from the
// font's advances and kerning alone (nothing is rasterised).
int line_width(const std::string& text, int line);
// `text` (UTF-8, lines split at '\n'; a byte that starts no valid sequence shows as
// U+FFFD) rasterised with lines `line` pixels high into a box that holds it exactly.
Coverage rasterise(const std::string& text, int line);
// How many times rasterise() has run in this process: for tests of what the text store
// keeps from frame to frame.
std::size_t rasterise_calls();
// The halo: `ink` grown by `radius` pixels on every side (the largest coverage within a
// square of that radius), in a box `radius` pixels larger on each side.
Coverage halo_of(const Coverage& ink, int radius);

}  // namespace tavro::detail
