// Glyphs: UTF-8 text rasterised by FreeType from the font built into the library (DejaVu
// Sans, its bytes assembled into the library at build time), at the size it is drawn
// (never a bitmap scaled up), with the font's kerning, and a halo grown around it.
//
// The font is opened once per process: a read-only face made from the built-in bytes,
// shared by every measure and raster (the strings made from it are kept in the canvas's
// state, overlay/text.cpp).

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "overlay/glyphs.h"

// The bytes of the TrueType font built into the library (font.cpp), from the first to
// one past the last.
extern "C" const unsigned char tavro_font_bytes[];
extern "C" const unsigned char tavro_font_bytes_end[];

namespace tavro::detail {

namespace {

// The font, opened once from the bytes built into the library. Null face when FreeType
// cannot open it (reported once); text then draws nothing.
struct Font {
    FT_Library library = nullptr;
    FT_Face face = nullptr;

    Font() {
        const long size = static_cast<long>(tavro_font_bytes_end - tavro_font_bytes);
        if (FT_Init_FreeType(&library) != 0 || FT_New_Memory_Face(library, tavro_font_bytes, size, 0, &face) != 0) {
            face = nullptr;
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

}  // namespace

bool font_available() { return font_face() != nullptr; }

int line_width(const std::string& text, int line) {
    FT_Face face = font_face();
    if (!face) return 0;
    set_line_height(face, line);
    int width = 0;
    place_line(face, code_points(text), width);
    return width;
}

namespace {
std::size_t rasterised = 0;  // rasterise()'s calls in this process
}  // namespace

std::size_t rasterise_calls() { return rasterised; }

// `text` rasterised with lines `line` pixels high into a box that holds it exactly.
Coverage rasterise(const std::string& text, int line) {
    ++rasterised;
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

}  // namespace tavro::detail
