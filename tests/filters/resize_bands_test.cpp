// Resizing and the colour count split into bands give the one-thread result bit for bit.
#include "filters/Resizegraphics.h"
#include "picture/Colordistribution.h"
#include "support/thread_count.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using fixture::ThreadCount;

namespace {

// Noise over gradients (mask limits the colours), with saturated patches whose curves overshoot the cube.
PMemBitmap Noise(int w, int h, unsigned mask)
{
    PMemBitmap b(new Graphics::TBitmap(w, h));
    std::uint32_t s = 12345u + static_cast<std::uint32_t>(w * 31 + h);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<ABaseColor*>(b->ScanLine(y));
        for (int x = 0; x < w; ++x) {
            s = s * 1664525u + 1013904223u;
            const bool patch = (x / 5 + y / 3) % 4 == 0;
            row[x] = patch ? ABaseColor(255, 0, (x & 1) ? 255 : 0)
                           : ABaseColor(std::uint8_t((x * 3 + (s >> 27)) & mask), std::uint8_t((y * 5 + (s >> 20)) & mask),
                                        std::uint8_t((s >> 8) & mask));
        }
    }
    return b;
}

std::vector<std::uint32_t> Pixels(const PMemBitmap& b)
{
    std::vector<std::uint32_t> v;
    for (int y = 0; y < b->Height(); ++y)
        for (int x = 0; x < b->Width(); ++x)
            v.push_back(reinterpret_cast<const ABaseColor*>(b->ScanLine(y))[x].Value());
    return v;
}

std::vector<std::uint64_t> Pairs(const ColorDistribution& d)
{
    std::vector<std::uint64_t> v{d.Count(), d.pixelCount};
    for (const auto& bucket : d.hash.buckets)
        for (const auto& pair : bucket)
            v.push_back(std::uint64_t(pair.first.Value()) << 32 | pair.second);
    return v;
}

// Heights 1, 2 and 7 on a picture wide enough for bands of one row; 1601 rows on a narrow one.
struct AShape {
    int width, height;
};
constexpr AShape kShapes[] = {{1031, 1}, {1031, 2}, {1031, 7}, {37, 1601}};
const char* const kThreadCounts[] = {"2", "3", "8"};

} // namespace

TEST(ResizeBands, EveryThreadCountGivesTheOneThreadResult)
{
    for (const AShape& shape : kShapes) {
        const PMemBitmap source = Noise(shape.width, shape.height, 0xFF);
        // Shrink to a half, grow by a half, and mixed: one side each way, a side kept.
        const int targets[][2] = {{shape.width / 2 + 1, shape.height / 2 + 1},
                                  {shape.width * 3 / 2, shape.height * 3 / 2},
                                  {shape.width * 3 / 2, shape.height / 2 + 1},
                                  {shape.width, shape.height * 2 + 3}};
        for (const auto& t : targets) {
            PMemBitmap single(new Graphics::TBitmap);
            {
                const ThreadCount one("1");
                ResizeGraphics(source, single, t[0], t[1]);
            }
            for (const char* threads : kThreadCounts) {
                const ThreadCount count(threads);
                PMemBitmap banded(new Graphics::TBitmap);
                ResizeGraphics(source, banded, t[0], t[1]);
                EXPECT_EQ(Pixels(banded), Pixels(single)) << shape.width << " x " << shape.height << " to " << t[0]
                                                          << " x " << t[1] << ", " << threads << " threads";
            }
        }
    }
}

TEST(ColorCountBands, EveryThreadCountGivesTheOneThreadCount)
{
    for (const AShape& shape : kShapes) {
        // Many colours and few (bands count into arrays of their own); a spare byte too.
        for (const unsigned mask : {0xFFu, 0x0Fu}) {
            const PMemBitmap picture = Noise(shape.width, shape.height, mask);
            reinterpret_cast<ABaseColor*>(picture->ScanLine(shape.height - 1))[0].spare = 7;
            ColorDistribution single;
            {
                const ThreadCount one("1");
                ASSERT_TRUE(CountColorsThroughTable(picture, single));
            }
            for (const char* threads : kThreadCounts) {
                const ThreadCount count(threads);
                ColorDistribution banded;
                ASSERT_TRUE(CountColorsThroughTable(picture, banded));
                EXPECT_EQ(Pairs(banded), Pairs(single))
                    << shape.width << " x " << shape.height << ", mask " << mask << ", " << threads << " threads";
            }
        }
    }
}

// So many colours that the count arrays of eight bands would pass the 16 MB allowed beside a picture this
// size: one band counts them all, and gives what one thread's bands give.
TEST(ColorCountBands, AColourfulPictureOnEightThreadsCountsInOneBand)
{
    const PMemBitmap picture = Noise(1024, 1024, 0xFF);
    ColorDistribution single;
    {
        const ThreadCount one("1");
        ASSERT_TRUE(CountColorsThroughTable(picture, single));
    }
    ASSERT_GT((std::uint64_t(single.Count()) + 64) * sizeof(std::uint32_t) * 8, std::uint64_t(16) << 20)
        << "too few colours to count in one band";
    const ThreadCount eight("8");
    ColorDistribution banded;
    ASSERT_TRUE(CountColorsThroughTable(picture, banded));
    EXPECT_EQ(Pairs(banded), Pairs(single));
}
