#include "picture/Colormatching.h"
#include "picture_fixtures.h"
#include "support/failing_allocations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

using namespace fixture;

// ---------------------------------------------------------------------------------------------------------
// Allocation failure on demand: after FailingAllocation(n) the next n allocations succeed, then one throws.

namespace {

struct FailingAllocation {
    explicit FailingAllocation(long after) { spentmemory::FailOneAfter(after); }
    ~FailingAllocation() { spentmemory::RestoreMemory(); }
};

std::uint64_t PairCountSum(const ColorDistribution& d)
{
    std::uint64_t sum = 0;
    for (const auto& bucket : d.hash.buckets)
        for (const auto& pair : bucket)
            sum += pair.second;
    return sum;
}

// ---------------------------------------------------------------------------------------------------------
// Colour distribution

TEST(ColorDistribution, StartsWith4096EmptyBucketsWithRoomForEight)
{
    ColorDistribution d;
    EXPECT_EQ(d.hash.buckets.size(), 4096u);
    EXPECT_EQ(d.hash.buckets.capacity(), 5166u);
    EXPECT_EQ(d.hash.buckets[4095].capacity(), 8u);
    EXPECT_EQ(d.Count(), 0u);
    EXPECT_EQ(d.pixelCount, 0u);
}

TEST(ColorDistribution, BucketsByLowBitsSortedByValueWithSpareAsPartOfTheValue)
{
    // Pixels in visiting order; 0x22 and 0x12 red agree in their low four bits, and the two 0x10/0x20/0x30
    // pixels differ only in spare.
    const ABaseColor pixels[] = {
        ABaseColor(0x22, 0x20, 0x30), WithSpare(ABaseColor(0x10, 0x20, 0x30), 1), ABaseColor(0x10, 0x20, 0x30),
        ABaseColor(0x12, 0x20, 0x30), ABaseColor(0x10, 0x20, 0x30), ABaseColor(0x01, 0x02, 0x03),
    };
    PMemBitmap picture = Painted(6, 1, [&](int x, int) { return pixels[x]; });
    ColorDistribution d;
    ExecuteSearchOperation1(picture, d);
    EXPECT_EQ(d.pixelCount, 6u);
    EXPECT_EQ(d.Count(), 5u);

    // Walking buckets 0 .. 4095 and each bucket in stored order.
    std::vector<std::pair<unsigned, std::uint32_t>> walk; // (bucket, value)
    std::vector<std::uint32_t> counts;
    for (unsigned b = 0; b < 4096; ++b)
        for (const auto& pair : d.hash.buckets[b]) {
            walk.emplace_back(b, pair.first.Value());
            counts.push_back(pair.second);
        }
    const std::vector<std::pair<unsigned, std::uint32_t>> expected = {
        {0x000, 0x00102030u}, {0x000, 0x01102030u}, // spare 1 sorts after spare 0
        {0x123, 0x00010203u},
        {0x200, 0x00122030u}, {0x200, 0x00222030u}, // red 0x12 and 0x22 share bucket (2, 0, 0)
    };
    EXPECT_EQ(walk, expected);
    EXPECT_EQ(counts, (std::vector<std::uint32_t>{2, 1, 1, 1, 1}));

    // Clear empties every bucket but keeps its room and the pixel count.
    const std::size_t room = d.hash.buckets[0].capacity();
    d.hash.Clear();
    EXPECT_EQ(d.Count(), 0u);
    EXPECT_EQ(d.pixelCount, 6u);
    EXPECT_TRUE(d.hash.buckets[0].empty());
    EXPECT_EQ(d.hash.buckets[0].capacity(), room);
}

TEST(ColorDistribution, OneColourAndASecondPictureAddUp)
{
    ColorDistribution d;
    ExecuteSearchOperation1(Painted(8, 9, [](int, int) { return ABaseColor(1, 2, 3); }), d);
    EXPECT_EQ(d.Count(), 1u);
    EXPECT_EQ(d.hash.buckets[0x123][0].second, 72u);
    ExecuteSearchOperation1(Painted(2, 2, [](int, int) { return ABaseColor(1, 2, 3); }), d);
    EXPECT_EQ(d.pixelCount, 76u);
    EXPECT_EQ(d.hash.buckets[0x123][0].second, 76u);
}

// Every (bucket, value, count) in walking order, then the pixel count.
std::vector<std::uint64_t> Walk(const ColorDistribution& d)
{
    std::vector<std::uint64_t> walk;
    for (unsigned b = 0; b < 4096; ++b)
        for (const auto& pair : d.hash.buckets[b])
            walk.push_back(std::uint64_t(b) << 52 | std::uint64_t(pair.first.Value()) << 20 | pair.second);
    walk.push_back(d.pixelCount);
    walk.push_back(d.Count());
    return walk;
}

TEST(ColorDistribution, TableCountEqualsThePixelByPixelCount)
{
    auto noise = [](unsigned mask, unsigned spareEvery) {
        return [=](int x, int y) {
            const unsigned h = (unsigned(x) * 2654435761u ^ unsigned(y) * 40503u) * 2246822519u;
            ABaseColor c(std::uint8_t(h >> 8 & mask), std::uint8_t(h >> 16 & mask), std::uint8_t(h >> 24 & mask));
            if (spareEvery && (h >> 3) % spareEvery == 0)
                c.spare = std::uint8_t(h);
            return c;
        };
    };
    const PMemBitmap pictures[] = {
        Painted(1024, 512, noise(0x3F, 0)),  // large enough for the table path of the plain entry
        Painted(300, 200, noise(0xFF, 0)),   // almost every value once, long buckets
        Painted(300, 200, noise(0x1F, 97)),  // repeats, and values with a spare byte
        Painted(6, 1, noise(0xFF, 2)),       // mostly spare bytes
        Varied(257, 130),
    };
    for (const PMemBitmap& picture : pictures) {
        ColorDistribution plain;
        ASSERT_TRUE(SearchOperation1Driver(picture, plain));
        ColorDistribution table;
        if (std::uint64_t(picture->Width()) * picture->Height() >= (1u << 19))
            ExecuteSearchOperation1(picture, table);
        else
            ASSERT_TRUE(CountColorsThroughTable(picture, table));
        EXPECT_EQ(Walk(table), Walk(plain)) << picture->Width() << " x " << picture->Height();
    }

    // A distribution that already holds colours is not counted through the table.
    ColorDistribution d;
    d.Visit(ABaseColor(1, 2, 3));
    EXPECT_FALSE(CountColorsThroughTable(pictures[1], d));
    EXPECT_EQ(d.pixelCount, 1u);
}

TEST(ColorDistribution, TableCountWithoutMemoryCountsNothingOrRaises)
{
    // Sixteen colours in bucket 0: its room of eight must grow.
    PMemBitmap picture = Painted(16, 1, [](int x, int) { return ABaseColor(0, 0, std::uint8_t(16 * x)); });
    ColorDistribution whole;
    ASSERT_TRUE(SearchOperation1Driver(picture, whole));
    // Failing each allocation in turn: a failure before the buckets counts nothing and says so, one in a
    // bucket raises with nothing held; once none fails the count is whole.
    bool refused = false, raised = false;
    for (long allowed = 0;; ++allowed) {
        ColorDistribution d;
        bool counted = false;
        try {
            FailingAllocation fail(allowed);
            counted = CountColorsThroughTable(picture, d);
            refused = refused || !counted;
        } catch (const std::bad_alloc&) {
            raised = true;
        }
        if (counted) {
            EXPECT_EQ(Walk(d), Walk(whole)) << allowed;
            break;
        }
        EXPECT_EQ(Walk(d), Walk(ColorDistribution())) << allowed;
        ASSERT_LT(allowed, 1000);
    }
    EXPECT_TRUE(refused);
    EXPECT_TRUE(raised);
}

TEST(ColorDistribution, LowerBoundOverSortedBucket)
{
    ColorDistribution::TPair pairs[5];
    const std::uint32_t values[5] = {10, 20, 30, 40, 50};
    for (int i = 0; i < 5; ++i) {
        std::uint32_t v = values[i];
        std::memcpy(&pairs[i].first, &v, 4);
        pairs[i].second = 1;
    }
    auto key = [](std::uint32_t v) {
        ABaseColor c;
        std::memcpy(&c, &v, 4);
        return c;
    };
    const struct {
        std::uint32_t key;
        int count; // range [0, count)
        int expected;
    } cases[] = {{5, 5, 0}, {10, 5, 0}, {11, 5, 1}, {30, 5, 2}, {31, 5, 3}, {50, 5, 4}, {51, 5, 5},
                 {1, 0, 0}, {20, 1, 1}, {40, 4, 3}, {45, 4, 4}, {25, 2, 2}, {15, 2, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(LowerBoundColorPair(pairs, pairs + c.count, key(c.key)) - pairs, c.expected)
            << "key " << c.key << " over " << c.count;
}

TEST(ColorDistribution, CountStoppedByMemoryKeepsCountsConsistentAndRaises)
{
    // Nine colours in bucket 0: the ninth needs the bucket to grow beyond its room for eight.
    PMemBitmap picture = Painted(9, 1, [](int x, int) { return ABaseColor(0, 0, std::uint8_t(16 * x)); });
    ColorDistribution d;
    {
        FailingAllocation fail(1); // the row table, then the ninth colour
        EXPECT_THROW(ExecuteSearchOperation1(picture, d), std::bad_alloc);
    }
    EXPECT_EQ(d.Count(), 8u);
    EXPECT_EQ(d.pixelCount, 8u);
    EXPECT_EQ(PairCountSum(d), 8u);

    ColorStatistics statistics;
    {
        // Its own distribution (the bucket vector and 4096 buckets) and the row table come first.
        FailingAllocation fail(4098);
        EXPECT_THROW(ComputeColorStatistics(picture, statistics), std::bad_alloc);
    }
}

// ---------------------------------------------------------------------------------------------------------
// Colour statistics

TEST(ColorStatistics, DistinctColoursCountOnceInTheMean)
{
    PMemBitmap picture = Painted(8, 8, [](int x, int y) {
        return x == 7 && y == 7 ? ABaseColor(255, 255, 255) : ABaseColor(0, 0, 0);
    });
    ColorStatistics s;
    ComputeColorStatistics(picture, s);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(s.mean[k], 127.5);
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(s.covariance(k, j), 16256.25);
    }
}

TEST(ColorStatistics, OneColourGivesZeroSpreadAndIdentityAxes)
{
    ColorStatistics s;
    ComputeColorStatistics(Painted(8, 8, [](int, int) { return ABaseColor(10, 20, 30); }), s);
    EXPECT_EQ(s.mean[0], 10);
    EXPECT_EQ(s.mean[1], 20);
    EXPECT_EQ(s.mean[2], 30);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(s.eigenvalues[i], 0);
        for (int j = 0; j < 3; ++j) {
            EXPECT_EQ(s.covariance(i, j), 0);
            EXPECT_EQ(s.eigenvectors(i, j), i == j ? 1 : 0);
        }
    }
}

TEST(ColorStatistics, EmptyCountGivesZerosNotNaN)
{
    ColorStatistics s;
    ColorDistribution empty;
    s.Compute(empty);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(s.mean[i], 0);
        EXPECT_EQ(s.eigenvalues[i], 0);
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(s.eigenvectors(i, j), i == j ? 1 : 0);
    }
}

