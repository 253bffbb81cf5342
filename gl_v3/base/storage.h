// Memory for the stored arrays. Large arrays are first written by ingestion, and on a
// fresh page every 4 KiB write costs a page fault; these arrays are asked for in 2 MiB
// huge pages where the kernel offers them (transparent huge pages on "madvise" or
// "always"), which pays one fault per 2 MiB. Small arrays come from operator new.
#pragma once

#include <cstddef>

namespace tavro::detail {

// `bytes` of storage, uninitialised; throws std::bad_alloc when there is none.
void* allocate_storage(std::size_t bytes);
// Gives back storage from allocate_storage() of the same `bytes`.
void release_storage(void* p, std::size_t bytes) noexcept;

}  // namespace tavro::detail
