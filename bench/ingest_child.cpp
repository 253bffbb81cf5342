// Ingestion measured in a process of its own, for the figures that need one.
//   tavro_bench_ingest callgrind T   ingests T coherent grid triangles twice; only the second
//                                    call, into kept storage, runs under callgrind's
//                                    instrumentation (start valgrind with
//                                    --instr-atstart=no).
//   tavro_bench_ingest memory T      ingests once, the inputs moved in; prints the resident
//                                    bytes at start, the peak resident bytes and the bytes
//                                    that the input and stored arrays need.
//   tavro_bench_ingest fresh T       prints the ns and the system ns of the process's first
//                                    ingestion (fresh storage, page faults included), the
//                                    same of its second (kept storage), then the ns of a
//                                    memcpy of the stored bytes into fresh memory from
//                                    malloc and of the same memcpy again into that memory.
#include <OpenGL_lib.h>
#include <sys/resource.h>
#include <valgrind/callgrind.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "clock.h"
#include "ingest.h"
#include "proc_status.h"

using tavro_bench::Mesh;

namespace {

void ingest(Mesh m) { tavro_bench::ingest(std::move(m), tavro::DRAW_TRIANGLES); }

void under_callgrind(std::size_t triangles) {
    const Mesh mesh = tavro_bench::grid_triangles(triangles, tavro_bench::Order::coherent);
    ingest(mesh);
    Mesh copy = mesh;
    CALLGRIND_START_INSTRUMENTATION;
    CALLGRIND_TOGGLE_COLLECT;
    ingest(std::move(copy));
    CALLGRIND_TOGGLE_COLLECT;
    CALLGRIND_STOP_INSTRUMENTATION;
    std::printf("%zu\n", triangles);
}

void peak_memory(std::size_t triangles) {
    const long long at_start = tavro_bench::status_bytes("VmRSS");
    Mesh mesh = tavro_bench::grid_triangles(triangles, tavro_bench::Order::coherent);
    const std::size_t needed = tavro_bench::input_bytes(mesh) + tavro_bench::triangle_output_bytes(mesh);
    ingest(std::move(mesh));
    std::printf("%lld %lld %zu\n", at_start, tavro_bench::status_bytes("VmHWM"), needed);
}

// The process's system time so far (page faults are counted there), in ns.
long long system_ns() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<long long>(u.ru_stime.tv_sec) * 1000000000 + static_cast<long long>(u.ru_stime.tv_usec) * 1000;
}

// Prints the wall and system ns of `work`.
template <class Work>
void print_timed(Work work) {
    const long long s0 = system_ns();
    const std::int64_t t0 = tavro_bench::now_ns();
    work();
    const std::int64_t t1 = tavro_bench::now_ns();
    std::printf("%lld %lld ", static_cast<long long>(t1 - t0), system_ns() - s0);
}

void first_ingestion(std::size_t triangles) {
    const Mesh mesh = tavro_bench::grid_triangles(triangles, tavro_bench::Order::coherent);
    const std::size_t bytes = tavro_bench::triangle_output_bytes(mesh);
    Mesh first = mesh, second = mesh;  // the by-value arguments, made before the clock starts
    print_timed([&] { ingest(std::move(first)); });
    print_timed([&] { ingest(std::move(second)); });

    const std::unique_ptr<char[]> source(new char[bytes]);
    std::memset(source.get(), 1, bytes);
    const std::unique_ptr<char[]> fresh(new char[bytes]);
    const std::int64_t t0 = tavro_bench::now_ns();
    std::memcpy(fresh.get(), source.get(), bytes);
    const std::int64_t t1 = tavro_bench::now_ns();
    std::memcpy(fresh.get(), source.get(), bytes);
    const std::int64_t t2 = tavro_bench::now_ns();
    std::printf("%lld %lld %d\n", static_cast<long long>(t1 - t0), static_cast<long long>(t2 - t1), fresh[bytes - 1]);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s callgrind|memory|fresh TRIANGLES\n", argv[0]);
        return 2;
    }
    const std::string mode = argv[1];
    const auto triangles = static_cast<std::size_t>(std::atoll(argv[2]));
    if (mode == "callgrind") under_callgrind(triangles);
    else if (mode == "memory") peak_memory(triangles);
    else if (mode == "fresh") first_ingestion(triangles);
    else return 2;
    return 0;
}
