#include "picture/Colordistribution.h"

#include "platform/vcl/core/bitmap.h"

#include <memory>
#include <new>

namespace {

constexpr std::size_t kColors = std::size_t(1) << 24;

// The count table: 64 MB from the pixel allocator (huge pages, zero-filled by the system as it is touched).
class TCountTable {
public:
    TCountTable() : data_(reinterpret_cast<std::uint32_t*>(Graphics::AllocatePixels(kColors * 4, mapped_))) {}
    ~TCountTable() { Graphics::FreePixels(reinterpret_cast<std::uint8_t*>(data_), mapped_); }
    TCountTable(const TCountTable&) = delete;
    TCountTable& operator=(const TCountTable&) = delete;
    std::uint32_t* data() { return data_; }

private:
    std::size_t mapped_ = 0;
    std::uint32_t* data_;
};

ABaseColor ColorOfValue(std::uint32_t v)
{
    ABaseColor c;
    c.blue = std::uint8_t(v);
    c.green = std::uint8_t(v >> 8);
    c.red = std::uint8_t(v >> 16);
    c.spare = std::uint8_t(v >> 24);
    return c;
}

constexpr unsigned HashOfValue(std::uint32_t v)
{
    return (v >> 8 & 0xF00u) | (v >> 4 & 0xF0u) | (v & 0xFu);
}

} // namespace

bool CountColorsThroughTable(PMemBitmap picture, ColorDistribution& distribution)
{
    if (distribution.Count() != 0)
        return false;
    AScanLines rows;
    TCountTable* counts = nullptr;
    try {
        GetScanLines(picture, rows);
        counts = new TCountTable;
    } catch (const std::bad_alloc&) {
        return false;
    }
    const std::unique_ptr<TCountTable> owner(counts);
    std::uint32_t* const table = counts->data();

    const int height = picture->Height();
    const int width = picture->Width();
    std::uint32_t spare = 0;
    for (int y = 0; y < height; ++y) {
        const ABaseColor* in = rows[static_cast<std::size_t>(y)];
        for (int x = 0; x < width; ++x) {
            const std::uint32_t v = in[x].Value();
            if (v < kColors)
                ++table[v];
            else
                ++spare;
        }
    }

    // Pairs per bucket, then every bucket sized once and filled in ascending order of value.
    std::uint32_t sizes[ColorDistribution::BucketCount] = {};
    std::uint32_t distinct = 0;
    for (std::uint32_t v = 0; v < kColors; v += 4) {
        const std::uint32_t* t = table + v;
        if ((t[0] | t[1] | t[2] | t[3]) == 0)
            continue;
        for (std::uint32_t i = 0; i < 4; ++i)
            if (t[i]) {
                ++sizes[HashOfValue(v + i)];
                ++distinct;
            }
    }
    ColorDistribution::TBucket* buckets = distribution.hash.buckets.begin();
    try {
        for (std::size_t b = 0; b < ColorDistribution::BucketCount; ++b)
            buckets[b].Resize(sizes[b], ColorDistribution::TPair{});
    } catch (const std::bad_alloc&) {
        for (std::size_t b = 0; b < ColorDistribution::BucketCount; ++b)
            buckets[b].clear();
        throw;
    }
    ColorDistribution::TPair* next[ColorDistribution::BucketCount];
    for (std::size_t b = 0; b < ColorDistribution::BucketCount; ++b)
        next[b] = buckets[b].begin();
    std::uint32_t pixels = 0;
    for (std::uint32_t v = 0; v < kColors; v += 4) {
        const std::uint32_t* t = table + v;
        if ((t[0] | t[1] | t[2] | t[3]) == 0)
            continue;
        for (std::uint32_t i = 0; i < 4; ++i)
            if (t[i]) {
                ColorDistribution::TPair& pair = *next[HashOfValue(v + i)]++;
                pair.first = ColorOfValue(v + i);
                pair.second = t[i];
                pixels += t[i];
            }
    }
    distribution.hash.count = distinct;
    distribution.pixelCount += pixels;

    // Values with a spare byte sort after every value without one in their bucket.
    if (spare != 0) {
        for (int y = 0; y < height; ++y) {
            const ABaseColor* in = rows[static_cast<std::size_t>(y)];
            for (int x = 0; x < width; ++x)
                if (in[x].spare != 0)
                    distribution.Visit(in[x]);
        }
    }
    return true;
}
