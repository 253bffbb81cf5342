// Pictures: screenshot() reads the frame back, encodes it as PNG through libpng and
// writes the file whole or not at all.
//
// A picture is the frame that refresh() would present, drawn into the back buffer and
// read from there before any swap: once presented, a frame cannot be read back on every
// driver (Mesa's llvmpipe gives black from the front buffer). The frame stays there, and
// the next refresh() presents it without drawing it again if nothing changed meanwhile.
// The PNG is written to a temporary file beside the picture's as libpng makes it (so no
// copy of the file is held in memory) and renamed when whole, so a failure leaves no part
// of a file behind.

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "base/output.h"
#include "core/core.h"
#include "overlay/overlay.h"
#include "render/renderer.h"

namespace tavro {

namespace {

// Always false, after one line on stderr naming the file and the reason.
bool picture_failed(const detail::CanvasState& s, const std::string& path, const std::string& reason) {
    detail::report(s, "could not save picture %s: %s\n", path.c_str(), reason.c_str());
    return false;
}

// How a picture's pixels are read and written: RGB, or RGBA for a see-through background.
struct PngFormat {
    detail::PixelFormat pixels;
    int png_colour_type;
    int channels;
};

PngFormat picture_format(const detail::CanvasState& s) {
    if (s.drawing.transparent()) return {detail::PixelFormat::rgba, PNG_COLOR_TYPE_RGBA, 4};
    return {detail::PixelFormat::rgb, PNG_COLOR_TYPE_RGB, 3};
}

// A smoothed picture: 4 samples a pixel (Mesa's software renderer gives at most 4) at
// twice the window's size: 16 samples a pixel.
constexpr detail::PictureSampling kSmoothPicture = {4, 2};
constexpr detail::PictureSampling kPlainPicture = {0, 1};

// The frame that refresh() presents, in `format`, rows from the bottom up, into `pixels`
// (which holds the picture's bytes already); the reason in `error` where it cannot. A
// see-through background needs an alpha channel, which a framebuffer object has whatever
// the window's visual, and smooth edges need samples, which the window's own buffer does
// not give back (its samples are resolved only when the frame is presented); every other
// picture, and every picture where the GL cannot draw off screen, is read from the buffer
// that frames are drawn into.
bool draw_picture(detail::CanvasState& s, const PngFormat& format, std::vector<unsigned char>& pixels,
                  std::string& error) {
    if (s.drawing.transparent() || s.drawing.smooth_edges) {
        const detail::PictureSampling& wanted = s.drawing.smooth_edges ? kSmoothPicture : kPlainPicture;
        const int scale = s.renderer->picture_scale(s, wanted.scale);
        if (scale > 0) {
            const detail::PictureOutcome outcome = s.renderer->draw_picture(
                s, {wanted.samples, scale}, format.pixels, detail::overlays_at(s, static_cast<float>(scale)), pixels);
            if (outcome == detail::PictureOutcome::out_of_memory) error = "the GL ran out of memory drawing it";
            if (outcome != detail::PictureOutcome::unavailable) return outcome == detail::PictureOutcome::drawn;
        }
    }
    detail::draw_frame_to_keep(s);  // the next refresh() presents it as it is
    s.renderer->read_frame(s, format.pixels, pixels);
    return true;
}

// The memory for a picture's pixels, or false where there is not enough.
bool make_room(std::vector<unsigned char>& pixels, std::size_t bytes) {
    try {
        pixels.reserve(bytes);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// The PNG being written to a file, and the reason if libpng gives up or the file cannot
// take it.
struct PngOutput {
    std::FILE* file;
    int write_error = 0;  // errno of a failed write
    char error[200] = "";
};

void on_png_error(png_structp png, png_const_charp message) {
    PngOutput& out = *static_cast<PngOutput*>(png_get_error_ptr(png));
    std::snprintf(out.error, sizeof out.error, "%s", message);
    png_longjmp(png, 1);
}

int last_error() { return errno ? errno : EIO; }

void on_png_write(png_structp png, png_bytep data, png_size_t size) {
    PngOutput& out = *static_cast<PngOutput*>(png_get_io_ptr(png));
    errno = 0;
    if (std::fwrite(data, 1, size, out.file) == size) return;
    out.write_error = last_error();
    png_error(png, "write failed");
}

void on_png_flush(png_structp) {}

// Compression chosen for speed: zlib's level 1 and the "up" filter (each row as its
// difference to the row above) encode an 800 x 600 frame about five times as fast as
// libpng's defaults (level 6, each row's best of five filters); the file is the same size
// for a lit mesh and up to 1.6 times as large for smooth gradients (docs/performance.md).
constexpr int kZlibLevel = 1;
constexpr int kRowFilter = PNG_FILTER_UP;

// libpng's write of the rows, top row first; false where libpng gave up. Holds nothing
// that a longjmp from libpng could skip.
bool write_rows(png_structp png, png_infop info, png_uint_32 width, png_uint_32 height, int colour_type,
                png_bytepp rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_IHDR(png, info, width, height, 8, colour_type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);  // the frame's colours are sRGB, as displays show them
    png_set_compression_level(png, kZlibLevel);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, kRowFilter);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    return true;
}

std::string reason(int error) { return error ? std::strerror(error) : std::string(); }

// A picture to write: bottom-up rows of width x height pixels in `format`.
struct Picture {
    const std::vector<unsigned char>& bottom_up;
    int width, height;
    const PngFormat& format;
};

// Encodes `picture` as PNG into `f` as it goes (no copy of the file is held); returns the
// reason of a failure, or an empty string. The file is left open.
std::string encode_png(const Picture& picture, std::FILE* f) {
    const std::size_t row_bytes = static_cast<std::size_t>(picture.width) * picture.format.channels;
    // The file gets the rows from the top down; libpng only reads them.
    std::vector<png_bytep> rows(static_cast<std::size_t>(picture.height));
    for (std::size_t y = 0; y < rows.size(); ++y)
        rows[y] = const_cast<png_bytep>(picture.bottom_up.data() + (rows.size() - 1 - y) * row_bytes);
    PngOutput out{f};
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &out, on_png_error, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool written = false;
    if (info) {
        png_set_write_fn(png, &out, on_png_write, on_png_flush);
        written = write_rows(png, info, static_cast<png_uint_32>(picture.width),
                             static_cast<png_uint_32>(picture.height), picture.format.png_colour_type, rows.data());
    }
    png_destroy_write_struct(&png, &info);
    if (written) return {};
    if (out.write_error) return reason(out.write_error);
    return info ? out.error : "libpng could not start (out of memory)";
}

// fopen that gives the errno of a failure in `error` (0 once the file is open).
std::FILE* open_file(const std::string& path, const char* mode, int& error) {
    errno = 0;
    std::FILE* f = std::fopen(path.c_str(), mode);
    error = f ? 0 : last_error();
    return f;
}

// Writes `picture` to `f` and closes it; returns the reason of a failure, or an empty
// string. Errors of buffered writes show only when the file is closed, so the close is
// checked too.
std::string write_and_close(std::FILE* f, const Picture& picture) {
    std::string error = encode_png(picture, f);
    errno = 0;
    if (std::fclose(f) != 0 && error.empty()) error = reason(last_error());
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

// Puts `picture` in the file `path` whole or not at all; returns the reason of a failure,
// or an empty string. A regular file (or a new one) is written under a temporary name
// beside it and then renamed, so that a failure leaves an existing file as it was. Other
// existing files (devices, pipes) are written in place, and a directory fails to open.
std::string replace_file(const std::string& path, const Picture& picture) {
    if (path.empty()) return "no file name given";
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(path, ec);
    int error = 0;
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        std::FILE* f = open_file(path, "wb", error);
        return f ? write_and_close(f, picture) : reason(error);
    }
    std::string part;
    std::FILE* f = create_part_file(path, part, error);
    if (!f) return reason(error);
    std::string failure = write_and_close(f, picture);
    if (failure.empty() && std::rename(part.c_str(), path.c_str()) != 0) failure = reason(last_error());
    if (!failure.empty()) std::remove(part.c_str());
    return failure;
}

}  // namespace

bool GLcanvas::screenshot(const std::string& FileName) {
    detail::CanvasState& s = *state;
    if (!s.window.is_open()) return picture_failed(s, FileName, "the window is not open (call open() first)");
    const PngFormat format = picture_format(s);
    std::vector<unsigned char> pixels;
    if (!make_room(pixels, detail::picture_bytes(s, format.pixels)))
        return picture_failed(s, FileName, "not enough memory for a picture of " + std::to_string(s.window.width) +
                                               " x " + std::to_string(s.window.height) + " pixels");
    std::string error;
    if (!draw_picture(s, format, pixels, error)) return picture_failed(s, FileName, error);
    error = replace_file(FileName, {pixels, s.window.width, s.window.height, format});
    return error.empty() || picture_failed(s, FileName, error);
}

}  // namespace tavro
