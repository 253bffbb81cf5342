// Everything that needs the open window: frames against a raw OpenGL loop drawing the same
// arrays with the same calls, records read from SDL's queue against a raw SDL_WaitEvent
// loop, the navigation handler per motion record, and allocations per frame and per event.
#include <SDL.h>
#include <SDL_opengl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <utility>

#include "alloc_count.h"
#include "clock.h"
#include "ingest.h"
#include "plan.h"
#include "raw_gl.h"
#include "report.h"
#include "sdl_input.h"

namespace tavro_bench {

using tavro::glout;
using tavro_test::allocations;

namespace {

constexpr int kBurst = 100;  // records pushed at a time; SDL 1.2's queue holds 127


void frame_through_canvas(Stopwatch& sw) {
    sw.start();
    glout.refresh();
    glFinish();
    sw.stop();
}

void frames(benchmark::State& st, std::size_t triangles, tavro::DrawMode mode, void (*raw_frame)(const StoredArrays&)) {
    Mesh mesh = grid_triangles(triangles, Order::coherent);
    // The raw loop draws the arrays that the canvas makes of the same mesh.
    const StoredArrays arrays = two_sided(mesh.positions, mesh.colours, mesh.indices);
    ingest(std::move(mesh), mode);
    glout.lighting(true);
    glout.refresh();
    raw_frame(arrays);
    const PairTimes t = time_pairs(st, frame_through_canvas, [&](Stopwatch& sw) {
        sw.start();
        raw_frame(arrays);
        glFinish();
        sw.stop();
    });
    set_figure(st, "ms/frame", {t.measured_ns * 1e-6, t.floor_ns * 1e-6, 1.05});
}

// One pick at the window's middle, which shows the grid surface, against one frame of the
// same mesh (both end with the mesh drawn, the pick waits for its pixel's depth); over the
// background the pick stops after the depth, without looking for the nearest vertex.
void picks(benchmark::State& st, std::size_t triangles, tavro::DrawMode mode, int x, int y) {
    ingest(grid_triangles(triangles, Order::coherent), mode);
    glout.lighting(true);
    glout.refresh();
    if (glout.pick_pixel(x, y).hit != (x == 320)) return st.SkipWithError("the pixel does not show what it should");
    const PairTimes t = time_pairs(
        st,
        [x, y](Stopwatch& sw) {
            sw.start();
            benchmark::DoNotOptimize(glout.pick_pixel(x, y));
            sw.stop();
        },
        frame_through_canvas);
    set_figure(st, "ms", {t.measured_ns * 1e-6, t.floor_ns * 1e-6, 1.0});
}

void register_picks(const Plan& plan) {
    for (const std::size_t n : plan.pick_sizes) {
        const std::string size = count_name(n);
        const auto add = [&](const std::string& what, tavro::DrawMode mode, int x, int y) {
            benchmark::RegisterBenchmark(("pick, " + size + " triangles, " + what + " (floor: one frame)").c_str(),
                                         [=](benchmark::State& st) { picks(st, n, mode, x, y); })
                ->UseManualTime()
                ->Iterations(plan.runs(n >= 1000000 ? 7 : 15));
        };
        add("lit", tavro::DRAW_TRIANGLES, 320, 240);
        add("wireframe", tavro::DRAW_WIREFRAME, 320, 240);
        add("lit, over the background", tavro::DRAW_TRIANGLES, 2, 2);
    }
}

// A picture as screenshot() makes it, with smooth edges (4 samples at twice the size,
// reduced) against the same picture with jagged edges; both include the PNG file, and
// both follow a presented frame (a jagged picture of a frame still in the back buffer
// would not draw it again).
void smoothed_pictures(benchmark::State& st, std::size_t triangles) {
    ingest(grid_triangles(triangles, Order::coherent), tavro::DRAW_TRIANGLES);
    glout.lighting(true);
    const std::string path = "/tmp/tavro_bench_picture_" + std::to_string(getpid()) + ".png";
    const auto picture = [&path](bool smooth) {
        return [&path, smooth](Stopwatch& sw) {
            glout.smooth_edges(smooth);
            glout.refresh();  // each picture follows a presented frame, so it draws its own
            sw.start();
            benchmark::DoNotOptimize(glout.screenshot(path));
            sw.stop();
        };
    };
    const PairTimes t = time_pairs(st, picture(true), picture(false));
    glout.smooth_edges(false);
    std::remove(path.c_str());
    set_figure(st, "ms/picture", {t.measured_ns * 1e-6, t.floor_ns * 1e-6, 0});
}

void register_smoothing(const Plan& plan) {
    for (const std::size_t n : plan.smoothing_sizes)
        benchmark::RegisterBenchmark(
            ("picture, " + count_name(n) + " triangles, lit, smooth edges (floor: jagged edges)").c_str(),
            [n](benchmark::State& st) { smoothed_pictures(st, n); })
            ->UseManualTime()
            ->Iterations(plan.runs(n >= 1000000 ? 5 : 9));
}

// A mix of what a user sends: motion, a button press and release, a key press and release.
void push_burst() {
    for (int k = 0; k < kBurst; ++k) {
        switch (k % 5) {
        case 0: tavro_test::push_motion(100 + k, 200, 1, -1); break;
        case 1: tavro_test::push_button(1, true, 100, 200); break;
        case 2: tavro_test::push_button(1, false, 100, 200); break;
        case 3: tavro_test::push_key('a', true); break;
        default: tavro_test::push_key('a', false); break;
        }
    }
}

void drain_queue() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
}

void read_burst(tavro::event& ev) {
    for (int k = 0; k < kBurst; ++k) glout >> ev;
}

void events(benchmark::State& st) {
    const PairTimes t = time_pairs(
        st,
        [](Stopwatch& sw) {
            drain_queue();
            push_burst();
            tavro::event ev;
            sw.start();
            read_burst(ev);
            sw.stop();
            benchmark::DoNotOptimize(ev);
        },
        [](Stopwatch& sw) {
            drain_queue();
            push_burst();
            SDL_Event se;
            sw.start();
            for (int k = 0; k < kBurst; ++k) SDL_WaitEvent(&se);
            sw.stop();
            benchmark::DoNotOptimize(se);
        });
    set_figure(st, "ns/record", {t.measured_ns / kBurst, t.floor_ns / kBurst, 1.2});
}

// `count` labels, each a string of its own, on a square grid of points above the grid
// surface (x and y from -1 to 1), drawn in one frame: every later frame draws them from
// the canvas's text store.
void show_labels(int count) {
    glout.clear_text();
    const int side = static_cast<int>(std::ceil(std::sqrt(count)));
    for (int k = 0; k < count; ++k) {
        const float x = -1 + 2.0f * static_cast<float>(k % side) / static_cast<float>(side);
        const float y = -1 + 2.0f * static_cast<float>(k / side) / static_cast<float>(side);
        glout.label(x, y, 0.5f, "label " + std::to_string(k));
    }
    glout.refresh();
}

double frame_ns() {
    Stopwatch sw;
    frame_through_canvas(sw);
    return static_cast<double>(sw.ns);
}

// A frame of many labels against a frame of a tenth as many, each label drawn in earlier
// frames: the frame's cost grows with the labels it shows (about 10 times), however many
// strings the text store holds. The floor's frames come first, as the two label sets
// cannot take turns (each frame of the few would let the store forget the others).
void label_frames(benchmark::State& st, int many, int floor_frames) {
    ingest(grid_triangles(1000, Order::coherent), tavro::DRAW_TRIANGLES);
    glout.lighting(true);
    show_labels(many / 10);
    std::vector<double> few_ns, many_ns;
    for (int k = 0; k < floor_frames; ++k) few_ns.push_back(frame_ns());
    show_labels(many);
    for (auto _ : st) {
        many_ns.push_back(frame_ns());
        st.SetIterationTime(many_ns.back() * 1e-9);
    }
    glout.clear_text();
    set_figure(st, "ms/frame", {shortest(many_ns) * 1e-6, shortest(few_ns) * 1e-6, 12});
}

// Fields in declaration order: keycode, pos_x, pos_y, button, time, type, rel_x, rel_y.
tavro::event mouse_record(int button, int rel_x, int rel_y) {
    return {0, 0, 0, button, 0, tavro::ev_mouse, rel_x, rel_y};
}

// Motion records with `button` held, back and forth so that the view stays in range.
void navigation(benchmark::State& st, int button) {
    glout.mouseEventHandler(mouse_record(button, 0, 0));
    int sign = 1;
    const std::int64_t start = now_ns();
    for (auto _ : st) {
        glout.mouseEventHandler(mouse_record(0, 3 * sign, 2 * sign));
        sign = -sign;
    }
    const double ns = static_cast<double>(now_ns() - start);
    glout.mouseEventHandler(mouse_record(-button, 0, 0));
    set_figure(st, "ns/record", {ns / static_cast<double>(st.iterations())});
}

void allocations_per_frame(benchmark::State& st) {
    std::size_t frames = 0, allocated = 0;
    for (auto _ : st) {
        const std::size_t before = allocations();
        glout.refresh();
        allocated += allocations() - before;
        ++frames;
    }
    set_figure(st, "allocations/frame", {static_cast<double>(allocated) / static_cast<double>(frames), 0, 0, 0});
}

// Records read and handed to the navigation handler, as show() does.
void allocations_per_event(benchmark::State& st) {
    std::size_t records = 0, allocated = 0;
    tavro::event ev;
    for (auto _ : st) {
        drain_queue();
        push_burst();
        const std::size_t before = allocations();
        for (int k = 0; k < kBurst; ++k) {
            glout >> ev;
            glout.mouseEventHandler(ev);
        }
        allocated += allocations() - before;
        records += kBurst;
    }
    set_figure(st, "allocations/record", {static_cast<double>(allocated) / static_cast<double>(records), 0, 0, 0});
}

}  // namespace

