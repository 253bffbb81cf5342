// The overlays: texts, labels, the colour bar and the panel of keys, laid out over the
// frame. This room rasterises text with FreeType and lays everything out on the CPU; it
// hands the renderer a list of items (OverlayList) and calls no graphics API itself.
#pragma once

#include "base/state.h"

#include <array>
#include <string>
#include <vector>

namespace tavro::detail {

// overlay/overlays.cpp
// The items of the overlay pass for a frame drawn `scale` buffer pixels per window pixel
// (1 in the window, more in pictures drawn larger): the labels, the texts, the colour bar
// and the panel, in that order. Empty while there is nothing to show. Made into the same
// arrays each time, so a frame that shows what it showed before allocates nothing.
const OverlayList& overlays_at(CanvasState& s, float scale);
// Records that what the overlay pass draws has changed (a frame kept for refresh() is
// then drawn again).
void overlay_changed(CanvasState& s);
// How many times their own sizes the overlays are drawn in window pixels: the factor that
// overlay_scale() set, or else max(1, min(width / 800, height / 600)) for the window's
// current size. Text sizes, the label's mark, the colour bar's measures and the panel's
// follow it; positions that the program gives (text()) do not.
float overlay_factor(const CanvasState& s);

// overlay/text.cpp
// The size in pixels of the box that `text` covers, `size` pixels a line (lines split at '\n').
struct TextBox {
    int width;
    int height;
};
TextBox measure_text(CanvasState& s, const std::string& text, float size);
// The width in pixels of one line of `text` at `size`, from the font's advances alone
// (nothing is rasterised or kept): for laying out many candidate lines.
int text_width(const std::string& text, float size);
// The text's colour (r, g, b) on the frame's background, for lines drawn beside text.
std::array<float, 3> text_colour(const CanvasState& s);
// Adds `text` with its box's top-left corner at window pixel (x, y) from the top-left,
// `size` pixels a line at the window's scale, in the colour that reads against the
// background (with a thin halo of the background's colour so it reads over the mesh too),
// rasterised at `scale` times that size; in `ink` (r, g, b from 0 to 1) where one is given.
void add_text(CanvasState& s, OverlayList& list, float x, float y, const std::string& text, float size, float scale,
              const float* ink = nullptr);
// Ends the frame whose list was just made: when many strings are kept, forgets those that
// the list does not draw (its items point into the kept strings, which stay). Costs time
// in proportion to the strings kept: at most 512, or those the frame drew.
void end_text_frame(CanvasState& s);

// overlay/colour_bar.cpp
// The marks of a bar from `low` to `high`, from low to high: the two ends, and between
// them about 3 to 6 round values (multiples of 1, 2 or 5 times a power of ten), labelled
// as shortly as tells them apart: "0.2", "-1", "2e11", "1.5e-9" (exponent form from a
// largest magnitude of 1e5, and below 1e-3). Equal ends give one mark.
std::vector<Tick> colour_bar_ticks(double low, double high);
// Where the bar's parts go in a window of width x height pixels, in pixels from its top
// left: the strip at the right edge (a share of the height, centred), the marks and
// labels right of it, the title above (starting over the strip, or ending at the right
// margin when longer). What does not fit gives way: marks between the
// ends whose labels would crowd, the title where the height is short, the labels (and
// the title) where they would take more than half the width; below 36 x 60 pixels (at
// factor 1) no bar.
// `label_widths` one per tick, each label and the title `text_height` pixels high, as
// measured at the bar's own text size; every measure (the margins, the strip's width, the
// marks, the gaps, the text's) is `factor` times its own (see overlay_factor()).
ColourBarLayout lay_out_colour_bar(int width, int height, const std::vector<Tick>& ticks,
                                   const std::vector<int>& label_widths, int text_height, int title_width,
                                   float factor = 1);
// The first column of the shown bar's part of the window (fit_view() fits the mesh left
// of it), or the window's width while no bar is drawn.
int colour_bar_left(const CanvasState& s);
// Hides or shows a bar that was set (the viewer's key b).
void set_colour_bar_hidden(CanvasState& s, bool hidden);
// The bar's items, while one is shown.
void add_colour_bar(CanvasState& s, OverlayList& list, float scale);

// overlay/panel.cpp
// Shows `rows` (keys and what they do) over the picture, left of the colour bar; no rows
// hide it.
void show_panel(CanvasState& s, const std::vector<key_binding>& rows);
// The panel's items, while one is shown.
void add_panel(CanvasState& s, OverlayList& list, float scale);

}  // namespace tavro::detail
