// Figures that need processes of their own: start-up to the first presented frame, the
// instruction count of one ingestion under callgrind, the peak resident memory of an
// ingestion, the first ingestion of a process (fresh storage, page faults included),
// opening a mesh file as tavro-view does, reading a binary STL file against the same mesh
// in a binary PLY file, turning one into a picture with no display
// as tavro-view -o does (and the peak memory of a large picture against its bytes),
// screenshot() in a window against a frame, and frames of a multisampled window against
// those of a window without samples.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <stdexcept>

#include "child_process.h"
#include "clock.h"
#include "plan.h"
#include "report.h"

namespace tavro_bench {

namespace {

// The helpers ingest without a window; SDL's dummy video driver keeps X out of them.
const std::vector<std::pair<std::string, std::string>> kNoWindow = {{"SDL_VIDEODRIVER", "dummy"}};

// Runs a helper and returns its standard output; throws with its error output on failure.
std::string output_of(const std::vector<std::string>& argv,
                      const std::vector<std::pair<std::string, std::string>>& env = {}) {
    const tavro_test::ChildResult r = tavro_test::run_child(argv, env, 600);
    if (r.exit_status != 0) throw std::runtime_error(argv[0] + " failed: " + r.err);
    return r.out;
}

// Milliseconds from just before the program is started to its first presented frame.
double startup_ms(const std::string& program) {
    const std::int64_t start = now_ns();
    const long long presented = std::stoll(output_of({program}));
    return static_cast<double>(presented - start) * 1e-6;
}

void startup(benchmark::State& st) {
    const PairTimes t = time_pairs(
        st,
        [](Stopwatch& sw) { sw.ns = static_cast<std::int64_t>(1e6 * startup_ms(program_path("tavro_bench_first_frame"))); },
        [](Stopwatch& sw) { sw.ns = static_cast<std::int64_t>(1e6 * startup_ms(program_path("tavro_bench_first_frame_raw"))); });
    set_figure(st, "ms", {t.measured_ns * 1e-6, t.floor_ns * 1e-6, 1.1});
}

// The "totals:" line of a callgrind output file: the instructions executed while
// collection was on.
double callgrind_total(const std::string& file) {
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("totals:", 0) == 0) return std::stod(line.substr(line.find(':') + 1));
    throw std::runtime_error("no summary in " + file);
}

void instructions(benchmark::State& st, std::size_t triangles) {
    const std::string file = "/tmp/tavro_bench_callgrind." + std::to_string(getpid());
    double total = 0;
    for (auto _ : st) {
        output_of({"/usr/bin/valgrind", "--tool=callgrind", "--instr-atstart=no", "--collect-atstart=no",
                   "--callgrind-out-file=" + file, program_path("tavro_bench_ingest"), "callgrind", std::to_string(triangles)},
                  kNoWindow);
        total = callgrind_total(file);
        std::remove(file.c_str());
    }
    set_figure(st, "instructions/triangle", {total / static_cast<double>(triangles), 0, 0, 200});
}

void peak_memory(benchmark::State& st, std::size_t triangles) {
    double at_start = 0, peak = 0, needed = 0;
    for (auto _ : st) {
        std::istringstream out(output_of({program_path("tavro_bench_ingest"), "memory", std::to_string(triangles)}, kNoWindow));
        out >> at_start >> peak >> needed;
    }
    set_figure(st, "MB", {(peak - at_start) / 1e6, needed / 1e6, 1.05});
}

// What one `tavro_bench_ingest fresh` process printed, in ns.
struct FirstIngestion {
    double first = 0, first_system = 0;  // the process's first setVertices (fresh storage)
    double kept = 0, kept_system = 0;    // its second one (kept storage)
    double cold_copy = 0;                // memcpy of the stored bytes into fresh memory
    double warm_copy = 0;                // the same memcpy again
};

// The `processes` processes of one size, run once for all the rows that show them.
const std::vector<FirstIngestion>& first_ingestions(int processes, std::size_t triangles) {
    static std::map<std::size_t, std::vector<FirstIngestion>> runs;
    std::vector<FirstIngestion>& samples = runs[triangles];
    while (samples.size() < static_cast<std::size_t>(processes)) {
        std::istringstream out(output_of({program_path("tavro_bench_ingest"), "fresh", std::to_string(triangles)}, kNoWindow));
        FirstIngestion s;
        out >> s.first >> s.first_system >> s.kept >> s.kept_system >> s.cold_copy >> s.warm_copy;
        samples.push_back(s);
    }
    return samples;
}

// The shortest of one field over the samples.
template <class Sample>
double shortest_of(const std::vector<Sample>& samples, double Sample::*field) {
    std::vector<double> values;
    for (const Sample& s : samples) values.push_back(s.*field);
    return shortest(values);
}

// The sample whose first ingestion was the shortest.
const FirstIngestion& quickest_first(const std::vector<FirstIngestion>& samples) {
    return *std::min_element(samples.begin(), samples.end(),
                             [](const FirstIngestion& a, const FirstIngestion& b) { return a.first < b.first; });
}

// The benchmark's own loop holds one iteration; the samples are the processes.
void one_pass(benchmark::State& st, double ns) {
    for (auto _ : st) st.SetIterationTime(ns * 1e-9);
}

// The first ingestion against a memcpy into fresh memory from malloc (4 KiB pages).
void first_against_cold_copy(benchmark::State& st, int processes, std::size_t triangles) {
    const auto& samples = first_ingestions(processes, triangles);
    const double n = static_cast<double>(triangles), first = shortest_of(samples, &FirstIngestion::first);
    one_pass(st, first);
    set_figure(st, "ns/triangle", {first / n, shortest_of(samples, &FirstIngestion::cold_copy) / n, 0, -1, 216 * n / first});
}

// The first ingestion against the second of the same process, with the kernel's time.
void first_against_kept(benchmark::State& st, int processes, std::size_t triangles, double target) {
    const auto& samples = first_ingestions(processes, triangles);
    const FirstIngestion& q = quickest_first(samples);
    const double n = static_cast<double>(triangles), kept = shortest_of(samples, &FirstIngestion::kept);
    one_pass(st, q.first);
    set_figure(st, "ns/triangle",
               {q.first / n, kept / n, target, -1, 216 * n / q.first, q.first_system * 1e-6, q.kept_system * 1e-6});
}

// The two floors: memcpy into fresh memory (page faults) against the same memcpy again.
void copy_floors(benchmark::State& st, int processes, std::size_t triangles) {
    const auto& samples = first_ingestions(processes, triangles);
    const double n = static_cast<double>(triangles), cold = shortest_of(samples, &FirstIngestion::cold_copy);
    one_pass(st, cold);
    set_figure(st, "ns/triangle", {cold / n, shortest_of(samples, &FirstIngestion::warm_copy) / n, 0, -1, 216 * n / cold});
}

void register_first_ingestion(const Plan& plan) {
    const int p = plan.runs(7);  // processes per size
    const auto add = [](const std::string& name, auto work) {
        benchmark::RegisterBenchmark(name.c_str(), work)->UseManualTime()->Iterations(1);
    };
    const std::size_t big = plan.big;
    add("ingest " + count_name(big) + " triangles, coherent, fresh storage (own process)",
        [p, big](benchmark::State& st) { first_against_cold_copy(st, p, big); });
    for (const std::size_t n : plan.first_sizes) {
        const std::string size = count_name(n);
        const double target = n == big ? 5 : 0;
        add("ingest " + size + " triangles, first call of a process against its second (floor: kept storage, same process)",
            [p, n, target](benchmark::State& st) { first_against_kept(st, p, n, target); });
        add("memcpy of " + size + " triangles' stored bytes into fresh malloc memory, the page faults' floor (floor: "
            "the same memcpy again, the bandwidth's floor)",
            [p, n](benchmark::State& st) { copy_floors(st, p, n); });
    }
}

// A number printed by the open helper.
double open_ns(const char* mode, const std::string& file,
               const std::vector<std::pair<std::string, std::string>>& env = {}, const std::string& out = "") {
    std::vector<std::string> argv = {program_path("tavro_bench_open"), mode, file};
    if (!out.empty()) argv.push_back(out);
    return std::stod(output_of(argv, env));
}

// No display at all: DISPLAY removed, and sdl12-compat's copy (the folder of its
// libSDL-1.2.so.0 in TAVRO_BENCH_SDL12_COMPAT, which scripts/bench.sh sets) in place of
// classic SDL 1.2, so that the helper draws off screen.
std::vector<std::pair<std::string, std::string>> no_display() {
    const char* compat = std::getenv("TAVRO_BENCH_SDL12_COMPAT");
    if (!compat || !*compat)
        throw std::runtime_error("TAVRO_BENCH_SDL12_COMPAT names no copy of sdl12-compat (scripts/sdl12-compat-unpack.sh)");
    return {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"LD_LIBRARY_PATH", compat}};
}