TEST(ColorStatistics, AxesOrderedByAbsoluteEigenvalue)
{
    // Six colours around (100, 100, 100) at +-1 red, +-3 green and +-2 blue: variances 1/3, 3 and 4/3
    // without cross terms.
    const ABaseColor colours[6] = {ABaseColor(101, 100, 100), ABaseColor(99, 100, 100), ABaseColor(100, 103, 100),
                                   ABaseColor(100, 97, 100),  ABaseColor(100, 100, 102), ABaseColor(100, 100, 98)};
    ColorStatistics s;
    ComputeColorStatistics(Painted(6, 2, [&](int x, int) { return colours[x]; }), s);
    EXPECT_NEAR(s.eigenvalues[0], 3, 1e-12);
    EXPECT_NEAR(s.eigenvalues[1], 4.0 / 3, 1e-12);
    EXPECT_NEAR(s.eigenvalues[2], 1.0 / 3, 1e-12);
    EXPECT_NEAR(std::fabs(s.eigenvectors(1, 0)), 1, 1e-12); // green axis first
    EXPECT_NEAR(std::fabs(s.eigenvectors(2, 1)), 1, 1e-12); // then blue
    EXPECT_NEAR(std::fabs(s.eigenvectors(0, 2)), 1, 1e-12); // then red
}

