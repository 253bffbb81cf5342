// What the format readers share (the readers' own; not installed): the messages and the
// places they name, binary numbers, the mesh being built and the checks that finish it.
// Small functions that the readers call for every value are defined here, where each
// reader sees them. Text line by line: text_lines.h.
#pragma once

#include "tavro_meshfile.h"

#include "polygons.h"

#include <sys/mman.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavro::meshfile::detail {

using Words = std::vector<std::string_view>;
using Corners = std::vector<std::uint32_t>;

inline std::string str(std::string_view s) { return std::string(s); }

// The plural of `what`: "vertices", "faces", "line segments"... or "NAME records" for
// the other elements of a file.
std::string plural(std::string_view what);

// "the file ends after 2 of 3 vertices": what a file cut short is told.
std::string ends_after(std::uint64_t read, std::uint64_t announced, std::string_view what);

// The one message for a face corner that names no vertex; `so_far` for a format whose
// faces may only use the vertices before them.
std::string vertex_out_of_range(std::string_view number, std::uint64_t vertices, bool so_far = false);

// Where something is in a file: its name and, in text, the line (from 1), or 0 for binary
// data and for the file as a whole. Every message and warning the readers give begins here.
struct Place {
    const std::string& file;
    long long line = 0;

    // "FILE:LINE: what" or "FILE: what".
    std::string tell(const std::string& what) const {
        return file + (line > 0 ? ":" + std::to_string(line) : "") + ": " + what;
    }

    [[noreturn]] void fail(const std::string& what) const { throw Error(tell(what)); }
};

// The file changed between its size being taken and its bytes being read.
[[noreturn]] void throw_changed(const std::string& name);

// ---- memory -----------------------------------------------------------------------------

// Room for `n` elements in `v`, in 2 MiB huge pages where the kernel offers them (the whole
// 2 MiB blocks inside the room): a mesh's arrays are written once right after they are
// made, and on fresh 4 KiB pages every first write of a page is a page fault.
template <class T>
void reserve_in_huge_pages(std::vector<T>& v, std::size_t n) {
    v.reserve(n);
    constexpr std::uintptr_t huge_page = std::uintptr_t{2} << 20;
    const auto start = reinterpret_cast<std::uintptr_t>(v.data());
    const std::uintptr_t first = (start + huge_page - 1) & ~(huge_page - 1);
    const std::uintptr_t end = (start + n * sizeof(T)) & ~(huge_page - 1);
    if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);  // advice only
}

// ---- bytes ------------------------------------------------------------------------------

enum class ByteOrder { little, big };

template <std::size_t N> struct BitsOf;
template <> struct BitsOf<1> { using type = std::uint8_t; };
template <> struct BitsOf<2> { using type = std::uint16_t; };
template <> struct BitsOf<4> { using type = std::uint32_t; };
template <> struct BitsOf<8> { using type = std::uint64_t; };

// The bytes b[0] ... b[n-1] as one n-byte number, least significant first (little) or
// most significant first (big). Written as one expression, which compilers turn into a
// single load, byte-swapped when the order is not the machine's.
template <class Bits, std::size_t... K>
Bits assemble(const unsigned char* b, ByteOrder order, std::index_sequence<K...>) {
    constexpr std::size_t last = sizeof...(K) - 1;
    if (order == ByteOrder::little) return static_cast<Bits>(((Bits{b[K]} << 8 * K) | ...));
    return static_cast<Bits>(((Bits{b[K]} << 8 * (last - K)) | ...));
}

// The value of type T stored in the sizeof(T) bytes at `p` in the given byte order,
// whatever the order of the machine: the one way binary data is decoded.
template <class T>
T decode(const char* p, ByteOrder order) {
    using Bits = typename BitsOf<sizeof(T)>::type;
    const Bits bits = assemble<Bits>(reinterpret_cast<const unsigned char*>(p), order,
                                     std::make_index_sequence<sizeof(T)>());
    T v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// ---- the mesh being built -----------------------------------------------------------------

// A value read as a double, as a float: beyond the float range, an infinity; NaN stays
// NaN. A coordinate that is not finite leaves its vertex out (see leave_out_non_finite).
inline float to_float(double v) {
    constexpr double kMax = std::numeric_limits<float>::max();
    return v > kMax ? std::numeric_limits<float>::infinity() : v < -kMax ? -std::numeric_limits<float>::infinity()
                                                                         : static_cast<float>(v);
}

inline std::size_t vertex_count(const Mesh& m) { return m.vertices.size() / 3; }

// Cuts the polygon into triangles inside its outline.
inline void add_face(const Corners& corners, Mesh& m) { add_polygon(corners, m.vertices, m.triangles); }

void add_warning(Mesh& m, std::string line);

// "1 triangle", "5 triangles".
std::string count_of(std::size_t n, std::string_view what);

// Without branches: the three tests are cheaper than a mispredicted jump, and loops over
// many vertices stay straight (the int says that the & is meant, not &&).
inline bool is_finite_vertex(const float* p) {
    return static_cast<int>(std::isfinite(p[0])) & std::isfinite(p[1]) & std::isfinite(p[2]);
}

// The corners of triangles that each have positions of their own (as STL files give
// them), welded into shared vertices: corners at one position (equal bits, -0 taken as 0,
// since they are one point and a mesh written with both would otherwise open at the
// seam) become one vertex. A corner that is not finite stays a vertex of its own: a NaN
// equals nothing, and finish() leaves such vertices out with their triangles.
class WeldedCorners {
public:
    struct Corner {
        std::uint32_t key[3];  // the position's bits, -0 as 0
        std::uint32_t number;  // in the order added
    };

    void reserve(std::size_t corners);
    // Adds the corner at (x, y, z) = xyz[0..2]; three make a triangle.
    void add(const float* xyz);
    std::size_t size() const { return corners_.size(); }
    // Sets m.vertices to the distinct positions, in the order of their first corners, and
    // m.triangles to each corner's vertex, in the order added; the corners are gone after.
    // Returns the count of vertices that are not finite.
    std::size_t weld_into(Mesh& m);

private:
    std::vector<Corner> corners_;
};

// The mesh as it is handed out: vertices that are not finite (`non_finite` of them) left
// out; the file's own colours when every vertex has one, else colours by height (y)
// through kHeightMap over the vertices' own range; the draw mode that suits its elements.
Mesh finish(Mesh m, const std::string& name, std::size_t non_finite);

// The same, counting the vertices that are not finite.
Mesh finish(Mesh m, const std::string& name);

// The one line said when a file holds more than it announces: "WHERE: WHAT than ...".
std::string more_than_announced(const Place& where, const std::string& what);

// Records announced, bounded by what `bytes` can hold at `least` bytes each: what to
// reserve room for before reading them.
inline std::size_t affordable(std::uint64_t announced, std::size_t bytes, std::size_t least) {
    return static_cast<std::size_t>(std::min<std::uint64_t>(announced, bytes / std::max<std::size_t>(least, 1)));
}

}  // namespace tavro::meshfile::detail