// tavro-view -o of a binary PLY file with no display against the floor: its bytes read
// from the page cache, setVertices, one frame, and the PNG encoding of its pixels.
void picture_of_file(benchmark::State& st, std::size_t triangles) {
    const std::string file = "/tmp/tavro_bench_picture." + std::to_string(getpid()) + ".ply";
    const std::string out = file + ".png";
    output_of({program_path("tavro_bench_open"), "write-ply", file, std::to_string(triangles)}, kNoWindow);
    const auto env = no_display();
    open_ns("picture", file, env, out);  // the file in the page cache
    const PairTimes t = time_pairs(
        st, [&](Stopwatch& sw) { sw.ns = static_cast<std::int64_t>(open_ns("picture", file, env, out)); },
        [&](Stopwatch& sw) { sw.ns = static_cast<std::int64_t>(open_ns("picture-floor", file, env)); });
    std::remove(file.c_str());
    std::remove(out.c_str());
    set_figure(st, "ms", {t.measured_ns * 1e-6, t.floor_ns * 1e-6, 1.5});
}

// tavro-view's read + first frame of `file` against the floor: its bytes read from the
// page cache, plus setVertices and the first frame of the same mesh.
void open_file(benchmark::State& st, const std::string& format, std::size_t triangles) {
    const std::string file = "/tmp/tavro_bench_open." + std::to_string(getpid()) + "." + format;
    output_of({program_path("tavro_bench_open"), "write-" + format, file, std::to_string(triangles)}, kNoWindow);
    open_ns("view", file);  // the file in the page cache, as after writing or a first open
    const PairTimes t = time_pairs(
        st, [&](Stopwatch& sw) { sw.ns = static_cast<std::int64_t>(open_ns("view", file)); },
        [&](Stopwatch& sw) { sw.ns = static_cast<std::int64_t>(open_ns("floor", file)); });
    std::remove(file.c_str());
    set_figure(st, "ms", {t.measured_ns * 1e-6, t.floor_ns * 1e-6, 1.5});
}

