// The benchmark's one table: every run sets the figures of its row as counters, and the
// reporter prints them as a Markdown table once all runs are done.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace tavro_bench {

struct Figure {
    double value = 0;         // the measured figure, in `unit`
    double floor = 0;         // the same figure for the floor, 0 when there is none
    double target_ratio = 0;  // value / floor must stay at or below it; 0: no such target
    double limit = -1;        // value must stay at or below it; negative: no such target
    double gbps = 0;          // output written per second, 0 when it does not apply
    double system_ms = -1;        // the kernel's time within the figure; negative: not measured
    double floor_system_ms = -1;  // the same within the floor
};

void set_figure(benchmark::State& st, const std::string& unit, const Figure& f);

// The shortest of the samples. Other jobs on the machine only ever add time to a sample,
// so the shortest is the figure that repeats best from run to run.
double shortest(const std::vector<double>& samples);

class TableReporter : public benchmark::BenchmarkReporter {
public:
    bool ReportContext(const Context&) override { return true; }
    void ReportRuns(const std::vector<Run>& runs) override;
    void Finalize() override;

private:
    std::vector<std::string> rows_;
};

// Accumulates the time between start() and stop() calls.
struct Stopwatch {
    std::int64_t ns = 0;
    std::int64_t started = 0;
    void start();
    void stop();
};

struct PairTimes {
    double measured_ns;  // shortest iteration of each side
    double floor_ns;
};

// Runs `measured` and `floor` once per iteration, in alternating order so that neither
// always follows the other; each times its own work with the Stopwatch it is given (so
// that preparation stays out of the figure). The iteration time is the measured side's.
template <class Measured, class Floor>
PairTimes time_pairs(benchmark::State& st, Measured measured, Floor floor) {
    std::vector<double> m, f;
    bool floor_first = false;
    for (auto _ : st) {
        Stopwatch a, b;
        if (floor_first) floor(b);
        measured(a);
        if (!floor_first) floor(b);
        floor_first = !floor_first;
        st.SetIterationTime(static_cast<double>(a.ns) * 1e-9);
        m.push_back(static_cast<double>(a.ns));
        f.push_back(static_cast<double>(b.ns));
    }
    return {shortest(m), shortest(f)};
}

}  // namespace tavro_bench
