#include "lib/Scratch.h"

#include <new>
#include <utility>

namespace _TK {

namespace {

constexpr std::align_val_t kAlignment{64};

// The block a thread keeps for its next scratch.
struct AKeptBlock {
    void* data = nullptr;
    std::size_t size = 0;
    ~AKeptBlock() { ::operator delete(data, kAlignment); }
};

thread_local AKeptBlock kept;

} // namespace

AScratch::AScratch(std::size_t bytes)
{
    if (kept.data && kept.size >= bytes) {
        data_ = std::exchange(kept.data, nullptr);
        size_ = std::exchange(kept.size, 0);
        return;
    }
    data_ = ::operator new(bytes, kAlignment);
    size_ = bytes;
}

AScratch::~AScratch()
{
    // A nested scratch gives its block back while the outer one holds the kept block: the larger stays.
    if (size_ <= kKeptScratch && size_ >= kept.size) {
        std::swap(data_, kept.data);
        std::swap(size_, kept.size);
    }
    ::operator delete(data_, kAlignment);
}

} // namespace _TK