// What one `tavro_bench_open read` process printed.
struct FileRead {
    double ns = 0, stored = 0, peak = 0;
};

// The generated mesh read from a binary STL file and from a binary PLY file, a process
// each, taking turns: `pairs` of them, run once for the rows that show them.
struct StlAndPly {
    std::vector<FileRead> stl, ply;
};
const StlAndPly& stl_and_ply_reads(int pairs, std::size_t triangles) {
    static std::map<std::size_t, StlAndPly> runs;
    StlAndPly& r = runs[triangles];
    if (!r.stl.empty()) return r;
    const std::string file = "/tmp/tavro_bench_read." + std::to_string(getpid());
    for (const char* format : {"stl", "ply"})
        output_of({program_path("tavro_bench_open"), std::string("write-") + format, file + "." + format,
                   std::to_string(triangles)},
                  kNoWindow);
    const auto read = [&](const char* format) {
        std::istringstream out(output_of({program_path("tavro_bench_open"), "read", file + "." + format}, kNoWindow));
        FileRead f;
        out >> f.ns >> f.stored >> f.peak;
        return f;
    };
    for (int i = 0; i < pairs; ++i) {
        r.stl.push_back(read("stl"));
        r.ply.push_back(read("ply"));
    }
    for (const char* format : {"stl", "ply"}) std::remove((file + "." + format).c_str());
    return r;
}

