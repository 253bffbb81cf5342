// Corners welded into shared vertices: the corners are sorted by their positions' bits
// with a least-significant-digit radix sort (stable, so equal positions stay in the
// order the file gives them), and each run of equal positions becomes one vertex. A
// radix sort over the corners' own copies of their positions reads and writes memory in
// long streams; a hash table of positions was tried and cost more than the smaller
// arrays saved, since each corner's lookup lands at a random place in a table larger
// than the caches.

#include "reading.h"

#include <array>

namespace tavro::meshfile::detail {
namespace {

// A position's word: the bits of one coordinate, -0 as 0, so that two finite positions
// have one key exactly where their coordinates compare equal.
std::uint32_t key_word(float c) {
    std::uint32_t bits = 0;
    if (c != 0) std::memcpy(&bits, &c, sizeof bits);
    return bits;
}

bool finite_key(const std::uint32_t (&key)[3]) {
    constexpr std::uint32_t kExponent = 0x7f800000u;  // all ones: infinite or NaN
    return (key[0] & kExponent) != kExponent && (key[1] & kExponent) != kExponent &&
           (key[2] & kExponent) != kExponent;
}

bool same_key(const std::uint32_t (&a)[3], const std::uint32_t (&b)[3]) {
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
}

// The radix sort's digits: three of each 32-bit word of the key, of 11, 11 and 10 bits
// (2048 counters each, which stay in the caches while a pass spreads the corners).
constexpr int kDigitBits = 11;
constexpr std::size_t kDigits = 9, kBuckets = std::size_t{1} << kDigitBits;

std::uint32_t digit(const WeldedCorners::Corner& c, std::size_t d) {
    return c.key[d / 3] >> (kDigitBits * (d % 3)) & (kBuckets - 1);
}

// Sorts `corners` by key, stably; `spare` is room for as many.
void sort_by_key(std::vector<WeldedCorners::Corner>& corners, std::vector<WeldedCorners::Corner>& spare) {
    std::vector<std::array<std::uint32_t, kBuckets>> counts(kDigits);
    for (const WeldedCorners::Corner& c : corners)
        for (std::size_t d = 0; d < kDigits; ++d) ++counts[d][digit(c, d)];
    for (std::size_t d = 0; d < kDigits; ++d) {
        std::array<std::uint32_t, kBuckets>& next = counts[d];
        if (std::find(next.begin(), next.end(), corners.size()) != next.end()) continue;  // one bucket: in order
        std::uint32_t first = 0;
        for (std::uint32_t& n : next) first += std::exchange(n, first);
        for (const WeldedCorners::Corner& c : corners) spare[next[digit(c, d)]++] = c;
        corners.swap(spare);
    }
}

}  // namespace

void WeldedCorners::reserve(std::size_t corners) { reserve_in_huge_pages(corners_, corners); }

void WeldedCorners::add(const float* xyz) {
    const auto number = static_cast<std::uint32_t>(corners_.size());
    corners_.push_back({{key_word(xyz[0]), key_word(xyz[1]), key_word(xyz[2])}, number});
}

std::size_t WeldedCorners::weld_into(Mesh& m) {
    const std::size_t n = corners_.size();
    {
        std::vector<Corner> spare;
        reserve_in_huge_pages(spare, n);
        spare.resize(n);
        sort_by_key(corners_, spare);
    }
    // Each corner first numbered by the first corner of its run (finite positions only:
    // a corner that is not finite is a vertex of its own, left out by finish()); the runs'
    // first corners are gathered at the front.
    std::vector<std::uint32_t>& vertex = m.triangles;
    reserve_in_huge_pages(vertex, n);
    vertex.resize(n);
    std::size_t runs = 0, non_finite = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const Corner& c = corners_[i];
        const bool finite = finite_key(c.key);
        non_finite += !finite;
        if (i == 0 || !finite || !same_key(c.key, corners_[runs - 1].key)) corners_[runs++] = c;
        vertex[c.number] = corners_[runs - 1].number;
    }
    // Vertices numbered in the order of their first corners.
    std::uint32_t vertices = 0;
    for (std::size_t i = 0; i < n; ++i) vertex[i] = vertex[i] == i ? vertices++ : vertex[vertex[i]];
    m.vertices.resize(3 * std::size_t{vertices});
    for (std::size_t r = 0; r < runs; ++r)
        std::memcpy(&m.vertices[3 * std::size_t{vertex[corners_[r].number]}], corners_[r].key, sizeof corners_[r].key);
    std::vector<Corner>().swap(corners_);
    return non_finite;
}

}  // namespace tavro::meshfile::detail
