/*
 * Builds a closed surface from two poles and the rings between them, and writes it as PLY or STL.
 * Lumps gives a radius for each direction; with noise added, that radius sets both the vertex's
 * position and its shade. The random generators have fixed seeds, so reordering the draws or the
 * add_vertex calls changes the mesh. Each writer assembles the whole file in a string through put,
 * then writes it in one go and checks the stream.
 */
#include "scan_mesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <random>
#include <stdexcept>

namespace tavro_bench {
namespace {

constexpr double kPi = 3.14159265358979323846;

// A smooth lumpy radius over the unit sphere: a sum of waves along fixed directions,
// large and slow ones for the shape, small and quick ones for the detail.
struct Lumps {
    // (dx, dy, dz) is a unit vector, and the wave varies only along it.
    struct Wave {
        double dx, dy, dz, frequency, phase, amplitude;
    };
    std::vector<Wave> waves;

    Lumps() {
        std::mt19937 random(20261215);
        std::normal_distribution<double> normal;
        std::uniform_real_distribution<double> uniform(0, 2 * kPi);
        // Amplitude falls as frequency rises, so every wave has the same steepest slope, 0.22. The
        // first has frequency 1.5 and amplitude about 0.147. All 24 amplitudes add up to about
        // 0.57, which keeps the radius above 0.43 and the surface clear of the centre.
        for (int k = 0; k < 24; ++k) {
            // Three normal samples scaled to unit length give directions spread evenly over the
            // sphere.
            double dx = normal(random), dy = normal(random), dz = normal(random);
            const double length = std::sqrt(dx * dx + dy * dy + dz * dz);
            const double frequency = 1.5 * std::pow(1.35, k);
            waves.push_back({dx / length, dy / length, dz / length, frequency, uniform(random), 0.22 / frequency});
        }
    }