void register_stl_reading(const Plan& plan) {
    const int pairs = plan.runs(5);
    const std::size_t n = plan.big;
    const std::string what = count_name(n) + "-triangle binary STL, corners welded into shared vertices";
    const std::string floor = " (floor: the same mesh read from a binary PLY file)";
    const auto add = [](const std::string& name, auto work) {
        benchmark::RegisterBenchmark(name.c_str(), work)->UseManualTime()->Iterations(1);
    };
    add("read " + what + floor, [pairs, n](benchmark::State& st) {
        const StlAndPly& r = stl_and_ply_reads(pairs, n);
        const double stl = shortest_of(r.stl, &FileRead::ns), ply = shortest_of(r.ply, &FileRead::ns);
        one_pass(st, stl);
        set_figure(st, "ms", {stl * 1e-6, ply * 1e-6});
    });
    add("bytes stored of the mesh read from a " + what + floor, [pairs, n](benchmark::State& st) {
        const StlAndPly& r = stl_and_ply_reads(pairs, n);
        one_pass(st, r.stl.front().ns);
        set_figure(st, "MB", {r.stl.front().stored / 1e6, r.ply.front().stored / 1e6, 1.0});
    });
    add("peak memory added reading a " + what + floor, [pairs, n](benchmark::State& st) {
        const StlAndPly& r = stl_and_ply_reads(pairs, n);
        one_pass(st, r.stl.front().ns);
        set_figure(st, "MB", {shortest_of(r.stl, &FileRead::peak) / 1e6, shortest_of(r.ply, &FileRead::peak) / 1e6});
    });
}

// What one `tavro_bench_open screenshot` process printed: the shortest ns of each step
// and the picture's bytes.
struct Screenshots {
    double shot = 0;     // screenshot() after a presented frame
    double shown = 0;    // the refresh() right after it: the picture's frame presented
    double frame = 0;    // a frame drawn and presented
    double bytes = 0;    // the PNG file
    double default_bytes = 0;  // the same picture at libpng's default compression
};

// The processes of one size, run once for all the rows that show them: the generated
// binary PLY pictured at 800 x 600 in the helper's window.
const std::vector<Screenshots>& screenshot_runs(int processes, std::size_t triangles) {
    static std::map<std::size_t, std::vector<Screenshots>> runs;
    std::vector<Screenshots>& samples = runs[triangles];
    if (!samples.empty()) return samples;
    const std::string file = "/tmp/tavro_bench_screenshot." + std::to_string(getpid()) + ".ply";
    output_of({program_path("tavro_bench_open"), "write-ply", file, std::to_string(triangles)}, kNoWindow);
    for (int i = 0; i < processes; ++i) {
        std::istringstream out(output_of({program_path("tavro_bench_open"), "screenshot", file, file + ".png"}));
        Screenshots s;
        out >> s.shot >> s.shown >> s.frame >> s.bytes >> s.default_bytes;
        samples.push_back(s);
    }
    std::remove(file.c_str());
    std::remove((file + ".png").c_str());
    return samples;
}

