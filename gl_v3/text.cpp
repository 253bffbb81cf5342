// Text over the mesh: strings rasterised by FreeType from the font built into the library,
// drawn in the overlay pass that ends every frame; text(), label() and clear_text().
//
// A string is rasterised on the CPU at the size it is drawn (never a bitmap scaled up)
// into a coverage map, and a thin halo is grown around it; the two are blended into an
// RGBA image in the text's and the background's colours and drawn with glDrawPixels.
// Each image is kept per (string, pixel size), so a frame draws text it has drawn before
// without rasterising it again.

#include <SDL_opengl.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "internal.h"

namespace tavro {

namespace {

// The font, opened once from the bytes built into the library. Null face when FreeType
// cannot open it (reported once); text then draws nothing.
struct Font {
    FT_Library library = nullptr;
    FT_Face face = nullptr;

    Font() {
        const long size = static_cast<long>(detail::tavro_font_bytes_end - detail::tavro_font_bytes);
        if (FT_Init_FreeType(&library) != 0 || FT_New_Memory_Face(library, detail::tavro_font_bytes, size, 0, &face) != 0) {
            face = nullptr;
            std::fprintf(stderr, "tavro: the built-in font cannot be read: text is not drawn\n");
        }
    }
    ~Font() {
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;
};

FT_Face font_face() {
    static Font font;
    return font.face;
}

// Code points of UTF-8 text; a byte that starts no valid sequence gives U+FFFD.
std::vector<char32_t> code_points(const std::string& text) {
    std::vector<char32_t> points;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const int extra = lead < 0x80 ? 0 : (lead >> 5) == 6 ? 1 : (lead >> 4) == 14 ? 2 : (lead >> 3) == 30 ? 3 : -1;
        char32_t point = extra == 0 ? lead : extra == 1 ? lead & 0x1f : extra == 2 ? lead & 0x0f : lead & 0x07;
        bool valid = extra >= 0 && i + extra < text.size();
        for (int k = 1; valid && k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            valid = (next & 0xc0) == 0x80;
            point = (point << 6) | (next & 0x3f);
        }
        points.push_back(valid ? point : U'\uFFFD');
        i += valid ? 1 + extra : 1;
    }
    return points;
}

// Coverage from 0 to 255 of width x height pixels, rows from the top down.
struct Coverage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> value;
    std::uint8_t& at(int x, int y) { return value[static_cast<std::size_t>(y) * width + x]; }
    std::uint8_t at(int x, int y) const { return value[static_cast<std::size_t>(y) * width + x]; }
};

// One line's glyphs, each with its pen position in 26.6 fixed point.
struct PlacedGlyph {
    FT_UInt index;
    FT_Pos pen;
};

// Sets the face's size so that a line (ascender to descender) is `line` pixels high;
// returns the baseline's distance from the line's top, in pixels.
int set_line_height(FT_Face face, int line) {
    const double span = static_cast<double>(face->ascender - face->descender);
    const double em = line * face->units_per_EM / span;
    FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(std::lround(em * 64)), 72, 72);
    return static_cast<int>(std::lround(line * face->ascender / span));
}

// How far the font moves `next` towards (negative) or away from `previous` when they
// stand side by side ("AV", "To"), in 26.6 fixed point rounded to whole pixels; 0 for the
// first glyph of a line or a font without kerning.
FT_Pos kerning(FT_Face face, const std::vector<PlacedGlyph>& previous, FT_UInt next) {
    FT_Vector delta{0, 0};
    if (!previous.empty() && FT_HAS_KERNING(face))
        FT_Get_Kerning(face, previous.back().index, next, FT_KERNING_DEFAULT, &delta);
    return delta.x;
}

// The glyphs of one line, placed from pen position 0 with the font's kerning; `width`
// gets the line's width in pixels (the last advance, or the last glyph's ink where that
// reaches further).
std::vector<PlacedGlyph> place_line(FT_Face face, const std::vector<char32_t>& points, int& width) {
    std::vector<PlacedGlyph> glyphs;
    FT_Pos pen = 0, right = 0;
    for (char32_t point : points) {
        const FT_UInt index = FT_Get_Char_Index(face, point);
        if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) != 0) continue;
        pen += kerning(face, glyphs, index);
        glyphs.push_back({index, pen});
        right = std::max(right, pen + face->glyph->metrics.horiBearingX + face->glyph->metrics.width);
        pen += face->glyph->advance.x;
    }
    width = static_cast<int>((std::max(pen, right) + 63) / 64);
    return glyphs;
}

