// Ingestion: setVertices on generated meshes against a memcpy of the same output bytes
// into storage that is already touched (the canvas's storage is kept from an earlier call).
#include <cstring>

#include "ingest.h"
#include "plan.h"
#include "report.h"

namespace tavro_bench {

namespace {

struct Case {
    Mesh mesh;
    tavro::DrawMode mode;
    std::size_t output_bytes;
    std::size_t elements;  // triangles, segments or points
    std::string unit;
    double target;         // ratio target, 0 for none
};

int iterations_for(const Plan& plan, std::size_t bytes) {
    const auto n = static_cast<int>(std::min<std::size_t>(5000, 1000000000 / bytes));
    return plan.runs(std::max(31, n));
}

void run(benchmark::State& st, const Case& c) {
    std::vector<char> source(c.output_bytes, 1), target(c.output_bytes, 0);
    ingest(c.mesh, c.mode);  // the canvas's storage, kept by every later call
    const PairTimes t = time_pairs(
        st,
        [&](Stopwatch& sw) {
            Mesh copy = c.mesh;  // the by-value arguments, made before the clock starts
            sw.start();
            ingest(std::move(copy), c.mode);
            sw.stop();
        },
        [&](Stopwatch& sw) {
            sw.start();
            std::memcpy(target.data(), source.data(), c.output_bytes);
            benchmark::ClobberMemory();
            sw.stop();
        });
    const double n = static_cast<double>(c.elements);
    set_figure(st, c.unit, {t.measured_ns / n, t.floor_ns / n, c.target, -1, static_cast<double>(c.output_bytes) / t.measured_ns});
}

void add(const Plan& plan, const std::string& name, Case c) {
    const int iterations = iterations_for(plan, c.output_bytes);
    benchmark::RegisterBenchmark(name.c_str(), [c = std::move(c)](benchmark::State& st) { run(st, c); })
        ->UseManualTime()
        ->Iterations(iterations);
}

Case triangles(std::size_t n, Order order, double target) {
    Mesh m = grid_triangles(n, order);
    const std::size_t bytes = triangle_output_bytes(m);
    return {std::move(m), tavro::DRAW_TRIANGLES, bytes, n, "ns/triangle", target};
}

}  // namespace

void register_ingestion(const Plan& plan) {
    for (std::size_t n : plan.triangle_sizes) {
        const double target = n == plan.big ? 1.0 : 0;
        add(plan, "ingest " + count_name(n) + " triangles, coherent, kept storage", triangles(n, Order::coherent, target));
    }
    const std::string big = count_name(plan.big);
    add(plan, "ingest " + big + " triangles, random indices, kept storage", triangles(plan.big, Order::random, 0));

    Mesh lines = grid_lines(plan.big);
    const std::size_t line_bytes = line_output_bytes(lines);
    add(plan, "ingest " + big + " line segments, kept storage", {std::move(lines), tavro::DRAW_LINES, line_bytes, plan.big, "ns/segment", 0});

    Mesh points = grid_points(plan.big);
    const std::size_t point_bytes = point_output_bytes(points);
    add(plan, "ingest " + big + " points, kept storage", {std::move(points), tavro::DRAW_POINTS, point_bytes, plan.big, "ns/point", 0});
}

}  // namespace tavro_bench
