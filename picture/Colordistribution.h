// The colour count of a picture: every distinct 32-bit pixel value with the number of pixels that carry
// it, in 4096 sorted buckets keyed by the low four bits of each channel.
//
// Reading order is part of the interface: buckets from 0 to 4095, inside a bucket ascending 32-bit values.
// The statistics sum in this order and the palette choice takes its candidates in this order.
#pragma once

#include "lib/Containers.h"
#include "picture/Acolor.h"
#include "picture/Blockoperation.h"

#include <cstddef>
#include <cstdint>

namespace _TK {

// A hash of sorted buckets: bucket Hash()(key) holds that bucket's pairs in ascending Order, each key once.
template <class K, class V, class Hash, class Order>
class AHash {
public:
    using TPair = APair<K, V>;
    using TBucket = _CVec<TPair, _CAl<TPair>>;
    using TBuckets = _CVec<TBucket, _CAl<TBucket>>;

    // bucketCount copies of an empty bucket, each with room for 8 pairs.
    explicit AHash(std::size_t bucketCount) : buckets(bucketCount, TBucket()) {}

    // No entries; every bucket keeps its room.
    void Clear()
    {
        count = 0;
        for (TBucket& b : buckets)
            b.clear();
    }

    std::uint32_t count = 0; // pairs held in all buckets
    Hash hash;
    Order order;
    TBuckets buckets;
};

} // namespace _TK

class ColorDistribution : public TSearchOperation1<ABaseColor> {
public:
    // Bucket of a pixel: (red & 15) * 256 + (green & 15) * 16 + (blue & 15); spare takes no part.
    struct HashFunc {
        unsigned operator()(const ABaseColor& c) const { return (c.red & 15u) << 8 | (c.green & 15u) << 4 | (c.blue & 15u); }
    };

    // The count kept per value is 32 bits wide, as the pixel count is.
    using THash = _TK::AHash<ABaseColor, std::uint32_t, HashFunc, _TK::Less<ABaseColor>>;
    using TPair = THash::TPair;
    using TBucket = THash::TBucket;

    static constexpr std::size_t BucketCount = 4096;

    ColorDistribution() : hash(BucketCount) {}
    virtual ~ColorDistribution() = default;

    // Counts one pixel; always true. The pixel count is raised only once the pixel is held, so that the
    // pair counts always add up to it even when an insert runs out of memory.
    bool Visit(const ABaseColor& pixel) override;

    // Number of distinct values held.
    std::uint32_t Count() const { return hash.count; }

    std::uint32_t pixelCount = 0;
    THash hash;
};

// The first pair in [first, last) whose value is not less than key (as 32-bit numbers), or last.
ColorDistribution::TPair* LowerBoundColorPair(ColorDistribution::TPair* first, ColorDistribution::TPair* last,
                                              const ABaseColor& key);

// Visits every pixel of the picture, rows from the top, pixels from the left. The operation must be one
// that never stops on its own (a colour count): a stopped visit can only mean that memory ran out, and
// is raised as std::bad_alloc, so that no caller goes on with a partial count.
template <class Op>
void ExecuteSearchOperation1(PMemBitmap picture, Op& operation)
{
    RaiseIfStopped(SearchOperation1Driver(picture, operation));
}

// Counts every pixel of the picture into a distribution whose hash is empty: the colours present are
// marked in a set of all 2^24 (2 MB), the pixels are counted by their colour's rank among those present,
// and the buckets are filled in ascending order of value: the same pairs, counts and order as pixel by
// pixel, without a search per pixel. Both passes run in bands of rows. Pixels with a spare byte other than
// 0 are counted pixel by pixel afterwards. False (nothing counted) when the distribution is not empty or
// a table cannot be had; std::bad_alloc when a bucket cannot grow (the pairs held still add up to
// pixelCount).
bool CountColorsThroughTable(PMemBitmap picture, ColorDistribution& distribution);

// The count of a colour distribution: through the table where the picture is large enough to pay for it
// and nothing is counted yet, else pixel by pixel.
inline void ExecuteSearchOperation1(PMemBitmap picture, ColorDistribution& distribution)
{
    constexpr std::uint64_t kTablePixels = std::uint64_t(1) << 19;
    if (distribution.Count() == 0 &&
        std::uint64_t(picture->Width()) * std::uint64_t(picture->Height()) >= kTablePixels &&
        CountColorsThroughTable(picture, distribution))
        return;
    RaiseIfStopped(SearchOperation1Driver(picture, distribution));
}

inline bool ColorDistribution::Visit(const ABaseColor& pixel)
{
    TBucket& bucket = hash.buckets[HashFunc()(pixel)];
    TPair* p = LowerBoundColorPair(bucket.begin(), bucket.end(), pixel);
    if (p != bucket.end() && p->first == pixel) {
        ++p->second;
    } else {
        p = bucket.Insert(p, TPair{pixel, 1});
        ++hash.count;
    }
    ++pixelCount;
    return true;
}

inline ColorDistribution::TPair* LowerBoundColorPair(ColorDistribution::TPair* first,
                                                     ColorDistribution::TPair* last, const ABaseColor& key)
{
    // Bisection without data-dependent branches (the buckets are short and the keys unpredictable):
    // the same position as the plain bisection.
    const std::uint32_t k = key.Value();
    std::size_t length = std::size_t(last - first);
    if (length == 0)
        return last;
    while (length > 1) {
        const std::size_t half = length / 2;
        first += half & (std::size_t(0) - std::size_t(first[half - 1].first.Value() < k));
        length -= half;
    }
    return first + (first->first.Value() < k);
}