// The lines of `text`, split at '\n'.
std::vector<std::vector<char32_t>> lines_of(const std::string& text) {
    std::vector<std::vector<char32_t>> lines(1);
    for (char32_t point : code_points(text)) {
        if (point == U'\n')
            lines.emplace_back();
        else
            lines.back().push_back(point);
    }
    return lines;
}

// Adds the rendered glyph in the face's slot to `box` with its origin at (x, baseline).
void add_glyph(const FT_GlyphSlot slot, int x, int baseline, Coverage& box) {
    const FT_Bitmap& bitmap = slot->bitmap;
    for (unsigned row = 0; row < bitmap.rows; ++row) {
        const int y = baseline - slot->bitmap_top + static_cast<int>(row);
        if (y < 0 || y >= box.height) continue;
        const unsigned char* source = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
        for (unsigned column = 0; column < bitmap.width; ++column) {
            const int bx = x + slot->bitmap_left + static_cast<int>(column);
            if (bx < 0 || bx >= box.width) continue;
            std::uint8_t& v = box.at(bx, y);
            v = std::max(v, static_cast<std::uint8_t>(source[column]));
        }
    }
}

// `text` rasterised with lines `line` pixels high into a box that holds it exactly.
Coverage rasterise(const std::string& text, int line) {
    Coverage box;
    FT_Face face = font_face();
    const std::vector<std::vector<char32_t>> lines = lines_of(text);
    box.height = line * static_cast<int>(lines.size());
    if (!face) return box;
    const int baseline = set_line_height(face, line);
    std::vector<std::vector<PlacedGlyph>> placed;
    for (const std::vector<char32_t>& points : lines) {
        int width = 0;
        placed.push_back(place_line(face, points, width));
        box.width = std::max(box.width, width);
    }
    box.value.assign(static_cast<std::size_t>(box.width) * box.height, 0);
    for (std::size_t l = 0; l < placed.size(); ++l)
        for (const PlacedGlyph& g : placed[l])
            if (FT_Load_Glyph(face, g.index, FT_LOAD_RENDER) == 0)
                add_glyph(face->glyph, static_cast<int>(g.pen / 64), baseline + static_cast<int>(l) * line, box);
    return box;
}

// The halo: `ink` grown by `radius` pixels on every side (the largest coverage within a
// square of that radius), in a box `radius` pixels larger on each side.
Coverage halo_of(const Coverage& ink, int radius) {
    Coverage across, grown;
    across.width = grown.width = ink.width + 2 * radius;
    across.height = ink.height;
    grown.height = ink.height + 2 * radius;
    across.value.assign(static_cast<std::size_t>(across.width) * across.height, 0);
    grown.value.assign(static_cast<std::size_t>(grown.width) * grown.height, 0);
    for (int y = 0; y < ink.height; ++y)
        for (int x = 0; x < ink.width; ++x)
            for (int d = 0; d <= 2 * radius; ++d) across.at(x + d, y) = std::max(across.at(x + d, y), ink.at(x, y));
    for (int y = 0; y < across.height; ++y)
        for (int x = 0; x < across.width; ++x)
            for (int d = 0; d <= 2 * radius; ++d) grown.at(x, y + d) = std::max(grown.at(x, y + d), across.at(x, y));
    return grown;
}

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
// glDrawPixels reads them) blended from them for the colours it was last drawn in.
struct Rendered {
    Coverage ink;
    Coverage halo;
    int radius = 0;
    Colour background = {{-1, -1, -1}};
    std::vector<std::uint8_t> rgba;
};

