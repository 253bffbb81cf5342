// Counts the program's calls of the global operator new (replaced in alloc_count.cpp), so
// that a benchmark can show that a loop allocates nothing.
#pragma once

#include <cstddef>

namespace tavro_bench {

std::size_t allocations();

}  // namespace tavro_bench
