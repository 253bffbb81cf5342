// Pictures in tiles: a picture larger than the GL draws at once (its largest renderbuffer
// and viewport), or than is worth holding at its scale and samples, is drawn a part at a
// time through the same perspective narrowed to each part, and each part is reduced to
// the picture's size as soon as it is read.

#include <algorithm>

#include "render/fixed/fixed.h"

namespace tavro::detail {

namespace {

// The starts and ends of the parts of [0, extent) along one axis: the whole where it fits
// in `edge`, else steps of a multiple of `block` that fit in `edge` with `margin` pixels
// on either side.
std::vector<int> cuts(int extent, int edge, int block, int margin) {
    std::vector<int> at = {0};
    const int step = extent <= edge ? extent : std::max(block, (edge - 2 * margin) / block * block);
    while (at.back() < extent) at.push_back(std::min(extent, at.back() + step));
    return at;
}

// The pixels drawn for the part [start, end) of [0, extent): the part, widened by `margin`
// on either side within [0, extent).
void widen(int start, int end, int extent, int margin, int& drawn_start, int& drawn_size) {
    drawn_start = std::max(0, start - margin);
    drawn_size = std::min(extent, end + margin) - drawn_start;
}

}  // namespace

void Placement::narrow() const {
    if (whole()) return;
    double scale[2], shift[2];
    for (int i = 0; i < 2; ++i) {
        scale[i] = static_cast<double>(frame[i]) / size[i];
        shift[i] = static_cast<double>(frame[i] - 2 * origin[i] - size[i]) / size[i];
    }
    glTranslated(shift[0], shift[1], 0);
    glScaled(scale[0], scale[1], 1);
}

NarrowedProjection::NarrowedProjection(const Placement& placement) : narrowed_(!placement.whole()) {
    if (!narrowed_) return;
    GLdouble projection[16];
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    placement.narrow();
    glMultMatrixd(projection);
    glMatrixMode(GL_MODELVIEW);
}

NarrowedProjection::~NarrowedProjection() {
    if (!narrowed_) return;
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

std::vector<Tile> tiles_of(int frame_width, int frame_height, int edge, int block, int margin) {
    const std::vector<int> xs = cuts(frame_width, edge, block, margin);
    const std::vector<int> ys = cuts(frame_height, edge, block, margin);
    std::vector<Tile> tiles;
    for (std::size_t j = 1; j < ys.size(); ++j)
        for (std::size_t i = 1; i < xs.size(); ++i) {
            Tile t{{xs[i - 1], ys[j - 1], xs[i] - xs[i - 1], ys[j] - ys[j - 1]}, {}};
            widen(xs[i - 1], xs[i], frame_width, margin, t.drawn.x, t.drawn.width);
            widen(ys[j - 1], ys[j], frame_height, margin, t.drawn.y, t.drawn.height);
            tiles.push_back(t);
        }
    return tiles;
}

namespace {

// One picture pixel from the sums of its block's channels over `area` pixels.
void put_mean(const int* sums, int channels, int area, unsigned char* out) {
    for (int c = 0; c < channels; ++c) out[c] = static_cast<unsigned char>((sums[c] + area / 2) / area);
}

// One picture pixel in straight alpha from the sums of its block's colours multiplied by
// alpha and of its alphas.
void put_straight(const int* sums, int area, const float clear_rgb[3], unsigned char* out) {
    const int alpha = sums[3];
    for (int c = 0; c < 3; ++c) {
        const int straight = alpha > 0 ? (sums[c] * 255 + alpha / 2) / alpha : static_cast<int>(clear_rgb[c] * 255 + 0.5f);
        out[c] = static_cast<unsigned char>(std::min(straight, 255));
    }
    out[3] = static_cast<unsigned char>((alpha + area / 2) / area);
}

// The channels' sums over the scale x scale block whose first pixel is `first` in rows of
// `row_bytes`.
void sum_block(const unsigned char* first, std::size_t row_bytes, int scale, int channels, int* sums) {
    std::fill(sums, sums + channels, 0);
    for (int dy = 0; dy < scale; ++dy)
        for (int dx = 0; dx < scale; ++dx)
            for (int c = 0; c < channels; ++c) sums[c] += first[dy * row_bytes + static_cast<std::size_t>(dx) * channels + c];
}

}  // namespace

void reduce_tile(const std::vector<unsigned char>& tile, const PixelRect& kept, int scale, PixelFormat format,
                 const float clear_rgb[3], int picture_width, std::vector<unsigned char>& pixels) {
    const int n = channels(format);
    const std::size_t tile_row = static_cast<std::size_t>(kept.width) * n;
    const int columns = kept.width / scale, rows = kept.height / scale, area = scale * scale;
    const std::size_t x0 = static_cast<std::size_t>(kept.x / scale), y0 = static_cast<std::size_t>(kept.y / scale);
    int sums[4];
    for (int y = 0; y < rows; ++y) {
        unsigned char* out = &pixels[((y0 + y) * picture_width + x0) * n];
        const unsigned char* in = &tile[static_cast<std::size_t>(y) * scale * tile_row];
        for (int x = 0; x < columns; ++x, out += n, in += static_cast<std::size_t>(scale) * n) {
            sum_block(in, tile_row, scale, n, sums);
            if (format == PixelFormat::rgba)
                put_straight(sums, area, clear_rgb, out);
            else
                put_mean(sums, n, area, out);
        }
    }
}

}  // namespace tavro::detail