void register_screenshots(const Plan& plan) {
    const int p = plan.runs(3);  // processes per size
    for (const std::size_t n : plan.screenshot_sizes) {
        const std::string what = "800 × 600, " + count_name(n) + "-triangle binary PLY, lit";
        const auto add = [](const std::string& name, std::function<void(benchmark::State&)> work) {
            benchmark::RegisterBenchmark(name.c_str(), work)->UseManualTime()->Iterations(1);
        };
        // The goal is a frame's time plus 30 ms.
        add("screenshot " + what + " (floor: one frame, refresh + glFinish)", [p, n](benchmark::State& st) {
            const auto& runs = screenshot_runs(p, n);
            const double shot = shortest_of(runs, &Screenshots::shot), frame = shortest_of(runs, &Screenshots::frame);
            one_pass(st, shot);
            set_figure(st, "ms", {shot * 1e-6, frame * 1e-6, 0, frame * 1e-6 + 30});
        });
        // What the key p costs in show(): the picture, then the frame that shows it.
        add("screenshot + the refresh after it (the key p), " + what + " (floor: one frame)", [p, n](benchmark::State& st) {
            const auto& runs = screenshot_runs(p, n);
            const double both = shortest_of(runs, &Screenshots::shot) + shortest_of(runs, &Screenshots::shown);
            one_pass(st, both);
            set_figure(st, "ms", {both * 1e-6, shortest_of(runs, &Screenshots::frame) * 1e-6, 0, -1});
        });
        add("PNG file of the screenshot " + what + " (floor: the same picture at libpng's default compression)",
            [p, n](benchmark::State& st) {
                const auto& runs = screenshot_runs(p, n);
                one_pass(st, runs.front().shot);
                set_figure(st, "kB", {runs.front().bytes * 1e-3, runs.front().default_bytes * 1e-3, 0, -1});
            });
    }
}

// Frames of a window made with smooth edges (multisampled, 4 samples a pixel) against
// frames of the same window made without, a process per sample taking turns.
void multisampled_frames(benchmark::State& st, std::size_t triangles) {
    const std::string file = "/tmp/tavro_bench_frames." + std::to_string(getpid()) + ".ply";
    output_of({program_path("tavro_bench_open"), "write-ply", file, std::to_string(triangles)}, kNoWindow);
    // A first run, which also brings the file into the page cache: status 3 where the GL
    // gives no multisampled window.
    if (tavro_test::run_child({program_path("tavro_bench_open"), "frames", file, "smooth"}, {}, 600).exit_status == 3) {
        std::remove(file.c_str());
        return st.SkipWithError("the GL gives no multisampled window");
    }
    const PairTimes t = time_pairs(
        st, [&](Stopwatch& sw) { sw.ns = static_cast<std::int64_t>(open_ns("frames", file, {}, "smooth")); },
        [&](Stopwatch& sw) { sw.ns = static_cast<std::int64_t>(open_ns("frames", file, {}, "jagged")); });
    std::remove(file.c_str());
    set_figure(st, "ms/frame", {t.measured_ns * 1e-6, t.floor_ns * 1e-6, 0});
}

void register_multisampling(const Plan& plan) {
    for (const std::size_t n : plan.screenshot_sizes) {
        const std::string name = "frame 800 × 600, " + count_name(n) +
                                 "-triangle binary PLY, lit, smooth edges: multisampled window (floor: the window made "
                                 "without samples)";
        benchmark::RegisterBenchmark(name.c_str(), [n](benchmark::State& st) { multisampled_frames(st, n); })
            ->UseManualTime()
            ->Iterations(plan.runs(3));
    }
}

// What one run of a program cost, as tavro_bench_peak measures it.
struct Cost {
    double ms = 0;  // wall time from start to exit
    double mb = 0;  // peak resident memory
};

Cost cost_of(std::vector<std::string> argv) {
    argv.insert(argv.begin(), program_path("tavro_bench_peak"));
    std::istringstream out(output_of(argv));
    double ns = 0, bytes = 0;
    out >> ns >> bytes;
    return {ns * 1e-6, bytes * 1e-6};
}

// Two programs run in turns, `pairs` times: the lowest of each side's wall times and of
// its peaks (other jobs only ever add to a wall time).
struct PairedCosts {
    Cost first, second;
};

PairedCosts paired_costs(const std::vector<std::string>& first, const std::vector<std::string>& second, int pairs) {
    std::vector<double> ms[2], mb[2];
    for (int i = 0; i < pairs; ++i) {
        for (int k = 0; k < 2; ++k) {
            const int side = (i + k) % 2;  // taking turns at which goes first
            const Cost c = cost_of(side == 0 ? first : second);
            ms[side].push_back(c.ms);
            mb[side].push_back(c.mb);
        }
    }
    return {{shortest(ms[0]), shortest(mb[0])}, {shortest(ms[1]), shortest(mb[1])}};
}

