/*
 * Replaces the global allocation functions with counting ones built on malloc and aligned_alloc.
 * The throwing forms of new call one of two helpers, which add one to the calling thread's counter
 * before they ask for memory; the non-throwing forms call the same helpers through a wrapper that
 * turns std::bad_alloc into null. allocations() reads the counter, which is never reset, so a
 * caller takes the difference of two readings.
 */
#include "alloc_count.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace {

// Starts from a constant, so it is ready even for allocations made while other globals are being
// constructed.
thread_local std::size_t allocation_count = 0;

void* counted_allocation(std::size_t size) {
    // Counted before the attempt, so an allocation that fails counts too.
    ++allocation_count;
    // malloc(0) may return null, which would look like a failure here, and operator new must give
    // a real pointer even for size 0; hence at least 1 byte.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

void* counted_aligned_allocation(std::size_t size, std::align_val_t alignment) {
    ++allocation_count;
    const auto a = static_cast<std::size_t>(alignment);
    // Rounds up to a multiple of the alignment: 100 bytes at alignment 64 give 163 / 64 * 64 =
    // 128, and 0 bytes count as 1 and give 64.
    const std::size_t whole = (std::max<std::size_t>(size, 1) + a - 1) / a * a;  // aligned_alloc wants it
    if (void* p = std::aligned_alloc(a, whole)) return p;
    throw std::bad_alloc();
}

// Callers pass a lambda that does the counted allocation, so both helpers share this one handler.
// As the function is noexcept, an exception of another type would end the program.
template <class Allocate>
void* without_throwing(Allocate allocate) noexcept {
    try {
        return allocate();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // namespace

namespace tavro_test {

std::size_t allocations() { return allocation_count; }

}  // namespace tavro_test

// Every form of the global operator new and delete is replaced, so that no block is made
// by one allocator and released by another (AddressSanitizer and libraries such as LLVM,
// inside the OpenGL driver, use the aligned and non-throwing forms too).
void* operator new(std::size_t size) { return counted_allocation(size); }
void* operator new[](std::size_t size) { return counted_allocation(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return without_throwing([=] { return counted_allocation(size); });
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return without_throwing([=] { return counted_allocation(size); });
}
void* operator new(std::size_t size, std::align_val_t a) { return counted_aligned_allocation(size, a); }
void* operator new[](std::size_t size, std::align_val_t a) { return counted_aligned_allocation(size, a); }
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
    return without_throwing([=] { return counted_aligned_allocation(size, a); });
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
    return without_throwing([=] { return counted_aligned_allocation(size, a); });
}

// free() takes blocks from malloc and aligned_alloc alike and ignores null, so all the forms of
// delete can drop their size and alignment arguments.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
