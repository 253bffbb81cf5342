// The colour maps' published control points (tables.cpp, generated).
#pragma once

#include <cstddef>

namespace tavro::colormap::tables {

// One map: `count` (r, g, b) points from 0 to 1, the first for the lowest value and the
// last for the highest, evenly spaced in between.
struct Table {
    const char* name;
    const char* about;  // a few words for --help
    const float (*points)[3];
    std::size_t count;
};

extern const Table kTables[];
extern const std::size_t kTableCount;

}  // namespace tavro::colormap::tables
