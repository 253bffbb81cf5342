// The scene's figures: what a mesh of the scene keeps per triangle (in a process of its
// own), and its frames against the canvas's frames of the same triangles.
#include <OpenGL_lib.h>
#include <SDL_opengl.h>

#include <algorithm>
#include <map>
#include <stdexcept>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "mesh.h"
#include "plan.h"
#include "report.h"

namespace tavro_bench {

using tavro::glout;

namespace {

// What a mesh of the scene costs on one renderer, as tavro_bench_scene measures it.
struct SceneCost {
    double bytes_per_triangle = 0, given_per_triangle = 0, frame_ms = 0, pick_ms = 0;
    std::string renderer;
};

SceneCost scene_cost(std::size_t triangles, const std::string& style, const std::string& renderer, int frames) {
    const tavro_test::ChildResult r = tavro_test::run_child(
        {program_path("tavro_bench_scene"), std::to_string(triangles), style, std::to_string(frames)},
        {{"TAVRO_RENDERER", renderer}}, 900);
    if (r.exit_status != 0) throw std::runtime_error("tavro_bench_scene failed: " + r.err);
    SceneCost c;
    double bytes = 0, given = 0;
    std::istringstream(r.out) >> bytes >> given >> c.frame_ms >> c.pick_ms >> c.renderer;
    c.bytes_per_triangle = bytes / static_cast<double>(triangles);
    c.given_per_triangle = given / static_cast<double>(triangles);
    return c;
}

// The costs of a mesh on a renderer, measured once and shared by the rows that show them.
const SceneCost& cost_on(std::size_t triangles, const std::string& style, const std::string& renderer, int frames) {
    static std::map<std::string, SceneCost> measured;
    const std::string key = std::to_string(triangles) + style + renderer;
    const auto found = measured.find(key);
    if (found != measured.end()) return found->second;
    return measured[key] = scene_cost(triangles, style, renderer, frames);
}

// Resident bytes per triangle that a mesh of the scene keeps on `renderer`.
void stored_bytes(benchmark::State& st, std::size_t triangles, const std::string& style, const std::string& renderer,
                  double goal) {
    const SceneCost& c = cost_on(triangles, style, renderer, 3);
    for (auto _ : st) st.SetIterationTime(c.frame_ms * 1e-3);
    if (c.renderer != (renderer == "fixed" ? "fixed-function" : renderer))
        return st.SkipWithError(("the process got the " + c.renderer + " renderer").c_str());
    Figure f;
    f.value = c.bytes_per_triangle;
    f.floor = c.given_per_triangle;
    f.limit = goal;
    set_figure(st, "bytes/triangle", f);
}

// A frame, or a pick, of a mesh of the scene on the shader renderer against the same on
// the fixed-function renderer.
void against_fixed(benchmark::State& st, std::size_t triangles, const std::string& style, bool pick, double target,
                   int frames) {
    const SceneCost& shader = cost_on(triangles, style, "shader", frames);
    const SceneCost& fixed = cost_on(triangles, style, "fixed", frames);
    for (auto _ : st) st.SetIterationTime((pick ? shader.pick_ms : shader.frame_ms) * 1e-3);
    if (pick)
        set_figure(st, "ms", {shader.pick_ms, shader.frame_ms, target});
    else
        set_figure(st, "ms/frame", {shader.frame_ms, fixed.frame_ms, target});
}

// The shortest of `frames` frames of what the canvas holds now, ending with glFinish.
double shortest_frame_ms(int frames) {
    std::vector<double> ms;
    for (int i = 0; i < frames; ++i) {
        Stopwatch sw;
        sw.start();
        glout.refresh();
        glFinish();
        sw.stop();
        ms.push_back(static_cast<double>(sw.ns) * 1e-6);
    }
    return shortest(ms);
}

// Frames of the grid as a mesh of the scene in `mode`, against the canvas's frames of
// the same mesh in the same mode (the two drawn one after the other, each alone).
void scene_frames(benchmark::State& st, std::size_t triangles, tavro::DrawMode mode, bool smooth, int frames) {
    double scene_ms = 0, canvas_ms = 0;
    for (auto _ : st) {
        Mesh m = grid_triangles(triangles, Order::coherent);
        glout.smooth_shading(smooth);
        glout.setVertices(m.positions, m.colours, m.indices, mode == tavro::DRAW_WIREFRAME ? mode : tavro::DRAW_TRIANGLES);
        glout.lighting(true);
        canvas_ms = shortest_frame_ms(frames);
        glout.setVertices({}, {}, {}, tavro::DRAW_TRIANGLES);
        const tavro::mesh_id id =
            glout.add_mesh(std::move(m.positions), std::move(m.indices), mode, std::move(m.colours));
        tavro::mesh_style look = glout.get_mesh_style(id);
        look.smooth = smooth;
        glout.set_mesh_style(id, look);
        scene_ms = shortest_frame_ms(frames);
        glout.remove_mesh(id);
        glout.smooth_shading(false);
        st.SetIterationTime(scene_ms * 1e-3);
    }
    set_figure(st, "ms/frame", {scene_ms, canvas_ms, 1.05});
}

}  // namespace

void register_scene(const Plan& plan) {
    const std::string big = count_name(plan.big);
    const std::size_t n = plan.big;
    const int frames = plan.runs(16);
    const auto memory = [&](std::size_t count, const std::string& what, const std::string& style,
                            const std::string& renderer, double goal) {
        const std::string on = renderer == "fixed" ? "fixed-function" : renderer;
        benchmark::RegisterBenchmark(("scene mesh, " + count_name(count) + " triangles, " + what + ", " + on +
                                      " renderer, resident bytes kept per triangle (floor: the arrays given)")
                                         .c_str(),
                                     [=](benchmark::State& st) { stored_bytes(st, count, style, renderer, goal); })
            ->UseManualTime()
            ->Iterations(1);
    };
    memory(n, "lit smooth", "smooth", "fixed", 40);
    memory(n, "lit flat", "flat", "fixed", 100);
    memory(n, "unlit", "unlit", "fixed", 40);
    memory(n, "lit smooth", "smooth", "shader", 30);
    memory(n, "lit flat", "flat", "shader", 30);
    memory(n, "unlit", "unlit", "shader", 30);

    // In this process, on the renderer it got: the scene's frame against the canvas's.
    const std::string renderer = std::string(", ") + glout.renderer() + " renderer";
    const auto frames_here = [&](const std::string& what, tavro::DrawMode mode, bool smooth) {
        benchmark::RegisterBenchmark(("scene frame, " + big + " triangles, " + what + renderer +
                                      " (floor: the canvas's frame of the same triangles)")
                                         .c_str(),
                                     [=](benchmark::State& st) { scene_frames(st, n, mode, smooth, frames); })
            ->UseManualTime()
            ->Iterations(1);
    };
    frames_here("lit flat", tavro::DRAW_TRIANGLES, false);
    frames_here("lit smooth", tavro::DRAW_TRIANGLES, true);
    frames_here("wireframe", tavro::DRAW_WIREFRAME, false);

    const auto renderers = [&](const std::string& what, const std::string& style, bool pick, double target) {
        const std::string floor = pick ? " (floor: one frame)" : " (floor: the fixed-function renderer)";
        benchmark::RegisterBenchmark(("scene " + std::string(pick ? "pick" : "frame") + ", " + big + " triangles, " +
                                      what + ", shader renderer" + floor)
                                         .c_str(),
                                     [=](benchmark::State& st) { against_fixed(st, n, style, pick, target, frames); })
            ->UseManualTime()
            ->Iterations(1);
    };
    renderers("lit flat", "flat", false, 1 / 1.1);
    renderers("lit smooth", "smooth", false, 1 / 1.1);
    renderers("wireframe", "wireframe", false, 0.25);
    renderers("lit flat", "flat", true, 1);

    // Ten times as large, on each renderer: memory and a frame.
    if (plan.smoke) return;
    const std::size_t ten = 10 * n;
    for (const std::string r : {"shader", "fixed"}) {
        memory(ten, "lit flat", "flat", r, r == "fixed" ? 100 : 30);
        benchmark::RegisterBenchmark(("scene frame, " + count_name(ten) + " triangles, lit flat, " +
                                      (r == "fixed" ? "fixed-function" : r) + " renderer (floor: the same at " + big + ")")
                                         .c_str(),
                                     [=](benchmark::State& st) {
                                         const SceneCost& large = cost_on(ten, "flat", r, 4);
                                         const SceneCost& small = cost_on(n, "flat", r, frames);
                                         for (auto _ : st) st.SetIterationTime(large.frame_ms * 1e-3);
                                         set_figure(st, "ms/frame", {large.frame_ms, small.frame_ms, 0});
                                     })
            ->UseManualTime()
            ->Iterations(1);
    }
}

}  // namespace tavro_bench
