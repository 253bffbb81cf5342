// The scene's figures: what a mesh of the scene keeps per triangle (in a process of its
// own), and its frames against the canvas's frames of the same triangles.
#include <OpenGL_lib.h>
#include <SDL_opengl.h>

#include <algorithm>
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

// Resident bytes per triangle that a mesh of the scene of `triangles` keeps in `mode`.
void stored_bytes(benchmark::State& st, std::size_t triangles, const std::string& mode, double goal) {
    double per_triangle = 0, given = 0;
    for (auto _ : st) {
        const tavro_test::ChildResult r =
            tavro_test::run_child({program_path("tavro_bench_scene_memory"), std::to_string(triangles), mode}, {}, 600);
        if (r.exit_status != 0) return st.SkipWithError(("tavro_bench_scene_memory failed: " + r.err).c_str());
        double bytes = 0;
        std::istringstream(r.out) >> bytes >> given;
        per_triangle = bytes / static_cast<double>(triangles);
    }
    Figure f;
    f.value = per_triangle;
    f.floor = given / static_cast<double>(triangles);
    f.limit = goal;
    set_figure(st, "bytes/triangle", f);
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
    const auto memory = [&](const std::string& what, const std::string& mode, double goal) {
        benchmark::RegisterBenchmark(("scene mesh, " + big + " triangles, " + what +
                                      ", resident bytes kept per triangle (floor: the arrays given)")
                                         .c_str(),
                                     [=](benchmark::State& st) { stored_bytes(st, n, mode, goal); })
            ->Iterations(1);
    };
    memory("lit smooth", "smooth", 40);
    memory("lit flat", "flat", 100);
    memory("unlit", "unlit", 40);
    const auto frames = [&](const std::string& what, tavro::DrawMode mode, bool smooth) {
        benchmark::RegisterBenchmark(("scene frame, " + big + " triangles, " + what +
                                      " (floor: the canvas's frame of the same triangles)")
                                         .c_str(),
                                     [=](benchmark::State& st) { scene_frames(st, n, mode, smooth, plan.runs(16)); })
            ->UseManualTime()
            ->Iterations(1);
    };
    frames("lit flat", tavro::DRAW_TRIANGLES, false);
    frames("lit smooth", tavro::DRAW_TRIANGLES, true);
    frames("wireframe", tavro::DRAW_WIREFRAME, false);
}

}  // namespace tavro_bench