// ---------------------------------------------------------------------------------------------------------
// Colour matching

using TMatch = void (*)(PMemBitmap, const ColorStatistics&, PMemBitmap);
const struct {
    const char* name;
    TMatch match;
} kMatchTypes[] = {{"by channel", MatchColorByChannel}, {"by axis", MatchColorByAxis}};

TEST(ColorMatching, TransformEqualsThePixelByPixelTransform)
{
    // More colours than the remembered results have room for, and colours that differ only in spare.
    PMemBitmap picture = Painted(400, 300, [](int x, int y) {
        const unsigned h = (unsigned(x) * 2654435761u ^ unsigned(y) * 40503u) * 2246822519u;
        ABaseColor c(std::uint8_t(h >> 24), std::uint8_t(h >> 16), std::uint8_t(y < 150 ? h >> 8 : x));
        c.spare = std::uint8_t(x % 3 == 0 ? h : 0);
        return c;
    });
    RMatrix turn(3, 3), back(3, 3);
    const double a[9] = {0.6, -0.64, 0.48, 0.8, 0.48, -0.36, 0.0, 0.6, 0.8};
    for (int i = 0; i < 9; ++i) {
        turn(i / 3, i % 3) = a[i];
        back(i % 3, i / 3) = a[i];
    }
    const AColorRGB before(-20, 3.5, 11), scale(1.7, 0.4, 2.2), after(30, -12.25, 0);
    PMemBitmap result = CreateMemBitmap();
    TransformRGB(picture, result, before, turn, scale, back, after);

    ProcTransformRGB plain(AColorRGB(before.blue - 127.5, before.green - 127.5, before.red - 127.5), turn, scale, back,
                           AColorRGB(after.blue + 127.5, after.green + 127.5, after.red + 127.5));
    PMemBitmap expected = CreateMemBitmap();
    ASSERT_TRUE(ExecuteBlockOperation1(picture, expected, plain));
    EXPECT_TRUE(SamePixels(result, expected));
}

