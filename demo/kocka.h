// The cube-chain demo's mesh: boxes appended to flat position, colour and index arrays.
#pragma once

#include <cstdint>
#include <vector>

// Appends a, then b, then c to v.
template <class T>
void pushback3(std::vector<T>& v, T a, T b, T c) {
    v.push_back(a);
    v.push_back(b);
    v.push_back(c);
}

// Appends the axis-aligned box with opposite corners (x1, y1, z1) and (x2, y2, z2):
// eight corners to vert (corner k = 4X + 2Y + Z takes x2, y2, z2 where X, Y, Z are 1),
// a grey (0.8, 0.8, 0.8) per corner to rgb, and twelve triangles, two per face, to face.
// The indices count on from the vertices that vert already holds (size / 3).
void kocka(std::vector<float>& vert, std::vector<float>& rgb, std::vector<std::uint32_t>& face,
           float x1, float y1, float z1, float x2, float y2, float z2);

// Appends the demo's chain of six cubes along the x axis: the first the unit cube at the
// origin, each next one half the edge of the one before, set against its x = end face,
// all centred on the line y = z = 0.5.
void cube_chain(std::vector<float>& Vertices, std::vector<float>& Colors,
                std::vector<std::uint32_t>& Indices);
