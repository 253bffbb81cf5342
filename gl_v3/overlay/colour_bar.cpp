// The colour bar: the colours of a map from the low end of a range to its high end, with
// the ends' values and round values between them, over the frame at the window's right
// edge.

#include <algorithm>
#include <array>
#include <initializer_list>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "overlay/overlay.h"

namespace tavro {

namespace {

// The exponent of the power of ten at or below |v| (v finite, not 0): 2 for 100 and 999.
int decade(double v) {
    const double a = std::fabs(v);
    int e = static_cast<int>(std::floor(std::log10(a)));
    // log10 may round across a power of ten.
    if (std::pow(10.0, e) > a) --e;
    if (std::pow(10.0, e + 1) <= a) ++e;
    return e;
}

// Labels are written in exponent form (2e11, 1.5e-9) when the range's largest magnitude
// is at least kLongest or below kShortest: plain decimals would need more than five
// places then.
constexpr double kLongest = 1e5;
constexpr double kShortest = 1e-3;

bool in_exponent_form(double low, double high) {
    const double most = std::max(std::fabs(low), std::fabs(high));
    return most >= kLongest || (most > 0 && most < kShortest);
}

// Trailing zeros of a decimal fraction dropped, with its point when nothing follows it.
std::string without_trailing_zeros(std::string digits) {
    if (digits.find('.') == std::string::npos) return digits;
    digits.erase(digits.find_last_not_of('0') + 1);
    if (digits.back() == '.') digits.pop_back();
    return digits;
}

// `v` with enough digits to tell apart values `resolution` apart, and no more: "2",
// "0.25", "1.5e-9", "2e11"; never "-0".
std::string label(double v, double resolution, bool exponent) {
    const int e = exponent && v != 0 ? decade(v) : 0;
    const int digits = std::clamp(e - decade(resolution), 0, 17);
    char text[64];
    std::snprintf(text, sizeof text, exponent ? "%.*e" : "%.*f", digits, v);
    const std::string written = text;
    const std::size_t mark = written.find('e');
    std::string mantissa = without_trailing_zeros(written.substr(0, mark));
    if (mantissa == "-0") mantissa = "0";
    if (mark == std::string::npos || mantissa == "0") return mantissa;
    return mantissa + "e" + std::to_string(std::atoi(written.c_str() + mark + 1));
}

// The multiples of `step` strictly inside low to high (by more than rounding).
std::vector<double> multiples_inside(double low, double high, double step) {
    std::vector<double> values;
    const double slack = step * 1e-9;
    for (double k = std::floor(low / step); k <= std::ceil(high / step); ++k) {
        const double v = k * step;
        if (v > low + slack && v < high - slack) values.push_back(v == 0 ? 0 : v);
    }
    return values;
}

// How many of `values` lie more than a tenth of the range from both ends: the marks whose
// labels will not crowd the ends' labels and be dropped in a short bar.
std::size_t clear_of_the_ends(const std::vector<double>& values, double low, double high) {
    const double near = (high - low) / 10;
    return static_cast<std::size_t>(
        std::count_if(values.begin(), values.end(), [&](double v) { return v - low > near && high - v > near; }));
}

// Round values between the ends: the multiples of the largest step of 1, 2 or 5 times a
// power of ten that leaves at least kFewestInside of them clear of the ends (and those
// next to the ends); none where the ends are too close for their own digits.
constexpr std::size_t kFewestInside = 3;

std::vector<double> round_values_inside(double low, double high, double& step) {
    const int top = decade(high - low);
    for (int e = top; e >= top - 2; --e)
        for (const double m : {5.0, 2.0, 1.0}) {
            step = m * std::pow(10.0, e);
            std::vector<double> values = multiples_inside(low, high, step);
            if (clear_of_the_ends(values, low, high) >= kFewestInside) return values;
        }
    step = high - low;
    return {};
}

// An end's label: four significant digits, and as many places as the marks' labels.
std::string end_label(double v, double step, bool exponent) {
    const double resolution = v == 0 ? step / 10 : std::min(step / 10, std::fabs(v) * 1e-3);
    return label(v, resolution, exponent);
}

// The bar's measures in window pixels: the margin it keeps from the window's edges (and
// from the mesh fitted beside it), the strip's width, a mark's length, the gap between a
// mark and its label and between the title and the labels; the smallest strip that is
// drawn, and the share of the window's height that the strip takes where it can.
// All but the share grow with the overlays' factor (see overlay_factor()).
constexpr int kMargin = 10;
constexpr int kStripWidth = 16;
constexpr int kMarkLength = 5;
constexpr int kGap = 4;
constexpr int kShortestStrip = 40;
constexpr double kStripShare = 0.6;

// The measures above, and the text's, at a factor: whole window pixels.
struct Measures {
    int margin, strip_width, mark_length, gap, shortest_strip;
    int widest, text_height, title_width;
};

int times(int pixels, float factor) { return static_cast<int>(std::lround(static_cast<float>(pixels) * factor)); }

Measures measures_at(float factor, int widest, int text_height, int title_width) {
    return {times(kMargin, factor),      times(kStripWidth, factor), times(kMarkLength, factor),
            times(kGap, factor),         times(kShortestStrip, factor), times(widest, factor),
            times(text_height, factor), times(title_width, factor)};
}

// Drops the marks between the ends whose labels, `text_height` pixels high and centred
// on their marks, would come nearer than `gap` to a kept label (the ends are kept).
void drop_crowded_marks(detail::ColourBarLayout& l, int text_height, int gap) {
    const auto apart = [&](std::size_t a, std::size_t b) { return std::abs(l.marks[a].y - l.marks[b].y) >= text_height + gap; };
    const std::size_t last = l.marks.size() - 1;
    std::size_t previous = 0;  // the nearest kept mark below
    for (std::size_t i = 1; i < last; ++i) {
        l.marks[i].kept = apart(i, previous) && apart(i, last);
        if (l.marks[i].kept) previous = i;
    }
}

}  // namespace

namespace detail {

ColourBarLayout lay_out_colour_bar(int width, int height, const std::vector<Tick>& ticks,
                                   const std::vector<int>& label_widths, int text_height, int title_width, float factor) {
    ColourBarLayout l;
    const int widest = label_widths.empty() ? 0 : *std::max_element(label_widths.begin(), label_widths.end());
    const Measures m = measures_at(factor, widest, text_height, title_width);
    const int column = m.strip_width + m.mark_length + m.gap + m.widest;  // strip, marks and labels
    if (width < m.strip_width + 2 * m.margin || height - 2 * m.margin < m.shortest_strip || ticks.empty()) return l;
    l.drawn = true;
    const int label_overhang = (m.text_height + 1) / 2;  // of the end labels past the strip's ends
    l.labels = column + 2 * m.margin <= width / 2 && height - 2 * m.margin - 2 * label_overhang >= m.shortest_strip;
    const int overhang = l.labels ? label_overhang : 0;
    const int title_block = m.text_height + m.gap;
    l.title = l.labels && m.title_width > 0 && m.title_width + 2 * m.margin <= width &&
              height - 2 * m.margin - title_block - 2 * overhang >= m.shortest_strip;
    const int top = m.margin + (l.title ? title_block : 0) + overhang;  // the highest the strip may start
    const int room = height - m.margin - overhang - top;
    l.strip_height = std::min(room, std::max(m.shortest_strip, static_cast<int>(kStripShare * height)));
    l.strip_y = std::max(top, (height - l.strip_height) / 2);
    l.strip_x = width - m.margin - (l.labels ? column : m.strip_width);
    l.strip_width = m.strip_width;
    l.mark_length = m.mark_length;
    l.label_x = l.strip_x + m.strip_width + m.mark_length + m.gap;
    l.title_x = std::min(l.strip_x, width - m.margin - m.title_width);  // over the strip where it fits
    l.title_y = l.strip_y - overhang - title_block;
    l.left = std::min(l.strip_x, l.title ? l.title_x : width) - m.margin;
    const double span = ticks.back().value - ticks.front().value;
    for (const Tick& t : ticks) {
        const double up = span > 0 ? (t.value - ticks.front().value) / span : 0.5;
        l.marks.push_back({static_cast<int>(std::lround(l.strip_y + l.strip_height * (1 - up))), l.labels});
    }
    if (l.labels && l.marks.size() > 2) drop_crowded_marks(l, m.text_height, m.gap);
    return l;
}

std::vector<Tick> colour_bar_ticks(double low, double high) {
    const bool exponent = in_exponent_form(low, high);
    const double span = high - low;
    if (!(span > 0) || !std::isfinite(span)) {
        const double magnitude = std::fabs(low) > 0 ? std::fabs(low) : 1;
        return {{low, end_label(low, magnitude, exponent)}};
    }
    double step = span;
    const std::vector<double> inside = round_values_inside(low, high, step);
    std::vector<Tick> ticks = {{low, end_label(low, step, exponent)}};
    for (const double v : inside) ticks.push_back({v, label(v, step, exponent)});
    ticks.push_back({high, end_label(high, step, exponent)});
    return ticks;
}

}  // namespace detail

namespace {

// The size of the bar's text, in pixels a line.
constexpr float kTextSize = 13;

// The bar's text measured: the labels of its marks and its title.
void measure(detail::CanvasState& s) {
    detail::ColourBarState& bar = s.colour_bar;
    const detail::TextBox title = detail::measure_text(s, bar.title, kTextSize);
    bar.title_width = bar.title.empty() ? 0 : title.width;
    bar.text_height = title.height;
    bar.label_widths.clear();
    for (const detail::Tick& t : bar.ticks) {
        const detail::TextBox box = detail::measure_text(s, t.label, kTextSize);
        bar.label_widths.push_back(box.width);
        bar.text_height = std::max(bar.text_height, box.height);
    }
}

// The strip's rows: one a colour (at least two, the ends), each mixed linearly into the
// next, the low end at the bottom.
std::size_t strip_rows(const detail::ColourBarState& bar) { return std::max<std::size_t>(bar.colours.size() / 3, 2); }

void set_strip_colours(detail::ColourBarState& bar) {
    const std::size_t count = bar.colours.size() / 3;
    bar.strip_colours.clear();
    for (std::size_t row = 0; row < strip_rows(bar); ++row) {
        const float* c = &bar.colours[3 * std::min(row, count - 1)];
        bar.strip_colours.insert(bar.strip_colours.end(), {c[0], c[1], c[2], c[0], c[1], c[2]});
    }
}

void set_strip_corners(detail::ColourBarState& bar) {
    const detail::ColourBarLayout& l = bar.layout.layout;
    const std::size_t rows = strip_rows(bar);
    const float left = static_cast<float>(l.strip_x), right = left + static_cast<float>(l.strip_width);
    bar.strip_corners.clear();
    for (std::size_t row = 0; row < rows; ++row) {
        const float up = static_cast<float>(row) / static_cast<float>(rows - 1);
        const float y = static_cast<float>(l.strip_y) + (1 - up) * static_cast<float>(l.strip_height);
        bar.strip_corners.insert(bar.strip_corners.end(), {left, y, right, y});
    }
}

// The strip: its corners' positions and colours stay in the bar's state while the frame
// is drawn.
void add_strip(const detail::ColourBarState& bar, detail::OverlayList& list) {
    detail::OverlayItem strip{};
    strip.kind = detail::OverlayItem::strip;
    strip.corners = bar.strip_corners.data();
    strip.colours = bar.strip_colours.data();
    strip.count = static_cast<int>(2 * strip_rows(bar));
    list.items.push_back(strip);
}

// An item of `kind` in the text's colour over the (x, y) ends `ends`, kept in the list's points.
void add_lines(const detail::CanvasState& s, detail::OverlayList& list, detail::OverlayItem::Kind kind,
               std::initializer_list<float> ends) {
    detail::OverlayItem item{};
    item.kind = kind;
    const std::array<float, 3> colour = detail::text_colour(s);
    std::copy(colour.begin(), colour.end(), item.rgb);
    item.first = static_cast<int>(list.points.size() / 2);
    item.count = static_cast<int>(ends.size() / 2);
    list.points.insert(list.points.end(), ends);
    list.items.push_back(item);
}

// The outline around the strip and the marks beside it, in the text's colour; lines on
// pixel centres.
void add_outline_and_marks(const detail::CanvasState& s, const detail::ColourBarLayout& l, detail::OverlayList& list) {
    const float left = static_cast<float>(l.strip_x) - 0.5f, right = left + static_cast<float>(l.strip_width) + 1;
    const float top = static_cast<float>(l.strip_y) - 0.5f, bottom = top + static_cast<float>(l.strip_height) + 1;
    add_lines(s, list, detail::OverlayItem::outline, {left, top, right, top, right, bottom, left, bottom});
    add_lines(s, list, detail::OverlayItem::ticks, {});
    detail::OverlayItem& ticks = list.items.back();
    for (const detail::ColourBarLayout::Mark& m : l.marks)
        if (m.kept) {
            const float y = static_cast<float>(m.y) + 0.5f;
            list.points.insert(list.points.end(), {right, y, right + static_cast<float>(l.mark_length), y});
            ticks.count += 2;
        }
}

// The labels beside their marks and the title above, at the overlays' factor.
void add_words(detail::CanvasState& s, const detail::ColourBarLayout& l, detail::OverlayList& list, float scale) {
    const std::vector<detail::Tick>& ticks = s.colour_bar.ticks;
    const float size = kTextSize * detail::overlay_factor(s);
    for (std::size_t i = 0; i < ticks.size(); ++i) {
        if (!l.marks[i].kept) continue;
        const detail::TextBox box = detail::measure_text(s, ticks[i].label, size);
        detail::add_text(s, list, static_cast<float>(l.label_x), static_cast<float>(l.marks[i].y - box.height / 2),
                         ticks[i].label, size, scale);
    }
    if (l.title)
        detail::add_text(s, list, static_cast<float>(l.title_x), static_cast<float>(l.title_y), s.colour_bar.title, size,
                         scale);
}

detail::LayoutKey layout_key(const detail::CanvasState& s) {
    return {s.window.width, s.window.height, 0, detail::overlay_factor(s)};
}

// The text is measured at kTextSize; the layout scales its measures with the rest.
detail::ColourBarLayout lay_out(const detail::CanvasState& s) {
    const detail::ColourBarState& bar = s.colour_bar;
    return detail::lay_out_colour_bar(s.window.width, s.window.height, bar.ticks, bar.label_widths, bar.text_height,
                                      bar.title_width, detail::overlay_factor(s));
}

// The bar's layout for the window's current size and the overlays' factor, laid out again
// only when either has changed since it was last laid out.
const detail::ColourBarLayout& colour_bar_layout(detail::CanvasState& s) {
    detail::ColourBarState& bar = s.colour_bar;
    if (!bar.layout.valid_for(layout_key(s))) {
        bar.layout = {layout_key(s), lay_out(s)};
        set_strip_corners(bar);
    }
    return bar.layout.layout;
}

}  // namespace

namespace detail {

int colour_bar_left(const CanvasState& s) {
    if (!s.colour_bar.shown()) return s.window.width;
    const Laid<ColourBarLayout>& kept = s.colour_bar.layout;
    const ColourBarLayout l = kept.valid_for(layout_key(s)) ? kept.layout : lay_out(s);
    return l.drawn ? l.left : s.window.width;
}

void set_colour_bar_hidden(CanvasState& s, bool hidden) {
    if (!s.colour_bar.colours.empty()) s.colour_bar.hidden = hidden;
    overlay_changed(s);
}

void add_colour_bar(CanvasState& s, OverlayList& list, float scale) {
    if (!s.colour_bar.shown()) return;
    const ColourBarLayout& l = colour_bar_layout(s);
    if (!l.drawn) return;
    add_strip(s.colour_bar, list);
    add_outline_and_marks(s, l, list);
    add_words(s, l, list, scale);
}

}  // namespace detail

namespace {

// A colour component from 0 to 1; NaN gives 0.
float component(float v) { return v > 0 ? std::min(v, 1.0f) : 0.0f; }

}  // namespace

bool GLcanvas::colour_bar(const std::vector<float>& Colours, double Low, double High, const std::string& Title) {
    if (Colours.size() < 3) {
        hide_colour_bar();
        return true;
    }
    if (!std::isfinite(Low) || !std::isfinite(High) || Low > High) return false;
    detail::ColourBarState& bar = state->colour_bar;
    bar.colours.resize(Colours.size() / 3 * 3);
    std::transform(Colours.begin(), Colours.begin() + static_cast<std::ptrdiff_t>(bar.colours.size()),
                   bar.colours.begin(), component);
    bar.title = Title;
    bar.ticks = detail::colour_bar_ticks(Low, High);
    measure(*state);
    set_strip_colours(bar);
    bar.layout = {};
    detail::overlay_changed(*state);
    return true;
}

void GLcanvas::hide_colour_bar() {
    state->colour_bar = {};
    detail::overlay_changed(*state);
}

bool GLcanvas::colour_bar_shown() const { return state->colour_bar.shown(); }

}  // namespace tavro
