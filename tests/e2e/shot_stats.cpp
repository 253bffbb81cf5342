// Figures about a screenshot that say what a person sees in it, for the end-to-end test.
// Reads a binary PPM (P6, 8 bits) from standard input, e.g. `convert shot.png ppm:- |
// tavro_shot_stats`, and prints one line:
//
//   lit N cx X cy Y nongrey G shades S
//
// lit: pixels brighter than black (a component above 16); cx, cy: their centroid in
// window pixels, y growing downward (-1 when none are lit); nongrey: lit pixels whose
// components differ by more than 2; shades: distinct brightness values among lit pixels.
#include <algorithm>
#include <cstdio>
#include <iostream>
#include <set>
#include <string>
#include <vector>

namespace {

struct Image {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
};

bool read_ppm(std::istream& in, Image& img) {
    std::string magic;
    int maxval = 0;
    in >> magic >> img.width >> img.height >> maxval;
    if (magic != "P6" || maxval != 255 || img.width <= 0 || img.height <= 0) return false;
    in.get();  // the single white space before the pixels
    img.rgb.resize(static_cast<std::size_t>(img.width) * img.height * 3);
    in.read(reinterpret_cast<char*>(img.rgb.data()), static_cast<std::streamsize>(img.rgb.size()));
    return static_cast<std::size_t>(in.gcount()) == img.rgb.size();
}

int spread(int a, int b, int c) {
    const int hi = std::max(a, std::max(b, c)), lo = std::min(a, std::min(b, c));
    return hi - lo;
}

void print_stats(const Image& img) {
    long lit = 0, nongrey = 0;
    double sx = 0, sy = 0;
    std::set<int> shades;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            const unsigned char* p = &img.rgb[(static_cast<std::size_t>(y) * img.width + x) * 3];
            if (p[0] <= 16 && p[1] <= 16 && p[2] <= 16) continue;
            ++lit;
            sx += x;
            sy += y;
            if (spread(p[0], p[1], p[2]) > 2) ++nongrey;
            shades.insert(p[0]);
        }
    const double cx = lit ? sx / lit : -1, cy = lit ? sy / lit : -1;
    std::printf("lit %ld cx %.1f cy %.1f nongrey %ld shades %zu\n", lit, cx, cy, nongrey, shades.size());
}

}  // namespace

int main() {
    Image img;
    if (!read_ppm(std::cin, img)) {
        std::fprintf(stderr, "tavro_shot_stats: expected a binary PPM with 8-bit samples on stdin\n");
        return 2;
    }
    print_stats(img);
    return 0;
}
