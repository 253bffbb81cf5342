// Pictures: screenshot() reads the frame back, encodes it as PNG through libpng and
// writes the file whole or not at all.
//
// A picture is the frame that refresh() would present, drawn into the back buffer and
// read from there before any swap: once presented, a frame cannot be read back on every
// driver (Mesa's llvmpipe gives black from the front buffer). The PNG is made in memory
// first and then written whole, so a failure leaves no part of a file behind.

#include <SDL_opengl.h>
#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "internal.h"

namespace tavro {

namespace {

// Always false, after one line on stderr naming the file and the reason.
bool picture_failed(const detail::CanvasState& s, const std::string& path, const std::string& reason) {
    detail::report(s, "could not save picture %s: %s\n", path.c_str(), reason.c_str());
    return false;
}

// How a picture's pixels are read and written: RGB, or RGBA for a see-through background.
struct PixelFormat {
    GLenum gl;
    png_uint_32 png;
};

PixelFormat picture_format(const detail::CanvasState& s) {
    if (s.drawing.transparent()) return {GL_RGBA, PNG_FORMAT_RGBA};
    return {GL_RGB, PNG_FORMAT_RGB};
}

// A smoothed picture: 4 samples a pixel (Mesa's software renderer gives at most 4) at
// twice the window's size: 16 samples a pixel.
constexpr detail::PictureSampling kSmoothPicture = {4, 2};
constexpr detail::PictureSampling kPlainPicture = {0, 1};

// The frame that refresh() presents, in `format`, rows from the bottom up. A see-through
// background needs an alpha channel, which a framebuffer object has whatever the window's
// visual, and smooth edges need samples, which the window's own buffer does not give
// back (its samples are resolved only when the frame is presented); every other picture
// is read from the buffer that frames are drawn into.
std::vector<unsigned char> draw_picture(const detail::CanvasState& s, const PixelFormat& format) {
    std::vector<unsigned char> pixels;
    const detail::PictureSampling& sampling = s.drawing.smooth_edges ? kSmoothPicture : kPlainPicture;
    if ((s.drawing.transparent() || s.drawing.smooth_edges) && detail::draw_into_framebuffer(s, sampling, format.gl, pixels))
        return pixels;
    detail::draw_frame(s, s.mesh.mode);
    // GL_BACK of a window; sdl12-compat may give a framebuffer object's colour attachment
    // instead, which has no GL_BACK.
    GLint draw_buffer = GL_BACK;
    glGetIntegerv(GL_DRAW_BUFFER, &draw_buffer);
    detail::read_pixels(s.window.width, s.window.height, format.gl, static_cast<GLenum>(draw_buffer), pixels);
    return pixels;
}

// The PNG file of bottom-up rows in `format`, or an empty array with libpng's reason in
// `error`.
std::vector<unsigned char> encode_png(const std::vector<unsigned char>& bottom_up, int width, int height,
                                      const PixelFormat& format, std::string& error) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = format.png;
    std::vector<unsigned char> png(PNG_IMAGE_PNG_SIZE_MAX(image));
    png_alloc_size_t size = png.size();
    // A negative row stride tells libpng that the rows run from the bottom up; the file
    // gets them from the top down.
    const png_int_32 stride = -static_cast<png_int_32>(PNG_IMAGE_ROW_STRIDE(image));
    if (!png_image_write_to_memory(&image, png.data(), &size, 0, bottom_up.data(), stride, nullptr)) {
        error = image.message;
        return {};
    }
    png.resize(size);
    return png;
}

int last_error() { return errno ? errno : EIO; }

std::string reason(int error) { return error ? std::strerror(error) : std::string(); }

// fopen that gives the errno of a failure in `error` (0 once the file is open).
std::FILE* open_file(const std::string& path, const char* mode, int& error) {
    errno = 0;
    std::FILE* f = std::fopen(path.c_str(), mode);
    error = f ? 0 : last_error();
    return f;
}

// Writes `bytes` to `f` and closes it; returns 0 or the errno of the failure. Errors of
// buffered writes show only when the file is closed, so the close is checked too.
int write_and_close(std::FILE* f, const std::vector<unsigned char>& bytes) {
    int error = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) error = last_error();
    errno = 0;
    if (std::fclose(f) != 0 && !error) error = last_error();
    return error;
}

// Creates the temporary file beside `path`: path.part, or path.part2, path.part3, ...
// while a file of that name exists, so that no file of the user's is overwritten. Gives
// its name in `part` and the errno of a failure in `error`.
std::FILE* create_part_file(const std::string& path, std::string& part, int& error) {
    std::FILE* f = nullptr;
    error = EEXIST;
    for (int n = 1; !f && error == EEXIST && n <= 100; ++n) {
        part = path + ".part" + (n > 1 ? std::to_string(n) : std::string());
        f = open_file(part, "wbx", error);
    }
    return f;
}

// Puts `bytes` in the file `path` whole or not at all; returns the reason of a failure,
// or an empty string. A regular file (or a new one) is written under a temporary name
// beside it and then renamed, so that a failure leaves an existing file as it was. Other
// existing files (devices, pipes) are written in place, and a directory fails to open.
std::string replace_file(const std::string& path, const std::vector<unsigned char>& bytes) {
    if (path.empty()) return "no file name given";
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(path, ec);
    int error = 0;
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        std::FILE* f = open_file(path, "wb", error);
        return reason(f ? write_and_close(f, bytes) : error);
    }
    std::string part;
    std::FILE* f = create_part_file(path, part, error);
    if (!f) return reason(error);
    error = write_and_close(f, bytes);
    if (!error && std::rename(part.c_str(), path.c_str()) != 0) error = last_error();
    if (error) std::remove(part.c_str());
    return reason(error);
}

}  // namespace

namespace detail {

void read_pixels(int width, int height, GLenum format, GLenum buffer, std::vector<unsigned char>& pixels) {
    // OpenGL state contract: reads `buffer` with rows packed tight, and leaves the read
    // buffer and GL_PACK_ALIGNMENT as it found them.
    pixels.resize(static_cast<std::size_t>(width) * height * (format == GL_RGBA ? 4 : 3));
    GLint alignment = 4;
    GLint read_buffer = GL_BACK;
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    glGetIntegerv(GL_READ_BUFFER, &read_buffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(buffer);
    glReadPixels(0, 0, width, height, format, GL_UNSIGNED_BYTE, pixels.data());
    glReadBuffer(static_cast<GLenum>(read_buffer));
    glPixelStorei(GL_PACK_ALIGNMENT, alignment);
}

}  // namespace detail

bool GLcanvas::screenshot(const std::string& FileName) {
    const detail::CanvasState& s = *state;
    if (!s.window.is_open()) return picture_failed(s, FileName, "the window is not open (call open() first)");
    const int width = s.window.width, height = s.window.height;
    std::string error;
    const PixelFormat format = picture_format(s);
    const std::vector<unsigned char> png =
        encode_png(draw_picture(s, format), width, height, format, error);
    if (png.empty()) return picture_failed(s, FileName, error);
    error = replace_file(FileName, png);
    return error.empty() || picture_failed(s, FileName, error);
}

}  // namespace tavro