TEST(ColorMatching, OwnStatisticsChangeNothing)
{
    const PMemBitmap pictures[] = {
        Varied(24, 20),
        Painted(16, 8, [](int x, int y) { return ABaseColor(std::uint8_t(16 * x + y), std::uint8_t(16 * x + y), std::uint8_t(16 * x + y)); }),
        Painted(8, 8, [](int x, int) { return x < 4 ? ABaseColor(200, 10, 10) : ABaseColor(10, 10, 200); }),
    };
    for (const auto& type : kMatchTypes)
        for (const PMemBitmap& picture : pictures) {
            SCOPED_TRACE(type.name);
            ColorStatistics own;
            ComputeColorStatistics(picture, own);
            PMemBitmap result = CreateMemBitmap();
            type.match(picture, own, result);
            EXPECT_TRUE(SamePixels(picture, result));
        }
}

TEST(ColorMatching, ZeroSpreadGivesTheReferenceMean)
{
    PMemBitmap flat = Painted(8, 8, [](int, int) { return ABaseColor(30, 60, 90); });
    PMemBitmap varied = Varied(16, 16);
    ColorStatistics variedStats, flatStats;
    ComputeColorStatistics(varied, variedStats);
    ComputeColorStatistics(flat, flatStats);
    for (const auto& type : kMatchTypes) {
        SCOPED_TRACE(type.name);
        // A flat source takes the reference's mean colour.
        PMemBitmap result = CreateMemBitmap();
        type.match(flat, variedStats, result);
        const ABaseColor mean(AColorRGB(variedStats.mean[2], variedStats.mean[1], variedStats.mean[0]));
        EXPECT_EQ(Colours(result), std::set<std::uint32_t>{mean.Value()});
        // A flat reference makes every pixel its colour.
        type.match(varied, flatStats, result);
        EXPECT_EQ(Colours(result), std::set<std::uint32_t>{ABaseColor(30, 60, 90).Value()});
    }
}

