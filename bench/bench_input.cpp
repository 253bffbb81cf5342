// Input under load: how far the picture lags behind a 125 Hz mouse drag, whether any
// record is lost, and whether a timer faster than the frames crowds out key presses.
// Each run is a process of its own (tavro_bench_input), since show() ends the event
// stream for good when it returns.
#include <algorithm>
#include <cstdio>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>

#include "child_process.h"
#include "plan.h"
#include "report.h"

namespace tavro_bench {

namespace {

std::istringstream run_input_child(const std::vector<std::string>& args) {
    std::vector<std::string> argv{program_path("tavro_bench_input")};
    argv.insert(argv.end(), args.begin(), args.end());
    const tavro_test::ChildResult r = tavro_test::run_child(argv, {}, 900);
    if (r.exit_status != 0) throw std::runtime_error("tavro_bench_input failed: " + r.err);
    return std::istringstream(r.out);
}

// Over the runs of one drag: the shortest lag and the shortest median frame (other jobs
// on the machine only ever add time), the most frames to show the last motion and the
// most records lost.
struct DragFigures {
    double lag_ms = 1e300, frame_ms = 1e300;
    int frames_to_show = 0, lost = 0, sent = 0;
};

// One drag per size and mode, shared by its two rows: run when the first of them asks.
DragFigures drag_figures(std::size_t triangles, const std::string& mode, int motions, int runs_of_it) {
    static std::map<std::pair<std::size_t, std::string>, DragFigures> runs;
    const auto key = std::make_pair(triangles, mode);
    const auto found = runs.find(key);
    if (found != runs.end()) return found->second;
    DragFigures f;
    for (int run = 0; run < runs_of_it; ++run) {
        std::istringstream out = run_input_child({"drag", std::to_string(triangles), mode, std::to_string(motions)});
        DragFigures one;
        out >> one.lag_ms >> one.frame_ms >> one.frames_to_show >> one.lost >> one.sent;
        f.lag_ms = std::min(f.lag_ms, one.lag_ms);
        f.frame_ms = std::min(f.frame_ms, one.frame_ms);
        f.frames_to_show = std::max(f.frames_to_show, one.frames_to_show);
        f.lost = std::max(f.lost, one.lost);
        f.sent = one.sent;
    }
    return runs[key] = f;
}

// One row of a drag: `figure` picks its figure from the drag's runs.
void register_drag_row(const std::string& name, std::size_t n, const std::string& mode, const Plan& plan,
                       void (*figure)(benchmark::State&, const DragFigures&)) {
    const int motions = plan.drag_motions, runs_of_it = plan.runs(3);
    benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& st) {
        DragFigures f;
        for (auto _ : st) f = drag_figures(n, mode, motions, runs_of_it);
        figure(st, f);
    })->Iterations(1);
}

void register_drag(const Plan& plan, std::size_t n, const std::string& mode) {
    char seconds[16];
    std::snprintf(seconds, sizeof seconds, "%g", plan.drag_motions * 0.008);
    const std::string what = std::string(seconds) + " s drag at 125 motions/s, " + count_name(n) + " triangles, " + mode;
    register_drag_row("lag, last motion to its frame (floor: one frame), " + what, n, mode, plan,
                      [](benchmark::State& st, const DragFigures& f) { set_figure(st, "ms", {f.lag_ms, f.frame_ms, 2}); });
    register_drag_row("frames until the last motion shows, " + what, n, mode, plan,
                      [](benchmark::State& st, const DragFigures& f) {
                          set_figure(st, "frames", {static_cast<double>(f.frames_to_show), 0, 0, 2});
                      });
    register_drag_row("records lost, " + what, n, mode, plan, [](benchmark::State& st, const DragFigures& f) {
        set_figure(st, "of " + std::to_string(f.sent) + " records", {static_cast<double>(f.lost), 0, 0, 0});
    });
}

void keys_lost(benchmark::State& st, std::size_t triangles, int keys) {
    int lost = 0, sent = 0;
    for (auto _ : st) {
        std::istringstream out = run_input_child({"keys", std::to_string(triangles), std::to_string(keys)});
        out >> lost >> sent;
    }
    set_figure(st, "of " + std::to_string(sent) + " key presses", {static_cast<double>(lost), 0, 0, 0});
}

}  // namespace

void register_input(const Plan& plan) {
    for (std::size_t n : plan.drag_sizes)
        for (const char* mode : {"lit", "wireframe"}) register_drag(plan, n, mode);
    const std::size_t n = plan.frame_triangles;
    const int keys = plan.key_presses;
    benchmark::RegisterBenchmark(("key presses lost, 1 ms timer, frames of " + count_name(n) + " triangles lit").c_str(),
                                 [n, keys](benchmark::State& st) { keys_lost(st, n, keys); })
        ->Iterations(1);
}

}  // namespace tavro_bench
