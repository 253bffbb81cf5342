// What the kernel says of the process itself, for the helpers that measure their memory.
#pragma once

#include <cstdlib>
#include <fstream>
#include <string>

namespace tavro_bench {

// A field of /proc/self/status in bytes ("VmRSS", "VmHWM": the peak resident size of
// this program, from its start); -1 where there is none.
inline long long status_bytes(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.compare(0, field.size() + 1, field + ":") == 0) return std::atoll(line.c_str() + field.size() + 1) * 1024;
    return -1;
}

}  // namespace tavro_bench
