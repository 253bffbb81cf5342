/*
 * Captures each presented frame by standing in for SDL_GL_SwapBuffers: the back buffer is copied
 * into one shared frame, the counter goes up, the hook runs, and then SDL's own swap is called.
 * The frame's methods and drawn_extent() examine such pixels, and two decoders share read_png() to
 * load pictures from disk. Since each swap overwrites the shared frame, a test that compares two
 * frames must copy the first out of last_frame().
 */
#include "frame_capture.h"
#include "rgba_png.h"

#include <SDL.h>
#include <SDL_opengl.h>
#include <dlfcn.h>
#include <png.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <utility>

namespace tavro_test {
namespace {

Frame g_frame;
int g_presented = 0;
std::function<void(int)> g_on_present;

void read_back_buffer() {
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    // The captured size is that of the viewport in force at the swap; its origin is ignored.
    const int w = viewport[2], h = viewport[3];
    std::vector<std::uint8_t> bottom_up(static_cast<std::size_t>(w) * h * 3);
    // By default OpenGL pads rows to 4 bytes: a row of 101 pixels would take 304 bytes instead of
    // 303, shifting the rows and overrunning the buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, bottom_up.data());
    g_frame.width = w;
    g_frame.height = h;
    g_frame.rgb.resize(bottom_up.size());
    const std::size_t row = static_cast<std::size_t>(w) * 3;
    // OpenGL delivers the bottom row first: with a height of 480, row 0 of the frame is row 479 of
    // the buffer.
    for (int y = 0; y < h; ++y)
        std::copy_n(&bottom_up[(h - 1 - y) * row], row, &g_frame.rgb[y * row]);
}

}  // namespace

Rgb Frame::at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) throw std::out_of_range("pixel outside the frame");
    // In a frame 640 wide, pixel (2, 1) starts at byte (640 + 2) * 3 = 1926.
    const std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
    return {p[0], p[1], p[2]};
}

int Frame::count_lit(int threshold) const {
    int n = 0;
    for (std::size_t i = 0; i + 2 < rgb.size(); i += 3)
        if (rgb[i] > threshold || rgb[i + 1] > threshold || rgb[i + 2] > threshold) ++n;
    return n;
}

Extent drawn_extent(const Frame& f) {
    // The box starts inside out, so the first pixel that is not black sets all four sides; a lone
    // pixel at (5, 7) gives a width and height of 1.
    Extent e;
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x) {
            const Rgb c = f.at(x, y);
            // The bytes are added as ints, so 128 + 128 + 0 is 256 and does not wrap to black.
            if (c.r + c.g + c.b == 0) continue;
            e.left = std::min(e.left, x), e.right = std::max(e.right, x);
            e.top = std::min(e.top, y), e.bottom = std::max(e.bottom, y);
        }
    return e;
}

void Frame::save_png(const std::string& path) const {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB;
    if (!png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr))
        throw std::runtime_error("cannot write " + path + ": " + image.message);
}

namespace {

// The PNG file decoded by libpng into 8-bit pixels of `format`, rows from the top down;
// width and height stay 0 if it cannot be read. `had_alpha`: the file has an alpha channel.
void read_png(const std::string& path, png_uint_32 format, int& width, int& height, std::vector<std::uint8_t>& pixels,
              bool& had_alpha) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return;
    // Must be read before the next line puts the requested format in its place; asking for RGBA
    // would otherwise make every file seem to have alpha.
    had_alpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    image.format = format;
    // The size depends on the format just set: 2 by 2 pixels take 12 bytes as RGB and 16 as RGBA.
    pixels.resize(PNG_IMAGE_SIZE(image));
    // A file that fails midway leaves width and height at 0 although `pixels` is already sized, so
    // callers should test the width.
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return;
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
}

}  // namespace

Frame decode_png(const std::string& path) {
    Frame f;
    bool had_alpha = false;
    read_png(path, PNG_FORMAT_RGB, f.width, f.height, f.rgb, had_alpha);
    return f;
}

RgbaPicture decode_rgba_png(const std::string& path) {
    RgbaPicture picture;
    read_png(path, PNG_FORMAT_RGBA, picture.width, picture.height, picture.rgba, picture.has_alpha);
    return picture;
}

const Frame& last_frame() { return g_frame; }
int frames_presented() { return g_presented; }

void on_present(std::function<void(int presented)> hook) { g_on_present = std::move(hook); }

std::string frame_dir() {
    const char* env = std::getenv("TAVRO_FRAME_DIR");
    // A variable that is set but empty counts as unset.
    std::string dir = env && *env ? env : "frames";
    // Creates just the last folder of the path; one that already exists is kept.
    mkdir(dir.c_str(), 0755);
    return dir;
}

}  // namespace tavro_test

// Takes the place of SDL's own function for the whole test program, the library included.
extern "C" void SDL_GL_SwapBuffers(void) {
    using swap_fn = void (*)(void);
    // RTLD_NEXT finds the definition after this one, which is SDL's; a plain lookup could find
    // this function again and recurse. Looked up once.
    static swap_fn real = reinterpret_cast<swap_fn>(dlsym(RTLD_NEXT, "SDL_GL_SwapBuffers"));
    tavro_test::read_back_buffer();
    // Raised before the hook runs, so the hook gets 1 for the first frame and finds that frame in
    // last_frame().
    ++tavro_test::g_presented;
    if (tavro_test::g_on_present) tavro_test::g_on_present(tavro_test::g_presented);
    if (real) real();
}
