// The panel: a list of keys and what they do over the picture (the viewer's key h shows
// its keys and mouse buttons), the keys in one column and their words, wrapped left of
// the colour bar (or the window's right edge), in the next; as large as kPanelSize pixels
// a line (times the overlays' factor), smaller where the window is too low for every line.

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "overlay/overlay.h"

namespace tavro {

namespace {

constexpr float kPanelSize = 14, kSmallestPanelSize = 8, kPanelMargin = 10;

// Words of `text` wrapped into lines of at most `width` pixels at `size` (a word wider
// than that stands alone on its line). A line is as wide as its words and the spaces
// between them: each word is measured once.
std::vector<std::string> wrapped(const std::string& text, float width, float size) {
    const auto space = static_cast<float>(detail::text_width(" ", size));
    std::vector<std::string> lines(1);
    float used = 0;
    std::istringstream words(text);
    for (std::string word; words >> word;) {
        const auto word_width = static_cast<float>(detail::text_width(word, size));
        if (lines.back().empty()) {
            lines.back() = word;
            used = word_width;
        } else if (used + space + word_width <= width) {
            lines.back() += " " + word;
            used += space + word_width;
        } else {
            lines.push_back(word);
            used = word_width;
        }
    }
    return lines;
}

// The rows laid out at `size` left of the column `right`, `margin` pixels from the
// window's edges and the bar: the key column as wide as its widest key.
detail::PanelLayout lay_out_rows(const std::vector<key_binding>& rows, int right, float size, float margin) {
    detail::PanelLayout layout{size, 0, margin, {}, {}};
    int widest_key = 0;
    for (const key_binding& row : rows) widest_key = std::max(widest_key, detail::text_width(row.keys, size));
    layout.words_x = margin + static_cast<float>(widest_key) + size;
    const float words_width = static_cast<float>(right) - layout.words_x - margin;
    for (const key_binding& row : rows) {
        const std::vector<std::string> lines = wrapped(row.action, words_width, size);
        layout.keys += row.keys + std::string(lines.size(), '\n');
        for (const std::string& line : lines) layout.words += line + '\n';
    }
    return layout;
}

// The rows left of the column `right` in a window `height` pixels high, at `factor` times
// their own sizes, smaller where they would not fit at that.
detail::PanelLayout lay_out_panel(const std::vector<key_binding>& rows, int right, int height, float factor) {
    const float size = kPanelSize * factor, margin = std::round(kPanelMargin * factor);
    detail::PanelLayout layout = lay_out_rows(rows, right, size, margin);
    const auto lines = static_cast<float>(std::count(layout.words.begin(), layout.words.end(), '\n'));
    const float room = static_cast<float>(height) - 2 * margin;
    if (lines * size > room)
        layout = lay_out_rows(rows, right, std::max(kSmallestPanelSize * factor, std::floor(room / lines)), margin);
    return layout;
}

}  // namespace

namespace detail {

void show_panel(CanvasState& s, const std::vector<key_binding>& rows) {
    s.panel = {rows, {}};
    overlay_changed(s);
}

void add_panel(CanvasState& s, OverlayList& list, float scale) {
    PanelState& panel = s.panel;
    if (panel.rows.empty()) return;
    const LayoutKey key{s.window.width, s.window.height, colour_bar_left(s), overlay_factor(s)};
    if (!panel.layout.valid_for(key)) panel.layout = {key, lay_out_panel(panel.rows, key.right, key.height, key.scale)};
    const PanelLayout& layout = panel.layout.layout;
    add_text(s, list, layout.margin, layout.margin, layout.keys, layout.size, scale);
    add_text(s, list, layout.words_x, layout.margin, layout.words, layout.size, scale);
}

}  // namespace detail

}  // namespace tavro
