/*
 * Carries each benchmark's figures through the library's counters and turns them into Markdown
 * rows. set_figure stores them under fixed names with the unit as the label, and row reads them
 * back by the same names, so both must change together. Rows gather in rows_ until Finalize writes
 * the table in one piece; progress lines go to standard error meanwhile.
 */
#include "report.h"

#include <cmath>
#include <cstdio>
#include <iostream>

#include "clock.h"

namespace tavro_bench {

void set_figure(benchmark::State& st, const std::string& unit, const Figure& f) {
    st.counters["value"] = f.value;
    st.counters["floor"] = f.floor;
    st.counters["target"] = f.target_ratio;
    st.counters["limit"] = f.limit;
    st.counters["gbps"] = f.gbps;
    st.counters["system_ms"] = f.system_ms;
    st.counters["floor_system_ms"] = f.floor_system_ms;
    st.SetLabel(unit);
}

double shortest(const std::vector<double>& samples) {
    return samples.empty() ? 0 : *std::min_element(samples.begin(), samples.end());
}

void Stopwatch::start() { started = now_ns(); }
// Each stop() needs its own start(): a second stop() would count the earlier interval again.
void Stopwatch::stop() { ns += now_ns() - started; }

namespace {

std::string number(double x) {
    char text[32];
    std::snprintf(text, sizeof text, std::fabs(x) >= 100 || x == 0 ? "%.0f" : "%.3g", x);
    return text;
}

double counter(const benchmark::BenchmarkReporter::Run& run, const char* name, double missing = 0) {
    const auto found = run.counters.find(name);
    return found == run.counters.end() ? missing : found->second.value;
}

// ", system N ms" for the counter `name` when it was measured.
std::string system_time(const benchmark::BenchmarkReporter::Run& run, const char* name) {
    // The default of -1 makes an absent counter read as not measured, just like a negative one.
    const double ms = counter(run, name, -1);
    return ms < 0 ? "" : ", system " + number(ms) + " ms";
}

std::string row(const benchmark::BenchmarkReporter::Run& run) {
    const std::string name = run.run_name.function_name;
    // The empty cells keep a failed run at the table's six columns.
    if (run.error_occurred) return "| " + name + " | failed: " + run.error_message + " | | | | |";
    const std::string& unit = run.report_label;
    const double value = counter(run, "value"), floor = counter(run, "floor");
    const double target = counter(run, "target"), limit = counter(run, "limit"), gbps = counter(run, "gbps");
    std::string measured = number(value) + " " + unit;
    if (gbps > 0) measured += ", " + number(gbps) + " GB/s";
    measured += system_time(run, "system_ms");
    std::string floor_text = "—", ratio_text = "—", target_text = "—", met = "—";
    if (floor > 0) {
        floor_text = number(floor) + " " + unit + system_time(run, "floor_system_ms");
        ratio_text = number(value / floor) + "×";
    }
    // A ratio target wins over a limit, and without a floor the limit applies. The verdict uses
    // the unrounded ratio: 1.504 against a target of 1.5 prints as 1.5× yet is not met.
    if (target > 0 && floor > 0) {
        target_text = "≤ " + number(target) + "×";
        met = value / floor <= target ? "yes" : "no";
    } else if (limit >= 0) {
        target_text = "≤ " + number(limit) + " " + unit;
        met = value <= limit ? "yes" : "no";
    }
    return "| " + name + " | " + measured + " | " + floor_text + " | " + ratio_text + " | " + target_text + " | " + met + " |";
}

}  // namespace

void TableReporter::ReportRuns(const std::vector<Run>& runs) {
    for (const Run& run : runs) {
        rows_.push_back(row(run));
        std::cerr << "done: " << run.run_name.function_name << std::endl;
    }
}

void TableReporter::Finalize() {
    std::ostream& out = GetOutputStream();
    out << "| Measure | Measured | Floor | Ratio | Target | Met |\n";
    out << "|---|---|---|---|---|---|\n";
    for (const std::string& r : rows_) out << r << "\n";
    out.flush();
}

}  // namespace tavro_bench
