// One clock for the benchmark and its child processes: CLOCK_MONOTONIC is shared by every
// process of the machine, so a child's reading can be compared with the parent's.
#pragma once

#include <cstdint>
#include <ctime>

namespace tavro_bench {

inline std::int64_t now_ns() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return std::int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

}  // namespace tavro_bench
