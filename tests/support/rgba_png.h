// PNG files with their alpha channel: the pictures of a see-through background.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tavro_test {

struct Rgba {
    int r, g, b, a;
};

struct RgbaPicture {
    int width = 0;   // 0 if the file cannot be read
    int height = 0;
    bool has_alpha = false;  // the file itself has an alpha channel
    std::vector<std::uint8_t> rgba;  // rows from the top down, 4 bytes a pixel

    Rgba at(int x, int y) const {
        const std::uint8_t* p = &rgba[4 * (static_cast<std::size_t>(y) * width + x)];
        return {p[0], p[1], p[2], p[3]};
    }
};

// The PNG file decoded by libpng into 8-bit RGBA (alpha 255 where the file has none);
// width 0 if it cannot be read. Defined with decode_png() in frame_capture.cpp.
RgbaPicture decode_rgba_png(const std::string& path);

}  // namespace tavro_test