// tavro-view -o on a generated binary PLY file at 800 x 600, against a second program on
// the same file: each pair of programs is run once for both of its rows.
class ViewerPicture {
public:
    explicit ViewerPicture(std::size_t triangles) : triangles_(triangles) {}
    ~ViewerPicture() {
        for (const std::string& f : {file_, out_, peer_picture()}) std::remove(f.c_str());
    }
    const std::string& file() {
        if (file_.empty()) {
            file_ = "/tmp/tavro_bench_viewer." + std::to_string(getpid()) + ".ply";
            output_of({program_path("tavro_bench_open"), "write-ply", file_, std::to_string(triangles_)}, kNoWindow);
        }
        return file_;
    }
    // tavro-view -o with `options` before the file (and --size 800x600 before them where
    // `default_size`).
    std::vector<std::string> viewer(const std::vector<std::string>& options = {}, bool default_size = true) {
        std::vector<std::string> argv{TAVRO_BENCH_VIEWER, "-o", out_};
        if (default_size) argv.insert(argv.end(), {"--size", "800x600"});
        argv.insert(argv.end(), options.begin(), options.end());
        argv.push_back(file());
        return argv;
    }
    // `first` and `other` in turns, measured once under `name`.
    const PairedCosts& against(const std::string& name, const std::vector<std::string>& first,
                               const std::vector<std::string>& other, int pairs) {
        auto found = runs_.find(name);
        if (found == runs_.end()) found = runs_.emplace(name, paired_costs(first, other, pairs)).first;
        return found->second;
    }
    std::string peer_picture() const { return out_ + ".peer.png"; }

private:
    std::size_t triangles_;
    std::string file_;
    std::string out_ = "/tmp/tavro_bench_viewer." + std::to_string(getpid()) + ".png";
    std::map<std::string, PairedCosts> runs_;
};

using CostsOf = std::function<const PairedCosts&()>;

// The large picture's size, as tavro-view takes it and as the table names it.
const char* const kLargeSize = "6000x4500";
const std::string kLargeName = "6000 × 4500";

// A row of tavro-view -o (the first program of `costs`) against the second: its peak
// memory or its wall time.
void add_viewer_row(const std::string& name, CostsOf costs, bool memory, double target) {
    benchmark::RegisterBenchmark(name.c_str(), [costs, memory, target](benchmark::State& st) {
        const PairedCosts& c = costs();
        for (auto _ : st) st.SetIterationTime(c.first.ms * 1e-3);
        if (memory)
            set_figure(st, "MB", {c.first.mb, c.second.mb, target});
        else
            set_figure(st, "ms", {c.first.ms, c.second.ms, target});
    })->UseManualTime()->Iterations(1);
}