// The text over its halo: the ink's colour where the ink covers, the background's colour
// in the halo around it.
void blend_image(Rendered& r, const Colour& background) {
    const Colour ink = ink_colour(background);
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

// A string at a line height in pixels; looked up by a reference to the caller's string,
// so that a frame that draws strings drawn before allocates nothing.
struct StringAtSize {
    std::string text;
    int line;
};
struct StringAtSizeView {
    const std::string& text;
    int line;
};
struct BySizeThenText {
    using is_transparent = void;
    template <class A, class B>
    bool operator()(const A& a, const B& b) const {
        return std::tie(a.line, a.text) < std::tie(b.line, b.text);
    }
};

// The strings drawn so far. Frames draw the same few strings again and again; a program
// that draws ever new ones (a counter) empties the store when it grows past kMostKept, so
// it stays small.
constexpr std::size_t kMostKept = 512;
using RenderedStore = std::map<StringAtSize, Rendered, BySizeThenText>;
RenderedStore& rendered_strings() {
    static RenderedStore store;
    return store;
}

// The line height in pixels that `size` asks for: sizes from 1 to 1024 pixels, NaN 16.
int line_pixels(float size) {
    if (!(size >= 1)) return size < 1 ? 1 : 16;
    return static_cast<int>(std::lround(std::min(size, 1024.0f)));
}

Rendered& rendered(const std::string& text, int line) {
    RenderedStore& store = rendered_strings();
    const auto found = store.find(StringAtSizeView{text, line});
    if (found != store.end()) return found->second;
    if (store.size() >= kMostKept) store.clear();
    Rendered& r = store[StringAtSize{text, line}];
    r.ink = rasterise(text, line);
    r.radius = std::max(1, static_cast<int>(std::lround(line / 16.0)));
    r.halo = halo_of(r.ink, r.radius);
    return r;
}

// Pixels of the bound buffer per window pixel: 1 in the window, more in pictures drawn
// larger than the window (see framebuffer.cpp), read from the viewport that they set.
float overlay_scale(const detail::CanvasState& s) {
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    return s.window.width > 0 ? static_cast<float>(viewport[2]) / static_cast<float>(s.window.width) : 1.0f;
}

Colour background_colour(const detail::CanvasState& s) {
    const float* bg = s.drawing.background;
    return {{bg[0], bg[1], bg[2]}};
}

// Draws `image` (rows bottom up) with its bottom-left corner at buffer pixel (x, y) from
// the viewport's bottom-left, wherever that lies: the raster position is set inside the
// window and moved from there by glBitmap, so an image that starts outside the window is
// still drawn where it shows.
void draw_image(const detail::CanvasState& s, int x, int y, int width, int height, const std::uint8_t* rgba) {
    glRasterPos2i(0, s.window.height);
    glBitmap(0, 0, 0, 0, static_cast<GLfloat>(x), static_cast<GLfloat>(y), nullptr);
    glDrawPixels(width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
}

// Where text() and label() put their text: window pixels from the top-left, or from the
// right and bottom edges for negative values (see GLcanvas::text()).
float from_edge(float position, float extent, int window_extent) {
    return position < 0 ? static_cast<float>(window_extent) + position - extent : position;
}

void draw_placed_texts(const detail::CanvasState& s) {
    const float scale = overlay_scale(s);
    for (const detail::TextState::Placed& t : s.text.texts) {
        // Measured as drawn, at the buffer's scale: a picture drawn larger than the window
        // rasterises the text at that size, where its kerning and hinting round otherwise,
        // and text set from the right or bottom edge must end at that edge all the same.
        const detail::TextBox box = detail::measure_text(t.text, t.size * scale);
        detail::draw_text(s, from_edge(static_cast<float>(t.x), static_cast<float>(box.width) / scale, s.window.width),
                          from_edge(static_cast<float>(t.y), static_cast<float>(box.height) / scale, s.window.height),
                          t.text, t.size);
    }
}

// The window pixel (from the top-left) where the model point p shows under the current
// view, or false when p lies behind the eye (or in its plane).
bool project(const detail::CanvasState& s, const GLdouble projection[16], const float p[3], float& x, float& y) {
    const float* m = s.view.modelview;
    double eye[4];
    for (int r = 0; r < 4; ++r) eye[r] = m[r] * p[0] + m[4 + r] * p[1] + m[8 + r] * p[2] + m[12 + r];
    if (!(eye[2] < 0)) return false;
    double clip[4];
    for (int r = 0; r < 4; ++r)
        clip[r] = projection[r] * eye[0] + projection[4 + r] * eye[1] + projection[8 + r] * eye[2] +
                  projection[12 + r] * eye[3];
    if (!(clip[3] > 0)) return false;
    x = static_cast<float>((clip[0] / clip[3] + 1) / 2 * s.window.width);
    y = static_cast<float>((1 - clip[1] / clip[3]) / 2 * s.window.height);
    return std::isfinite(x) && std::isfinite(y);
}

// The label's mark: a square of kMarkPixels in the text's colour, ringed by one pixel of
// the background's, centred on the window pixel that holds (x, y).
constexpr float kMarkPixels = 5;
void draw_mark(const detail::CanvasState& s, float x, float y, float scale) {
    x = std::floor(x) + 0.5f;
    y = std::floor(y) + 0.5f;
    const Colour background = background_colour(s);
    const Colour ink = ink_colour(background);
    glPointSize((kMarkPixels + 2) * scale);
    glColor3fv(background.rgb);
    glBegin(GL_POINTS);
    glVertex2f(x, y);
    glEnd();
    glPointSize(kMarkPixels * scale);
    glColor3fv(ink.rgb);
    glBegin(GL_POINTS);
    glVertex2f(x, y);
    glEnd();
}

void draw_labels(const detail::CanvasState& s, const GLdouble projection[16]) {
    const float scale = overlay_scale(s);
    for (const detail::TextState::Anchored& l : s.text.labels) {
        float x, y;
        if (!project(s, projection, l.point, x, y)) continue;
        draw_mark(s, x, y, scale);
        const detail::TextBox box = detail::measure_text(l.text, l.size);
        detail::draw_text(s, x + kMarkPixels, y - static_cast<float>(box.height) / 2, l.text, l.size);
    }
}

bool has_overlays(const detail::CanvasState& s) {
    return !s.text.texts.empty() || !s.text.labels.empty() || s.input.help_shown || s.colour_bar.shown();
}

}  // namespace

namespace detail {

std::array<float, 3> text_colour(const CanvasState& s) {
    const Colour ink = ink_colour(background_colour(s));
    return {ink.rgb[0], ink.rgb[1], ink.rgb[2]};
}

TextBox measure_text(const std::string& text, float size) {
    const Rendered& r = rendered(text, line_pixels(size));
    return {r.ink.width, r.ink.height};
}

int text_width(const std::string& text, float size) {
    FT_Face face = font_face();
    if (!face) return 0;
    set_line_height(face, line_pixels(size));
    int width = 0;
    place_line(face, code_points(text), width);
    return width;
}

void draw_text(const CanvasState& s, float x, float y, const std::string& text, float size) {
    const float scale = overlay_scale(s);
    Rendered& r = rendered(text, line_pixels(size * scale));
    if (r.ink.width == 0) return;
    const Colour background = background_colour(s);
    if (!(r.background == background)) blend_image(r, background);
    const int left = static_cast<int>(std::lround(x * scale)) - r.radius;
    const int bottom = static_cast<int>(std::lround((static_cast<float>(s.window.height) - y) * scale)) -
                       r.ink.height - r.radius;
    draw_image(s, left, bottom, r.halo.width, r.halo.height, r.rgba.data());
}

void draw_overlays(const CanvasState& s) {
    if (!has_overlays(s) || !s.window.is_open()) return;
    // OpenGL state contract: draws over the frame in window pixels (origin at the top-left)
    // with no lighting, no depth test (and so no depth written), no face culling and
    // blending of straight alpha; every attribute, matrix and the pixel store it changes
    // are pushed first and popped after, so the frame's state is left as it was found.
    GLdouble projection[16];
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_CURRENT_BIT | GL_POINT_BIT | GL_TRANSFORM_BIT |
                 GL_POLYGON_BIT);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_POINT_SMOOTH);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, s.window.width, s.window.height, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();

    draw_labels(s, projection);
    draw_placed_texts(s);
    draw_colour_bar(s);
    draw_help(s);

    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glPopClientAttrib();
    glPopAttrib();
}

void overlay_changed(CanvasState& s) { ++s.text.version; }

}  // namespace detail

void GLcanvas::text(int x, int y, const std::string& Text, float Size) {
    state->text.texts.push_back({x, y, Text, Size});
    detail::overlay_changed(*state);
}

void GLcanvas::label(float x, float y, float z, const std::string& Text, float Size) {
    state->text.labels.push_back({{x, y, z}, Text, Size});
    detail::overlay_changed(*state);
}

void GLcanvas::clear_text() {
    state->text.texts.clear();
    state->text.labels.clear();
    detail::overlay_changed(*state);
}

}  // namespace tavro
