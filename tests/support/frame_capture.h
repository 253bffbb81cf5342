// Frames as a person would see them. The test programs interpose SDL_GL_SwapBuffers:
// every frame that the library presents is read back from the back buffer first (on
// llvmpipe the front buffer reads black once the frame has been swapped).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tavro_test {

struct Rgb {
    std::uint8_t r, g, b;
};

struct Frame {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;  // rows from the top of the window down, 3 bytes a pixel

    // x from the left, y from the top, in window pixels.
    Rgb at(int x, int y) const;
    // Pixels whose largest component is above `threshold`.
    int count_lit(int threshold = 16) const;
    // Writes the frame as a PNG file (through libpng); throws std::runtime_error with
    // libpng's reason when it cannot.
    void save_png(const std::string& path) const;
};

// The box of a frame's pixels that are not black (the background), in pixels from the
// top-left, right and bottom inclusive; left above right when there is none.
struct Extent {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
    bool touches_border(const Frame& f) const {
        return left == 0 || top == 0 || right == f.width - 1 || bottom == f.height - 1;
    }
};
Extent drawn_extent(const Frame& f);

// A PNG file decoded by libpng into 8-bit RGB, rows from the top down; width 0 if it
// cannot be read.
Frame decode_png(const std::string& path);

// The last frame presented, and how many frames have been presented so far.
const Frame& last_frame();
int frames_presented();

// Called with the number of frames presented so far right after each frame is read back
// and before it is presented, on the thread that presents it; an empty function (the
// default) does nothing. Lets a test feed input to a loop at a chosen frame.
void on_present(std::function<void(int presented)> hook);

// Folder where tests leave the PNG files of frames worth looking at (created on demand):
// TAVRO_FRAME_DIR, else "frames" in the working directory.
std::string frame_dir();

}  // namespace tavro_test