void register_viewer_picture(const Plan& plan) {
    static ViewerPicture picture(plan.big);
    const int pairs = plan.runs(5);
    const std::string mesh = count_name(plan.big) + "-triangle binary PLY, 800 × 600, ";
    // The floor draws one plain frame from the arrays the canvas's own mesh stores (216
    // bytes a triangle), as tavro-view stored the file before it drew through the scene;
    // tavro-view's picture is the same with --jagged-edges.
    const std::string floor =
        " (floor: a process that only builds the canvas mesh's stored arrays of the file and draws one frame)";
    const CostsOf floor_costs = [pairs]() -> const PairedCosts& {
        return picture.against("floor", picture.viewer({"--jagged-edges"}),
                               {program_path("tavro_bench_picture_floor"), picture.file(), "800", "600"}, pairs);
    };
    add_viewer_row("tavro-view -o --jagged-edges, " + mesh + "peak memory" + floor, floor_costs, true, 0.6);
    add_viewer_row("tavro-view -o --jagged-edges, " + mesh + "wall time" + floor, floor_costs, false, 0);
    // What its default, smooth edges (a multisampled picture at twice the size), adds.
    const std::string smoothing = " (floor: the same with --jagged-edges)";
    const CostsOf smoothing_costs = [pairs]() -> const PairedCosts& {
        return picture.against("smoothing", picture.viewer(), picture.viewer({"--jagged-edges"}), pairs);
    };
    add_viewer_row("tavro-view -o, smooth edges (its default), " + mesh + "peak memory" + smoothing, smoothing_costs,
                   true, 0);
    add_viewer_row("tavro-view -o, smooth edges (its default), " + mesh + "wall time" + smoothing, smoothing_costs,
                   false, 0);

    // A large picture with smooth edges, drawn in tiles: its peak memory against the
    // picture's bytes, with the bound README.md states as its limit: the picture's bytes,
    // the window's colour and depth (8 bytes a pixel) and 200 MB of tiles beyond what the
    // same mesh takes in the 800 x 600 picture above.
    benchmark::RegisterBenchmark(
        ("tavro-view -o, smooth edges, " + count_name(plan.big) + "-triangle binary PLY, " + kLargeName +
         ", peak memory (floor: the picture's bytes)")
            .c_str(),
        [floor_costs](benchmark::State& st) {
            const Cost large = cost_of(picture.viewer({"--size", kLargeSize}, false));
            for (auto _ : st) st.SetIterationTime(large.ms * 1e-3);
            const double pixels = 6000.0 * 4500, picture_mb = 3 * pixels * 1e-6;
            set_figure(st, "MB", {large.mb, picture_mb, 0, floor_costs().first.mb + picture_mb + 8 * pixels * 1e-6 + 200});
        })
        ->UseManualTime()
        ->Iterations(1);

    // A general-purpose viewer as the peer, only where TAVRO_BENCH_PEER names its program
    // (f3d, whose picture option is --output); its picture goes beside tavro-view's.
    const char* peer = std::getenv("TAVRO_BENCH_PEER");
    if (!peer || !*peer) return;
    const CostsOf peer_costs = [pairs, program = std::string(peer)]() -> const PairedCosts& {
        return picture.against("peer", picture.viewer(),
                               {program, "--output=" + picture.peer_picture(), "--resolution=800,600", picture.file()},
                               pairs);
    };
    const std::string against_peer = " (floor: f3d --output, the same file and size)";
    add_viewer_row("tavro-view -o, " + mesh + "wall time" + against_peer, peer_costs, false, 0.5);
    add_viewer_row("tavro-view -o, " + mesh + "peak memory" + against_peer, peer_costs, true, 0.8);
}

}  // namespace

void register_children(const Plan& plan) {
    benchmark::RegisterBenchmark("start-up to first frame, demo mesh", startup)->UseManualTime()->Iterations(plan.runs(21));
    const std::size_t n = plan.big;
    const std::string big = count_name(n);
    register_first_ingestion(plan);
    benchmark::RegisterBenchmark(("ingest " + big + " triangles, coherent, kept storage, under callgrind").c_str(),
                                 [n](benchmark::State& st) { instructions(st, n); })
        ->Iterations(1);
    benchmark::RegisterBenchmark(("peak memory above start-up, ingest " + big + " triangles (floor: input + stored arrays)").c_str(),
                                 [n](benchmark::State& st) { peak_memory(st, n); })
        ->Iterations(1);
    for (const char* format : {"ply", "stl"}) {
        const std::string name = std::string("open ") + big + "-triangle binary " + (format[0] == 'p' ? "PLY" : "STL") +
                                 " in tavro-view, read + first frame (floor: read the bytes + setVertices + first frame)";
        benchmark::RegisterBenchmark(name.c_str(), [n, format](benchmark::State& st) { open_file(st, format, n); })
            ->UseManualTime()
            ->Iterations(plan.runs(5));
    }
    register_stl_reading(plan);
    const std::string picture = big + "-triangle binary PLY to PNG with no display (sdl12-compat off screen), as tavro-view -o" +
                                " (floor: read the bytes + setVertices + one frame + PNG encoding)";
    benchmark::RegisterBenchmark(picture.c_str(), [n](benchmark::State& st) { picture_of_file(st, n); })
        ->UseManualTime()
        ->Iterations(plan.runs(5));
    register_viewer_picture(plan);
    register_screenshots(plan);
    register_multisampling(plan);
}

}  // namespace tavro_bench
