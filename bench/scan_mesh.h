// A scanned-looking mesh of our own: a lumpy, stone-coloured closed surface with the
// fine unevenness of a 3D scan, written as a binary PLY (per-vertex colours) or a binary
// STL file. For the file-opening benchmark and the picture of tavro-view.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tavro_bench {

struct ScanMesh {
    std::vector<float> positions;              // (x, y, z) per vertex
    std::vector<std::uint8_t> colours;         // (r, g, b) per vertex, 0 to 255
    std::vector<std::uint32_t> triangles;      // three vertex numbers per triangle
};

// About `triangles` triangles (exactly 2 C (R - 1) for a grid of R rings of C vertices
// between two poles; 1M gives exactly 1M). The same count always gives the same mesh.
ScanMesh scan_mesh(std::size_t triangles);

// Writes the mesh; throws std::runtime_error when the file cannot be written.
void write_binary_ply(const ScanMesh& m, const std::string& path);  // little-endian
void write_binary_stl(const ScanMesh& m, const std::string& path);  // header begins "solid"

}  // namespace tavro_bench