void register_window(const Plan& plan) {
    const std::string size = count_name(plan.frame_triangles);
    const std::size_t n = plan.frame_triangles;
    benchmark::RegisterBenchmark(("frame, " + size + " triangles, lit").c_str(),
                                 [n](benchmark::State& st) { frames(st, n, tavro::DRAW_TRIANGLES, raw_frame_filled); })
        ->UseManualTime()
        ->Iterations(plan.runs(25));
    benchmark::RegisterBenchmark(("frame, " + size + " triangles, wireframe").c_str(),
                                 [n](benchmark::State& st) { frames(st, n, tavro::DRAW_WIREFRAME, raw_frame_wireframe); })
        ->UseManualTime()
        ->Iterations(plan.runs(25));
    benchmark::RegisterBenchmark("allocations per frame (refresh)", allocations_per_frame)->Iterations(plan.runs(20));
    benchmark::RegisterBenchmark("event records, glout >> ev", events)->UseManualTime()->Iterations(plan.runs(3000));
    benchmark::RegisterBenchmark("allocations per record (glout >> ev, mouseEventHandler)", allocations_per_event)
        ->Iterations(plan.runs(20));
    benchmark::RegisterBenchmark("navigation: turn (left drag), one motion record",
                                 [](benchmark::State& st) { navigation(st, tavro::btn_left); })
        ->Iterations(plan.runs(200000));
    benchmark::RegisterBenchmark("navigation: pan (right drag), one motion record",
                                 [](benchmark::State& st) { navigation(st, tavro::btn_right); })
        ->Iterations(plan.runs(200000));
    const int label_runs = plan.runs(10);
    benchmark::RegisterBenchmark("frame, 2,000 labels drawn before (floor: 200 labels)",
                                 [label_runs](benchmark::State& st) { label_frames(st, 2000, label_runs); })
        ->UseManualTime()
        ->Iterations(label_runs);
    register_picks(plan);
    register_smoothing(plan);
}

}  // namespace tavro_bench
