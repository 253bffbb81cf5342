// Counts calls of the global operator new (replaced in alloc_count.cpp, for the whole
// program that links it), so that a test or a benchmark can show that a piece of code
// allocates nothing.
#pragma once

#include <cstddef>

namespace tavro_test {

// Calls of operator new made so far by the calling thread. Other threads (SDL's timer,
// the OpenGL driver's workers) count apart, so they cannot disturb a count.
std::size_t allocations();

}  // namespace tavro_test
