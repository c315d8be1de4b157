#include "lib/Scratch.h"

#include <new>
#include <utility>

namespace _TK {

namespace {

constexpr std::align_val_t kAlignment{64};

// The blocks a thread keeps for its next scratches: as many as a band holds at once.
struct AKeptBlocks {
    static constexpr int kBlocks = 4;
    void* data[kBlocks] = {};
    std::size_t size[kBlocks] = {};
    ~AKeptBlocks()
    {
        for (void* p : data)
            ::operator delete(p, kAlignment);
    }
};

thread_local AKeptBlocks kept;

} // namespace

AScratch::AScratch(std::size_t bytes)
{
    // The smallest kept block that fits.
    int best = -1;
    for (int i = 0; i < AKeptBlocks::kBlocks; ++i)
        if (kept.data[i] && kept.size[i] >= bytes && (best < 0 || kept.size[i] < kept.size[best]))
            best = i;
    if (best >= 0) {
        data_ = std::exchange(kept.data[best], nullptr);
        size_ = std::exchange(kept.size[best], 0);
        return;
    }
    data_ = ::operator new(bytes, kAlignment);
    size_ = bytes;
}

AScratch::~AScratch()
{
    // Kept in an empty place, else in place of the smallest kept block when larger than it; what is not
    // kept is freed.
    if (size_ <= kKeptScratch) {
        int place = -1;
        for (int i = 0; i < AKeptBlocks::kBlocks && place < 0; ++i)
            if (!kept.data[i])
                place = i;
        if (place < 0) {
            place = 0;
            for (int i = 1; i < AKeptBlocks::kBlocks; ++i)
                if (kept.size[i] < kept.size[place])
                    place = i;
            if (size_ <= kept.size[place])
                place = -1;
        }
        if (place >= 0) {
            std::swap(data_, kept.data[place]);
            std::swap(size_, kept.size[place]);
        }
    }
    ::operator delete(data_, kAlignment);
}

} // namespace _TK
