// A window left alone: how often each thread of the process wakes up and how much CPU time
// it takes while no input arrives and no timer is armed. The window is a process of its own
// (tavro_bench_idle), watched from here through /proc.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <dirent.h>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>

#include "plan.h"
#include "report.h"

extern char** environ;

namespace tavro_bench {

namespace {

struct ThreadCounts {
    long long wakeups = 0;  // voluntary context switches: the thread slept and woke up
    long long cpu_ns = 0;   // time on a CPU
};

// Each thread of `pid` by its id.
std::map<int, ThreadCounts> sample(int pid) {
    std::map<int, ThreadCounts> threads;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* dir = opendir(tasks.c_str());
    if (!dir) throw std::runtime_error("cannot read " + tasks);
    while (const dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.') continue;
        const std::string task = tasks + "/" + entry->d_name;
        ThreadCounts c;
        std::ifstream status(task + "/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0) c.wakeups = std::stoll(line.substr(24));
        std::ifstream(task + "/schedstat") >> c.cpu_ns;
        threads[std::stoi(entry->d_name)] = c;
    }
    closedir(dir);
    return threads;
}

struct IdleFigures {
    double reader_per_s = 0, others_per_s = 0, cpu_ms = 0;
};

// Starts the idle window, waits for it to be ready and to settle, watches it for
// `seconds`, then ends it.
IdleFigures watch_idle(const std::string& mode, int seconds) {
    int out[2];
    if (pipe(out) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const std::string program = program_path("tavro_bench_idle");
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(mode.c_str()), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) throw std::runtime_error("cannot start " + program);
    char ready[8] = {};
    const bool started = read(out[0], ready, 5) == 5;
    close(out[0]);
    std::this_thread::sleep_for(std::chrono::seconds(1));  // the first frames and the mapping
    IdleFigures f;
    if (started) {
        const auto before = sample(pid);
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
        const auto after = sample(pid);
        for (const auto& [tid, end] : after) {
            const auto start = before.find(tid);
            const ThreadCounts begin = start == before.end() ? ThreadCounts{} : start->second;
            const double wakeups = static_cast<double>(end.wakeups - begin.wakeups) / seconds;
            (tid == pid ? f.reader_per_s : f.others_per_s) += wakeups;
            f.cpu_ms += static_cast<double>(end.cpu_ns - begin.cpu_ns) * 1e-6;
        }
    }
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    if (!started) throw std::runtime_error(program + " did not open its window");
    return f;
}

// One watch per mode, shared by its rows: run when the first of them asks.
IdleFigures idle_figures(const std::string& mode, int seconds) {
    static std::map<std::string, IdleFigures> watched;
    const auto found = watched.find(mode);
    return found != watched.end() ? found->second : watched[mode] = watch_idle(mode, seconds);
}

void register_idle_row(const std::string& name, const std::string& mode, int seconds, const std::string& unit,
                       double IdleFigures::*figure, double limit) {
    benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& st) {
        IdleFigures f;
        for (auto _ : st) f = idle_figures(mode, seconds);
        set_figure(st, unit, {f.*figure, 0, 0, limit});
    })->Iterations(1);
}

void register_idle_rows(const Plan& plan, const std::string& mode, const std::string& what) {
    const int s = plan.idle_seconds;
    const std::string name = "idle " + std::to_string(s) + " s, " + what;
    register_idle_row(name + ": wake-ups of the reading thread", mode, s, "wake-ups/s", &IdleFigures::reader_per_s, 0);
    register_idle_row(name + ": wake-ups of all other threads", mode, s, "wake-ups/s", &IdleFigures::others_per_s, 0);
    register_idle_row(name + ": CPU time of the process", mode, s, "ms", &IdleFigures::cpu_ms, 10);
}

}  // namespace

void register_idle(const Plan& plan) {
    register_idle_rows(plan, "show", "demo mesh in show()");
    register_idle_rows(plan, "timer-off", "demo mesh in show(), a timer armed and disarmed before");
}

}  // namespace tavro_bench
