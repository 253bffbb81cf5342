// What the benchmark runs: the full set of sizes, or the smallest ones for the CI smoke
// run (which only checks that everything still builds and runs).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace tavro_bench {

struct Plan {
    bool smoke = false;
    std::vector<std::size_t> triangle_sizes{1000, 10000, 100000, 1000000};
    std::size_t big = 1000000;             // lines, points, random indices, memory, callgrind
    std::vector<std::size_t> first_sizes{100000, 1000000};  // first ingestion of a process
    std::size_t frame_triangles = 100000;  // llvmpipe draws this in tens of milliseconds
    std::vector<std::size_t> drag_sizes{1000, 10000, 100000, 1000000};
    std::vector<std::size_t> pick_sizes{100000, 1000000};
    std::vector<std::size_t> smoothing_sizes{100000, 1000000};
    std::vector<std::size_t> screenshot_sizes{100000, 1000000};  // 800 x 600 pictures of a PLY file
    int drag_motions = 250;  // 2 s of a 125 Hz mouse
    int key_presses = 30;    // 100 ms apart
    int idle_seconds = 10;   // a window left alone, watched for its wake-ups

    // `full` repetitions, or 1 in a smoke run.
    int runs(int full) const { return smoke ? 1 : full; }
};

Plan full_plan();
Plan smoke_plan();

// "1k", "10k", "1M": a count as the table names it.
std::string count_name(std::size_t n);

// Registration of the benchmark groups, in the order they run. Start-up runs first, while
// the benchmark process is still small (its children are forked from it).
void register_children(const Plan& plan);   // start-up, callgrind, peak memory, first ingestion,
                                            // opening a mesh file
void register_ingestion(const Plan& plan);  // setVertices against memcpy
void register_window(const Plan& plan);     // frames, events, navigation, allocations, picking
void register_input(const Plan& plan);      // a mouse drag and key presses under load
void register_idle(const Plan& plan);       // a window left alone: wake-ups and CPU time
void register_scene(const Plan& plan);      // a mesh of the scene: bytes kept, frames

// Paths of the helper programs, set by the build.
std::string program_path(const char* name);

}  // namespace tavro_bench
