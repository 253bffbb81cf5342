// PNG files with their alpha channel: the pictures of a see-through background.
#pragma once

#include <png.h>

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

// The PNG file decoded by libpng into 8-bit RGBA (alpha 255 where the file has none).
inline RgbaPicture decode_rgba_png(const std::string& path) {
    RgbaPicture picture;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return picture;
    picture.has_alpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    image.format = PNG_FORMAT_RGBA;
    picture.rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, picture.rgba.data(), 0, nullptr)) return picture;
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    return picture;
}

}  // namespace tavro_test
