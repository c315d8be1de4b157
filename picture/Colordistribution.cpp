#include "picture/Colordistribution.h"

#include "platform/vcl/core/bitmap.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include <emmintrin.h>

namespace {

constexpr std::size_t kColors = std::size_t(1) << 24;
// The table covers one sixteenth of the values at a time (the top four colour bits are the pass): 4 MB
// instead of 64 MB, for a pass over the pixels per sixteenth that occurs in the picture.
constexpr unsigned kPassBits = 20;
constexpr std::size_t kPassColors = std::size_t(1) << kPassBits;
constexpr unsigned kPasses = unsigned(kColors >> kPassBits);
// Pixels in a run whose passes are noted: a run of a picture holds few of the sixteen.
constexpr int kSegment = 64;

// The count table of one pass, from the pixel allocator (zero-filled); each pass leaves it zero again.
class TCountTable {
public:
    TCountTable() : data_(reinterpret_cast<std::uint32_t*>(Graphics::AllocatePixels(kPassColors * 4, mapped_))) {}
    ~TCountTable() { Graphics::FreePixels(reinterpret_cast<std::uint8_t*>(data_), mapped_); }
    TCountTable(const TCountTable&) = delete;
    TCountTable& operator=(const TCountTable&) = delete;
    std::uint32_t* data() { return data_; }

private:
    std::size_t mapped_ = 0;
    std::uint32_t* data_;
};

// A value found and its pixel count, in ascending order of value over all passes.
struct AFound {
    std::uint32_t value;
    std::uint32_t count;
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

// Counts the pixels of one row whose top colour bits are the pass. Most groups of four pixels hold none
// of them: one comparison of the four skips such a group.
void CountPassRow(const ABaseColor* row, int width, std::uint32_t pass, std::uint32_t* table)
{
    static_assert(sizeof(ABaseColor) == sizeof(std::uint32_t));
    const __m128i want = _mm_set1_epi32(static_cast<int>(pass));
    int x = 0;
    for (; x + 4 <= width; x += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
        const int hits = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(_mm_srli_epi32(v, kPassBits), want)));
        if (hits == 0)
            continue;
        // Without a branch per pixel: a pixel of another pass adds 0 to some entry.
        for (int j = 0; j < 4; ++j)
            table[row[x + j].Value() & (kPassColors - 1)] += std::uint32_t(hits >> j & 1);
    }
    for (; x < width; ++x) {
        const std::uint32_t v = row[x].Value();
        if (v >> kPassBits == pass)
            ++table[v & (kPassColors - 1)];
    }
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
    std::unique_ptr<TCountTable> owner(counts);
    std::uint32_t* const table = counts->data();

    const int height = picture->Height();
    const int width = picture->Width();
    // Which passes each run of kSegment pixels holds (bit kPasses: values with a spare byte), so that a
    // pass reads only the runs that hold it and a pass that no run holds is skipped.
    const std::size_t segmentsPerRow = (static_cast<std::size_t>(width) + kSegment - 1) / kSegment;
    std::vector<std::uint32_t> segmentPasses;
    try {
        segmentPasses.resize(segmentsPerRow * static_cast<std::size_t>(height));
    } catch (const std::bad_alloc&) {
        return false;
    }
    std::uint32_t allPasses = 0;
    for (int y = 0; y < height; ++y) {
        const ABaseColor* in = rows[static_cast<std::size_t>(y)];
        std::uint32_t* passes = segmentPasses.data() + static_cast<std::size_t>(y) * segmentsPerRow;
        for (std::size_t s = 0; s < segmentsPerRow; ++s) {
            const int begin = static_cast<int>(s * kSegment), end = std::min(width, begin + kSegment);
            std::uint32_t m = 0;
            for (int x = begin; x < end; ++x)
                m |= 1u << std::min(in[x].Value() >> kPassBits, std::uint32_t(kPasses));
            passes[s] = m;
            allPasses |= m;
        }
    }
    const bool spare = allPasses >> kPasses & 1;

    std::vector<AFound> found;
    std::uint32_t sizes[ColorDistribution::BucketCount] = {};
    for (std::uint32_t pass = 0; pass < kPasses; ++pass) {
        if ((allPasses >> pass & 1) == 0)
            continue;
        for (int y = 0; y < height; ++y) {
            const ABaseColor* in = rows[static_cast<std::size_t>(y)];
            const std::uint32_t* passes = segmentPasses.data() + static_cast<std::size_t>(y) * segmentsPerRow;
            for (std::size_t s = 0; s < segmentsPerRow; ++s)
                if (passes[s] >> pass & 1) {
                    const int x = static_cast<int>(s * kSegment);
                    CountPassRow(in + x, std::min(width - x, kSegment), pass, table);
                }
        }
        std::size_t distinct = 0;
        for (std::size_t i = 0; i < kPassColors; ++i)
            distinct += table[i] != 0;
        try {
            found.reserve(found.size() + distinct);
        } catch (const std::bad_alloc&) {
            return false;
        }
        const std::uint32_t base = pass << kPassBits;
        for (std::uint32_t i = 0; i < kPassColors; i += 4) {
            std::uint32_t* t = table + i;
            if ((t[0] | t[1] | t[2] | t[3]) == 0)
                continue;
            for (std::uint32_t j = 0; j < 4; ++j)
                if (t[j]) {
                    found.push_back(AFound{base + i + j, t[j]});
                    ++sizes[HashOfValue(base + i + j)];
                    t[j] = 0;
                }
        }
    }
    owner.reset();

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
    for (const AFound& f : found) {
        ColorDistribution::TPair& pair = *next[HashOfValue(f.value)]++;
        pair.first = ColorOfValue(f.value);
        pair.second = f.count;
        pixels += f.count;
    }
    distribution.hash.count = std::uint32_t(found.size());
    distribution.pixelCount += pixels;

    // Values with a spare byte sort after every value without one in their bucket.
    if (spare) {
        for (int y = 0; y < height; ++y) {
            const ABaseColor* in = rows[static_cast<std::size_t>(y)];
            for (int x = 0; x < width; ++x)
                if (in[x].spare != 0)
                    distribution.Visit(in[x]);
        }
    }
    return true;
}
