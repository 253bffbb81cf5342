// Text over the mesh: text(), label() and clear_text(), and the strings made for them.
//
// A string is rasterised at the size it is drawn (overlay/glyphs.cpp) into a coverage
// map with a thin halo around it; the two are blended into an RGBA image in the text's
// and the background's colours, which the renderer draws as it is. Each image is kept
// per (string, pixel size) in the canvas's text store, so a frame draws text it has drawn
// before without rasterising it again: the store keeps every string the last frame drew,
// and forgets the others once it holds more than kMostKept.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "base/output.h"
#include "overlay/glyphs.h"
#include "overlay/overlay.h"

namespace tavro {

namespace {

// An RGB colour from 0 to 1.
struct Colour {
    float rgb[3];
    bool operator==(const Colour& o) const { return std::equal(rgb, rgb + 3, o.rgb); }
};

// The text's colour for the background: black on light backgrounds, white on dark ones.
Colour ink_colour(const Colour& background) {
    const float luminance = 0.2126f * background.rgb[0] + 0.7152f * background.rgb[1] + 0.0722f * background.rgb[2];
    const float v = luminance > 0.5f ? 0.0f : 1.0f;
    return {{v, v, v}};
}

// A string ready to draw: its coverage and halo, and the RGBA image (rows bottom up, as
// as the renderer draws them) blended from them for the colours it was last drawn in.
struct Rendered {
    detail::Coverage ink;
    detail::Coverage halo;
    int radius = 0;
    Colour background = {{-1, -1, -1}};
    std::vector<std::uint8_t> rgba;
    std::uint64_t frame = 0;  // the last frame that drew or measured it (TextStore::frame)
};

// The text over its halo: the ink's colour where the ink covers, the background's colour
// in the halo around it.
void blend_image(Rendered& r, const Colour& ink, const Colour& background) {
    r.rgba.assign(static_cast<std::size_t>(r.halo.width) * r.halo.height * 4, 0);
    for (int y = 0; y < r.halo.height; ++y)
        for (int x = 0; x < r.halo.width; ++x) {
            const int ix = x - r.radius, iy = y - r.radius;
            const bool inside = ix >= 0 && iy >= 0 && ix < r.ink.width && iy < r.ink.height;
            const float c = inside ? r.ink.at(ix, iy) / 255.0f : 0.0f;
            const float h = r.halo.at(x, y) / 255.0f;
            const float alpha = c + h * (1 - c);
            std::uint8_t* out = &r.rgba[(static_cast<std::size_t>(r.halo.height - 1 - y) * r.halo.width + x) * 4];
            for (int k = 0; k < 3; ++k) {
                const float v = alpha > 0 ? (ink.rgb[k] * c + background.rgb[k] * h * (1 - c)) / alpha : 0;
                out[k] = static_cast<std::uint8_t>(std::lround(v * 255));
            }
            out[3] = static_cast<std::uint8_t>(std::lround(alpha * 255));
        }
    r.background = background;
}

// A string at a line height in pixels in an ink (8-bit r, g, b packed); looked up by a
// reference to the caller's string, so that a frame that draws strings drawn before
// allocates nothing.
struct StringAtSize {
    std::string text;
    int line;
    std::uint32_t ink;
};
struct StringAtSizeView {
    const std::string& text;
    int line;
    std::uint32_t ink;
};
struct BySizeThenText {
    using is_transparent = void;
    template <class A, class B>
    bool operator()(const A& a, const B& b) const {
        return std::tie(a.line, a.ink, a.text) < std::tie(b.line, b.ink, b.text);
    }
};

std::uint32_t packed(const Colour& c) {
    std::uint32_t v = 0;
    for (const float component : c.rgb) v = v << 8 | static_cast<std::uint32_t>(std::lround(component * 255));
    return v;
}

// The line height in pixels that `size` asks for: sizes from 1 to 1024 pixels, NaN 16.
int line_pixels(float size) {
    if (!(size >= 1)) return size < 1 ? 1 : 16;
    return static_cast<int>(std::lround(std::min(size, 1024.0f)));
}

}  // namespace

namespace detail {

// The strings drawn so far, each marked with the last frame that used it. Frames draw the
// same strings again and again; a program that draws ever new ones (a counter) would fill
// the store, so once it holds more than kMostKept strings, those the frame just made did
// not use are forgotten: it holds at most kMostKept strings or those of one frame.
struct TextStore {
    std::map<StringAtSize, Rendered, BySizeThenText> strings;
    std::uint64_t frame = 1;  // the frame whose overlays are being made
};

}  // namespace detail

namespace {

constexpr std::size_t kMostKept = 512;

// The canvas's store, made with the first string (which says once if the font is missing).
detail::TextStore& store_of(detail::CanvasState& s) {
    if (!s.text_store) {
        s.text_store = std::make_shared<detail::TextStore>();
        if (!detail::font_available()) detail::report(s, "the built-in font cannot be read: text is not drawn\n");
    }
    return *s.text_store;
}

Rendered& rendered(detail::CanvasState& s, const std::string& text, int line, const Colour& ink) {
    detail::TextStore& store = store_of(s);
    auto& strings = store.strings;
    const std::uint64_t frame = store.frame;
    const auto found = strings.find(StringAtSizeView{text, line, packed(ink)});
    if (found != strings.end()) {
        found->second.frame = frame;
        return found->second;
    }
    Rendered& r = strings[StringAtSize{text, line, packed(ink)}];
    r.frame = frame;
    r.ink = detail::rasterise(text, line);
    r.radius = std::max(1, static_cast<int>(std::lround(line / 16.0)));
    r.halo = detail::halo_of(r.ink, r.radius);
    return r;
}

Colour background_colour(const detail::CanvasState& s) {
    const float* bg = s.drawing.background;
    return {{bg[0], bg[1], bg[2]}};
}

}  // namespace

namespace detail {

void end_text_frame(CanvasState& s) {
    if (!s.text_store) return;
    TextStore& store = *s.text_store;
    if (store.strings.size() > kMostKept)
        for (auto it = store.strings.begin(); it != store.strings.end();)
            it = it->second.frame == store.frame ? std::next(it) : store.strings.erase(it);
    ++store.frame;
}

std::array<float, 3> text_colour(const CanvasState& s) {
    const Colour ink = ink_colour(background_colour(s));
    return {ink.rgb[0], ink.rgb[1], ink.rgb[2]};
}

TextBox measure_text(CanvasState& s, const std::string& text, float size) {
    const Rendered& r = rendered(s, text, line_pixels(size), ink_colour(background_colour(s)));
    return {r.ink.width, r.ink.height};
}

int text_width(const std::string& text, float size) { return line_width(text, line_pixels(size)); }

void add_text(CanvasState& s, OverlayList& list, float x, float y, const std::string& text, float size, float scale,
              const float* ink) {
    const Colour background = background_colour(s);
    const Colour colour = ink ? Colour{{ink[0], ink[1], ink[2]}} : ink_colour(background);
    Rendered& r = rendered(s, text, line_pixels(size * scale), colour);
    if (r.ink.width == 0) return;
    if (!(r.background == background)) blend_image(r, colour, background);
    OverlayItem item{};
    item.kind = OverlayItem::image;
    item.x = static_cast<float>(std::lround(x * scale) - r.radius);
    item.y = static_cast<float>(std::lround((static_cast<float>(s.window.height) - y) * scale) - r.ink.height - r.radius);
    item.width = r.halo.width;
    item.height = r.halo.height;
    item.rgba = r.rgba.data();
    list.items.push_back(item);
}

}  // namespace detail

void GLcanvas::text(int x, int y, const std::string& Text, float Size) {
    state->text.texts.push_back({x, y, Text, Size});
    detail::overlay_changed(*state);
}

void GLcanvas::label(float x, float y, float z, const std::string& Text, float Size) {
    state->text.labels.push_back({{x, y, z}, Text, Size});
    detail::overlay_changed(*state);
}

void GLcanvas::label_style(bool always_shown, bool mark, float r, float g, float b) {
    detail::TextState& t = state->text;
    t.labels_always_shown = always_shown;
    t.label_marks = mark;
    const bool coloured = r >= 0 && g >= 0 && b >= 0;
    if (coloured)
        t.label_colour = std::array<float, 3>{std::min(r, 1.0f), std::min(g, 1.0f), std::min(b, 1.0f)};
    else
        t.label_colour.reset();
    detail::overlay_changed(*state);
}

void GLcanvas::clear_text() {
    state->text.texts.clear();
    state->text.labels.clear();
    detail::overlay_changed(*state);
}

}  // namespace tavro