TEST(ColorMatching, ByChannelMatchesAChannelWithoutSpreadToTheMean)
{
    // Red varies, green and blue are constant in the source.
    PMemBitmap source = Painted(16, 8, [](int x, int y) { return ABaseColor(std::uint8_t(100 + x + 16 * (y % 2)), 50, 60); });
    ColorStatistics reference;
    ComputeColorStatistics(Varied(16, 16), reference);
    PMemBitmap result = CreateMemBitmap();
    MatchColorByChannel(source, reference, result);
    ColorStatistics after;
    ComputeColorStatistics(result, after);
    EXPECT_NEAR(after.mean[0], reference.mean[0], 1.0);
    EXPECT_NEAR(std::sqrt(after.covariance(0, 0)), std::sqrt(reference.covariance(0, 0)), 1.0);
    EXPECT_NEAR(after.mean[1], reference.mean[1], 0.5);
    EXPECT_EQ(after.covariance(1, 1), 0);
}

TEST(ColorMatching, ByAxisPairsTurnedAndFlippedAxes)
{
    // The reference is the picture's own statistics with its axes listed in another order and one axis
    // pointing the other way: pairing must undo both, so nothing changes.
    PMemBitmap picture = Varied(24, 20);
    ColorStatistics reference;
    ComputeColorStatistics(picture, reference);
    reference.eigenvectors.ScaleColumn(0, -1.0);
    reference.eigenvectors.SwapColumn(1, reference.eigenvectors, 2);
    SwapDouble(reference.eigenvalues[1], reference.eigenvalues[2]);
    PMemBitmap result = CreateMemBitmap();
    MatchColorByAxis(picture, reference, result);
    EXPECT_TRUE(SamePixels(picture, result));
}

TEST(ColorMatching, SpreadScaleIsZeroWhereTheQuotientIsNotPositive)
{
    const struct {
        double target, source, expected;
    } cases[] = {
        {4, 1, 2},       {1, 4, 0.5},       {0, 4, 0},          {4, 0, 0},
        {4, -1e-13, 0},  {-1e-13, 4, 0},    {NAN, 1, 0},        {1, NAN, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SpreadScale(c.target, c.source), c.expected) << c.target << " / " << c.source;
}

TEST(ColorMatching, DegenerateSourceAxesDoNotTurnThePictureBlack)
{
    // A grey ramp has one axis with spread and two without (zero or rounded a hair below zero).
    PMemBitmap ramp = Painted(16, 16, [](int x, int y) { const auto v = std::uint8_t(x * 16 + y); return ABaseColor(v, v, v); });
    ColorStatistics reference;
    ComputeColorStatistics(Varied(16, 16), reference);
    PMemBitmap result = CreateMemBitmap();
    MatchColorByAxis(ramp, reference, result);
    ColorStatistics after;
    ComputeColorStatistics(result, after);
    EXPECT_GT(Colours(result).size(), 100u);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(after.mean[k], reference.mean[k], 3.0);
}

} // namespace
