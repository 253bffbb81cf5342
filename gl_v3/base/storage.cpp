// Memory for the stored arrays: large ones mapped at 2 MiB boundaries and marked for huge
// pages, small ones from operator new.

#include "base/storage.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>

namespace tavro::detail {

namespace {

constexpr std::size_t kHugePage = std::size_t(2) << 20;

// Arrays from one huge page up are mapped; below, a mapping would waste most of its page.
bool is_large(std::size_t bytes) { return bytes >= kHugePage; }

std::size_t whole_huge_pages(std::size_t bytes) { return (bytes + kHugePage - 1) / kHugePage * kHugePage; }

// A mapping of `length` bytes (a multiple of kHugePage) that starts on a 2 MiB boundary:
// one huge page more is mapped, and the parts before the boundary and after the end are
// given back.
void* map_aligned(std::size_t length) {
    void* mapped = mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = (start + kHugePage - 1) & ~(kHugePage - 1);
    if (aligned > start) munmap(mapped, aligned - start);
    const std::uintptr_t tail = start + kHugePage - aligned;
    if (tail > 0) munmap(reinterpret_cast<void*>(aligned + length), tail);
    return reinterpret_cast<void*>(aligned);
}

}  // namespace

void* allocate_storage(std::size_t bytes) {
    if (!is_large(bytes)) return ::operator new(bytes);
    const std::size_t length = whole_huge_pages(bytes);
    void* p = map_aligned(length);
    // Only advice: where the kernel has no huge pages to give, the array gets 4 KiB pages.
    madvise(p, length, MADV_HUGEPAGE);
    return p;
}

void release_storage(void* p, std::size_t bytes) noexcept {
    if (!is_large(bytes))
        ::operator delete(p);
    else
        munmap(p, whole_huge_pages(bytes));
}

}  // namespace tavro::detail