    double radius(double x, double y, double z) const {
        double r = 1;
        for (const Wave& w : waves) r += w.amplitude * std::sin(w.frequency * (w.dx * x + w.dy * y + w.dz * z) + w.phase);
        return r;
    }
};

// Catches a failed open too, since that leaves the stream in a failed state.
void check(const std::ofstream& out, const std::string& path) {
    if (!out) throw std::runtime_error("cannot write " + path);
}

// T fixes the number of bytes written, so callers name or cast the type where a plain literal
// would be too wide.
template <class T>
void put(std::string& out, T v) {  // little-endian machines only, as the benchmark runs
    char bytes[sizeof(T)];
    std::memcpy(bytes, &v, sizeof(T));
    out.append(bytes, sizeof(T));
}

}  // namespace

ScanMesh scan_mesh(std::size_t triangles) {
    // For 1000 triangles this gives 31 columns and 1000 / 62 + 1 = 17 rings, hence 2 * 31 * 16 =
    // 992 triangles. `rings` counts the steps from pole to pole, so there are rings - 1 circles of
    // vertices. The minimums keep the surface closed: a request for 0 still gives 6 triangles.
    const std::size_t columns = std::max<std::size_t>(3, static_cast<std::size_t>(std::sqrt(double(triangles))));
    const std::size_t rings = std::max<std::size_t>(2, triangles / (2 * columns) + 1);
    const Lumps lumps;
    std::mt19937 random(7);
    std::normal_distribution<double> scan_noise(0, 0.0015);  // the scanner's unevenness
    ScanMesh m;
    // Pole, rings of `columns` vertices from top to bottom, pole.
    const auto add_vertex = [&](double polar, double azimuth) {
        const double x = std::sin(polar) * std::cos(azimuth), y = std::cos(polar), z = std::sin(polar) * std::sin(azimuth);
        const double r = lumps.radius(x, y, z) + scan_noise(random);
        m.positions.insert(m.positions.end(), {float(r * x), float(r * y * 1.25), float(r * z)});
        // Stone: lighter on the bumps, darker in the hollows, with a warm band.
        const double shade = std::clamp(0.55 + 2.2 * (r - 1), 0.15, 1.0);
        const double warm = 0.5 + 0.5 * std::sin(3 * y + 1);
        m.colours.insert(m.colours.end(), {std::uint8_t(255 * shade * (0.75 + 0.2 * warm)),
                                           std::uint8_t(255 * shade * (0.68 + 0.1 * warm)),
                                           std::uint8_t(255 * shade * 0.58)});
    };
    // The order of these calls fixes the numbering that `at` and `south` rely on: this pole is
    // vertex 0, the rings follow, the other pole is last.
    add_vertex(0, 0);
    for (std::size_t ring = 1; ring < rings; ++ring)
        for (std::size_t c = 0; c < columns; ++c) add_vertex(kPi * double(ring) / double(rings), 2 * kPi * double(c) / double(columns));
    add_vertex(kPi, 0);
    // The remainder closes the seam: column 31 of 31 is column 0 again, so no vertices are doubled
    // there.
    const auto at = [&](std::size_t ring, std::size_t c) { return std::uint32_t(1 + (ring - 1) * columns + c % columns); };
    const std::uint32_t south = std::uint32_t(m.positions.size() / 3 - 1);
    for (std::size_t c = 0; c < columns; ++c) {
        // All triangles wind counter-clockwise seen from outside, so normals taken from the corner
        // order point outwards. With a single circle of vertices the inner loop does nothing and
        // the two caps meet.
        m.triangles.insert(m.triangles.end(), {0, at(1, c + 1), at(1, c)});
        for (std::size_t ring = 1; ring + 1 < rings; ++ring)
            m.triangles.insert(m.triangles.end(), {at(ring, c), at(ring, c + 1), at(ring + 1, c + 1), at(ring, c),
                                                   at(ring + 1, c + 1), at(ring + 1, c)});
        m.triangles.insert(m.triangles.end(), {south, at(rings - 1, c), at(rings - 1, c + 1)});
    }
    return m;
}

void write_binary_ply(const ScanMesh& m, const std::string& path) {
    std::string out = "ply\nformat binary_little_endian 1.0\ncomment a scanned-looking stone made by tavro's benchmark\n"
                      "element vertex " + std::to_string(m.positions.size() / 3) +
                      "\nproperty float x\nproperty float y\nproperty float z\n"
                      "property uchar red\nproperty uchar green\nproperty uchar blue\n"
                      "element face " + std::to_string(m.triangles.size() / 3) +
                      "\nproperty list uchar int vertex_indices\nend_header\n";
    // Records must match the header's property order and types: 15 bytes per vertex, 13 per face.
    for (std::size_t v = 0; v < m.positions.size() / 3; ++v) {
        for (int k = 0; k < 3; ++k) put(out, m.positions[3 * v + k]);
        for (int k = 0; k < 3; ++k) put(out, m.colours[3 * v + k]);
    }
    for (std::size_t t = 0; t < m.triangles.size(); t += 3) {
        put<std::uint8_t>(out, 3);
        for (int k = 0; k < 3; ++k) put(out, std::int32_t(m.triangles[t + k]));
    }
    std::ofstream file(path, std::ios::binary);
    file.write(out.data(), std::streamsize(out.size()));
    check(file, path);
}

void write_binary_stl(const ScanMesh& m, const std::string& path) {
    std::string out = "solid stone, binary";  // as some writers do: the size tells it is binary
    // The header is exactly 80 bytes, then come a 4-byte count and 50 bytes per triangle: 992
    // triangles make 84 + 49600 = 49684 bytes.
    out.resize(80, ' ');
    put(out, std::uint32_t(m.triangles.size() / 3));
    for (std::size_t t = 0; t < m.triangles.size(); t += 3) {
        const float* a = &m.positions[3 * m.triangles[t]];
        const float* b = &m.positions[3 * m.triangles[t + 1]];
        const float* c = &m.positions[3 * m.triangles[t + 2]];
        const float u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, w[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        float n[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
        const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        // A triangle without area gets a zero normal instead of NaN.
        for (float& x : n) x = length > 0 ? x / length : 0;
        for (const float* p : {static_cast<const float*>(n), a, b, c})
            for (int k = 0; k < 3; ++k) put(out, p[k]);
        // The attribute byte count that ends each STL triangle; zero means no extra data follows.
        put<std::uint16_t>(out, 0);
    }
    std::ofstream file(path, std::ios::binary);
    file.write(out.data(), std::streamsize(out.size()));
    check(file, path);
}

}  // namespace tavro_bench
