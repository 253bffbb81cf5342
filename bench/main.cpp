// tavro's benchmarks. Every figure is measured next to its floor in the same run and the
// results come out as one Markdown table on stdout (progress goes to stderr).
// Usage: tavro_bench [--smoke] [Google Benchmark flags]
//   --smoke  the smallest sizes and one repetition each: checks that everything runs.
// Needs a display (the canvas opens its window); scripts/bench.sh provides a virtual one.
#include <OpenGL_lib.h>

#include <cstring>

#include "plan.h"
#include "report.h"

namespace tavro_bench {

Plan full_plan() { return Plan{}; }

Plan smoke_plan() {
    Plan p;
    p.smoke = true;
    p.triangle_sizes = {1000};
    p.big = 1000;
    p.first_sizes = {1000};
    p.frame_triangles = 1000;
    p.drag_sizes = {1000};
    p.pick_sizes = {1000};
    p.smoothing_sizes = {1000};
    p.screenshot_sizes = {1000};
    p.drag_motions = 10;
    p.key_presses = 3;
    p.idle_seconds = 1;
    return p;
}

std::string count_name(std::size_t n) {
    if (n >= 1000000 && n % 1000000 == 0) return std::to_string(n / 1000000) + "M";
    if (n >= 1000 && n % 1000 == 0) return std::to_string(n / 1000) + "k";
    return std::to_string(n);
}

std::string program_path(const char* name) { return std::string(TAVRO_BENCH_PROGRAM_DIR) + "/" + name; }

}  // namespace tavro_bench

namespace {

// Removes `flag` from the arguments; true if it was there.
bool take_flag(int& argc, char** argv, const char* flag) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], flag) != 0) continue;
        for (int j = i; j < argc; ++j) argv[j] = argv[j + 1];
        --argc;
        return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace tavro_bench;
    const Plan plan = take_flag(argc, argv, "--smoke") ? smoke_plan() : full_plan();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;

    tavro::glout.open(640, 480);
    // The grid surface (x and y from -1 to 1) seen from 3 units away, tilted so that the
    // lit shading varies across it.
    tavro::glout.translate_abs(0, 0, -3);
    tavro::glout.rotate_abs_OC(-35, 0, 20);

    register_children(plan);
    register_ingestion(plan);
    register_window(plan);
    register_scene(plan);
    register_input(plan);
    register_idle(plan);
    TableReporter table;
    benchmark::RunSpecifiedBenchmarks(&table);
    benchmark::Shutdown();
    return 0;
}
