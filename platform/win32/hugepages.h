// An allocator for the large arrays of a big data structure: an array of 2 MiB or more is backed by
// transparent huge pages where the system offers them. On these machines a fresh 4 KiB page costs more
// to fault in than a pass over it, and an array far larger than the TLB reaches costs a page walk at
// nearly every random access; huge pages cut both by a factor of 512.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#include <sys/mman.h>

namespace w32 {

template <class T>
struct AHugePageAllocator {
    using value_type = T;

    AHugePageAllocator() = default;
    template <class U>
    AHugePageAllocator(const AHugePageAllocator<U>&) noexcept
    {
    }

    T* allocate(std::size_t n)
    {
        constexpr std::size_t kHuge = 2 * 1024 * 1024;
        const std::size_t bytes = n * sizeof(T);
        T* p = static_cast<T*>(::operator new(bytes));
        if (bytes >= kHuge) {
            // Only whole huge pages inside the block; the allocator maps a block this large on its own.
            const auto begin = (reinterpret_cast<std::uintptr_t>(p) + kHuge - 1) & ~(kHuge - 1);
            const auto end = (reinterpret_cast<std::uintptr_t>(p) + bytes) & ~(kHuge - 1);
            if (end > begin)
                ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
        }
        return p;
    }
    void deallocate(T* p, std::size_t) noexcept { ::operator delete(p); }

    template <class U>
    bool operator==(const AHugePageAllocator<U>&) const noexcept
    {
        return true;
    }
};

} // namespace w32
