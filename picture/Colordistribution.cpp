#include "picture/Colordistribution.h"

#include "platform/vcl/core/bitmap.h"

#include "lib/Rowbands.h"
#include "lib/Scratch.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <vector>

namespace {

constexpr std::size_t kColors = std::size_t(1) << 24;
constexpr std::size_t kWords = kColors / 64;
// Pixels with a spare byte set their bit in a word past the colours' words, which nothing reads.
constexpr std::size_t kSinkWord = kWords;
// Rows counted by one band at least.
constexpr int kCountBandRows = 16;
// The count arrays of the bands together, taken as small whatever the picture's size.
constexpr std::uint64_t kSmallCountBytes = std::uint64_t(16) << 20;

// Zero-filled memory, freed with the object: the thread's scratch blocks (lib/Scratch.h) take the tables
// of every count, which the system would otherwise fault in and zero afresh each time; larger tables come
// from the pixel allocator (huge pages).
template <class T>
class TTable {
public:
    explicit TTable(std::size_t count)
    {
        const std::size_t bytes = count * sizeof(T);
        if (bytes <= _TK::kKeptScratch) {
            scratch_.emplace(bytes);
            data_ = static_cast<T*>(scratch_->Data());
            std::memset(data_, 0, bytes);
        } else {
            data_ = reinterpret_cast<T*>(Graphics::AllocatePixels(bytes, mapped_));
        }
    }
    ~TTable()
    {
        if (!scratch_)
            Graphics::FreePixels(reinterpret_cast<std::uint8_t*>(data_), mapped_);
    }
    TTable(const TTable&) = delete;
    TTable& operator=(const TTable&) = delete;
    T* data() const { return data_; }

private:
    std::optional<_TK::AScratch> scratch_;
    std::size_t mapped_ = 0;
    T* data_;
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

// The bit of a pixel value: its colour's, or one in the sink word for a value with a spare byte.
inline std::uint32_t BitOfValue(std::uint32_t v)
{
    return v < kColors ? v : std::uint32_t(kSinkWord * 64);
}

// Sets the bits of the colours of rows [y0, y1). A bit already set (most pixels of a photograph repeat a
// colour seen nearby) costs only a read; a new one is set with an atomic OR, as other bands share the set.
// Returns whether a pixel had a spare byte.
bool MarkColors(const AScanLines& rows, int width, int y0, int y1, std::uint64_t* bits)
{
    std::uint32_t spare = 0;
    for (int y = y0; y < y1; ++y) {
        const ABaseColor* in = rows[static_cast<std::size_t>(y)];
        for (int x = 0; x < width; ++x) {
            const std::uint32_t v = in[x].Value();
            spare |= v;
            const std::uint32_t b = BitOfValue(v);
            const std::uint64_t mask = std::uint64_t(1) << (b & 63);
            std::uint64_t* word = bits + (b >> 6);
            if ((__atomic_load_n(word, __ATOMIC_RELAXED) & mask) == 0)
                __atomic_fetch_or(word, mask, __ATOMIC_RELAXED);
        }
    }
    return spare >> 24 != 0;
}

// Adds the pixels of rows [y0, y1) to counts, indexed by the rank of the colour among those present:
// the set bits before it (rank[word] for the words before its word, then its own word's lower bits).
[[gnu::always_inline]] inline void CountColorsIn(const AScanLines& rows, int width, int y0, int y1,
                                                 const std::uint64_t* bits, const std::uint32_t* rank,
                                                 std::uint32_t* counts)
{
    for (int y = y0; y < y1; ++y) {
        const ABaseColor* in = rows[static_cast<std::size_t>(y)];
        for (int x = 0; x < width; ++x) {
            const std::uint32_t b = BitOfValue(in[x].Value());
            const std::uint64_t below = bits[b >> 6] & ((std::uint64_t(1) << (b & 63)) - 1);
            ++counts[rank[b >> 6] + static_cast<std::uint32_t>(__builtin_popcountll(below))];
        }
    }
}

// The same with the processor's population count where it has one (the default build calls a library
// function for every pixel).
__attribute__((target("popcnt"))) void CountColorsPopcnt(const AScanLines& rows, int width, int y0, int y1,
                                                         const std::uint64_t* bits, const std::uint32_t* rank,
                                                         std::uint32_t* counts)
{
    CountColorsIn(rows, width, y0, y1, bits, rank, counts);
}

void CountColorsPlain(const AScanLines& rows, int width, int y0, int y1, const std::uint64_t* bits,
                      const std::uint32_t* rank, std::uint32_t* counts)
{
    CountColorsIn(rows, width, y0, y1, bits, rank, counts);
}

auto CountColors()
{
    return __builtin_cpu_supports("popcnt") ? CountColorsPopcnt : CountColorsPlain;
}

// Count arrays for the bands of one count, one per band running at a time: a band takes a free one and
// gives it back, so that no more are made than bands run at once.
class ACountSlots {
public:
    explicit ACountSlots(std::size_t size) : size_(size) {}

