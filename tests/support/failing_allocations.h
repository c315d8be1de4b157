// Spent memory on demand, for a program of its own: this header replaces the plain forms of operator new and
// delete, so exactly one source file of the program includes it. After SpendMemoryAfter(n), n more allocations
// succeed and every one after fails (std::bad_alloc, or null from the nothrow forms), as when memory is spent,
// until RestoreMemory(); after FailOneAfter(n), n more succeed, the next one fails and memory is back.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>

namespace spentmemory {

inline long allocationsLeft = -1; // -1: every allocation succeeds
inline bool refused = false;      // an allocation failed since SpendMemoryAfter
inline bool failOne = false;      // the failure gives memory back

inline void SpendMemoryAfter(long allocations)
{
    refused = false;
    failOne = false;
    allocationsLeft = allocations;
}

inline void FailOneAfter(long allocations)
{
    SpendMemoryAfter(allocations);
    failOne = true;
}

inline void RestoreMemory() { allocationsLeft = -1; }

// Whether an allocation failed since SpendMemoryAfter.
inline bool Refused() { return refused; }

__attribute__((noinline)) inline void* Allocate(std::size_t size)
{
    if (allocationsLeft == 0) {
        refused = true;
        if (failOne)
            allocationsLeft = -1;
        return nullptr;
    }
    if (allocationsLeft > 0)
        --allocationsLeft;
    return std::malloc(size ? size : 1);
}

inline void* AllocateOrThrow(std::size_t size)
{
    if (void* p = Allocate(size))
        return p;
    throw std::bad_alloc();
}

} // namespace spentmemory

void* operator new(std::size_t size) { return spentmemory::AllocateOrThrow(size); }
void* operator new[](std::size_t size) { return spentmemory::AllocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return spentmemory::Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return spentmemory::Allocate(size); }
__attribute__((noinline)) void operator delete(void* p) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete[](void* p) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete(void* p, std::size_t) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