    std::uint32_t* Take()
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (free_.empty()) {
            slots_.push_back(std::make_unique<TTable<std::uint32_t>>(size_));
            return slots_.back()->data();
        }
        std::uint32_t* slot = free_.back();
        free_.pop_back();
        return slot;
    }

    void Give(std::uint32_t* slot)
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        free_.push_back(slot);
    }

    // The sum of every slot, into the first.
    std::uint32_t* Sum()
    {
        for (std::size_t k = 1; k < slots_.size(); ++k)
            for (std::size_t i = 0; i < size_; ++i)
                slots_[0]->data()[i] += slots_[k]->data()[i];
        return slots_[0]->data();
    }

private:
    std::size_t size_;
    std::mutex mutex_;
    std::vector<std::unique_ptr<TTable<std::uint32_t>>> slots_;
    std::vector<std::uint32_t*> free_;
};

} // namespace

bool CountColorsThroughTable(PMemBitmap picture, ColorDistribution& distribution)
{
    if (distribution.Count() != 0)
        return false;
    const int height = picture->Height();
    const int width = picture->Width();
    const std::uint64_t pixels = std::uint64_t(width) * std::uint64_t(height);
    AScanLines rows;
    std::unique_ptr<TTable<std::uint64_t>> bitTable;
    std::unique_ptr<TTable<std::uint32_t>> rankTable;
    try {
        GetScanLines(picture, rows);
        bitTable = std::make_unique<TTable<std::uint64_t>>(kWords + 1);
        rankTable = std::make_unique<TTable<std::uint32_t>>(kWords + 1);
    } catch (const std::bad_alloc&) {
        return false;
    }
    std::uint64_t* const bits = bitTable->data();
    std::uint32_t* const rank = rankTable->data();

    // The colours present, as bits of a set of all 2^24.
    std::atomic<bool> spare{false};
    try {
        _TK::RunRowBands(height, kCountBandRows, [&](int y0, int y1) {
            if (MarkColors(rows, width, y0, y1, bits))
                spare.store(true, std::memory_order_relaxed);
            return true;
        });
    } catch (const std::bad_alloc&) {
        return false;
    }

    // Ranks, and the size of each bucket (values ascending, so that the buckets fill in order).
    std::uint32_t distinct = 0;
    std::uint32_t sizes[ColorDistribution::BucketCount] = {};
    for (std::size_t w = 0; w < kWords; ++w) {
        rank[w] = distinct;
        for (std::uint64_t m = bits[w]; m != 0; m &= m - 1)
            ++sizes[HashOfValue(std::uint32_t(w * 64 + unsigned(__builtin_ctzll(m))))];
        distinct += static_cast<std::uint32_t>(__builtin_popcountll(bits[w]));
    }
    rank[kSinkWord] = distinct;

    // The pixel count of every colour, by rank (the entries past the colours take the pixels with a spare
    // byte). Bands count into arrays of their own where these stay small: beside the picture, or below
    // the size of the count tables counting used to need.
    const std::size_t countSize = std::size_t(distinct) + 64;
    const std::uint64_t slotBytes = countSize * sizeof(std::uint32_t) * std::uint64_t(_TK::RowBandThreads());
    const bool banded = slotBytes <= std::max(kSmallCountBytes, pixels * sizeof(ABaseColor) / 10);
    ACountSlots slots(countSize);
    const auto countColors = CountColors();
    try {
        slots.Give(slots.Take());
        _TK::RunRowBands(height, banded ? kCountBandRows : std::max(height, 1), [&](int y0, int y1) {
            std::uint32_t* counts = slots.Take();
            countColors(rows, width, y0, y1, bits, rank, counts);
            slots.Give(counts);
            return true;
        });
    } catch (const std::bad_alloc&) {
        return false;
    }
    const std::uint32_t* counts = slots.Sum();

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
    std::uint32_t counted = 0, r = 0;
    for (std::size_t w = 0; w < kWords; ++w)
        for (std::uint64_t m = bits[w]; m != 0; m &= m - 1, ++r) {
            const std::uint32_t value = std::uint32_t(w * 64 + unsigned(__builtin_ctzll(m)));
            ColorDistribution::TPair& pair = *next[HashOfValue(value)]++;
            pair.first = ColorOfValue(value);
            pair.second = counts[r];
            counted += counts[r];
        }
    distribution.hash.count = distinct;
    distribution.pixelCount += counted;

    // Values with a spare byte sort after every value without one in their bucket.
    if (spare.load()) {
        for (int y = 0; y < height; ++y) {
            const ABaseColor* in = rows[static_cast<std::size_t>(y)];
            for (int x = 0; x < width; ++x)
                if (in[x].spare != 0)
                    distribution.Visit(in[x]);
        }
    }
    return true;
}
