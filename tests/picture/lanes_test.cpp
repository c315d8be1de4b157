// The gamut clip in SIMD lanes against the store's own clip, at every level the processor has; and the
// choice of level.
#include "picture/Lanes.h"

#include "support/clip_colours.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

// The macro names the body for Lanes_Levels.inc and has to be defined before the include that
// reads it.
#define GP_LANES_BODY "picture/lanes_clip.inc"
#include "picture/Lanes_Levels.inc"

namespace {

using lanes::ALevel;

// Colours of every kind the passes make, and the odd ones.
std::vector<AColorRGB> Colours()
{
    // Random colours, followed by edge cases: NaN, infinities, negative zero, values just outside
    // 0..255 and values near halves.
    std::vector<AColorRGB> v = RandomClipColours(50000);
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    for (const AColorRGB c : {AColorRGB(0, 0, 0), AColorRGB(255, 255, 255), AColorRGB(255, 0, 0), AColorRGB(0, 255, 255),
                              AColorRGB(-1e-300, 0, 0), AColorRGB(255, 255, 255.0000000001), AColorRGB(nan, 1, 2),
                              AColorRGB(1, nan, 2), AColorRGB(100, 100, nan), AColorRGB(1e300, -1e300, 0),
                              AColorRGB(inf, 0, 0), AColorRGB(-inf, 200, 200), AColorRGB(100, inf, -inf),
                              AColorRGB(-0.0, -0.0, -0.0), AColorRGB(254.5, 254.49999999999997, 0.5),
                              AColorRGB(1e9, 1e9, 1e9), AColorRGB(-1e9, 5, 5)})
        v.push_back(c);
    // Greys on halves: the rebuilt channels land on, just below or just above the half.
    for (int k = 0; k < 256; ++k)
        v.emplace_back(k + 0.5, k + 0.5, k + 0.5);
    // Padding to a multiple of 8 fills the widest level's lanes: 50000 + 17 + 256 = 50273, so 7
    // padding colours make 50280.
    while (v.size() % 8)
        v.push_back(AColorRGB(17, 34, 51));
    return v;
}

std::vector<ALevel> Levels()
{
    std::vector<ALevel> levels;
    // Only the levels this processor runs are tested; sse2 is required below.
    for (ALevel l : {ALevel::sse2, ALevel::avx2, ALevel::avx512})
        if (lanes::Supported(l))
            levels.push_back(l);
    return levels;
}

void (*ClipHLSOf(ALevel level))(const double*, const double*, const double*, ABaseColor*, int)
{
    // Any level other than avx512 or avx2 takes the sse2 functions.
    return level == ALevel::avx512 ? avx512::ClipRunHLS : level == ALevel::avx2 ? avx2::ClipRunHLS : sse2::ClipRunHLS;
}

void (*ClipRGBOf(ALevel level))(const double*, const double*, const double*, ABaseColor*, int)
{
    return level == ALevel::avx512 ? avx512::ClipRunRGB : level == ALevel::avx2 ? avx2::ClipRunRGB : sse2::ClipRunRGB;
}

} // namespace

TEST(Lanes, ClipGivesTheStoreClipsBytesAtEveryLevel)
{
    const auto colours = Colours();
    const int n = static_cast<int>(colours.size());
    std::vector<double> b(n), g(n), r(n), L(n), c1(n), c2(n);
    std::vector<std::uint32_t> fromRGB(n), fromHLS(n);
    for (int i = 0; i < n; ++i) {
        b[i] = colours[i].blue, g[i] = colours[i].green, r[i] = colours[i].red;
        // Also read as lightness and chroma directly, with lightness spread over and past its range.
        L[i] = (colours[i].blue + colours[i].green) * 0.9, c1[i] = colours[i].red - 127.5, c2[i] = colours[i].green - 100;
        // The reference bytes come from the scalar ABaseColor conversions, one for RGB input and
        // one for HLS input.
        fromRGB[i] = ABaseColor(colours[i]).Value();
        fromHLS[i] = ABaseColor(AColorHLS(L[i], c1[i], c2[i])).Value();
    }
    const auto levels = Levels();
    EXPECT_GE(levels.size(), 1u);
    for (ALevel level : levels) {
        SCOPED_TRACE(static_cast<int>(level));
        std::vector<ABaseColor> out(n);
        ClipRGBOf(level)(b.data(), g.data(), r.data(), out.data(), n);
        for (int i = 0; i < n; ++i)
            ASSERT_EQ(out[i].Value(), fromRGB[i]) << i << ": " << b[i] << " " << g[i] << " " << r[i];
        ClipHLSOf(level)(L.data(), c1.data(), c2.data(), out.data(), n);
        for (int i = 0; i < n; ++i)
            ASSERT_EQ(out[i].Value(), fromHLS[i]) << i << ": " << L[i] << " " << c1[i] << " " << c2[i];
    }
}

TEST(Lanes, LevelsAreChosenAndRefused)
{
    EXPECT_TRUE(lanes::Supported(ALevel::sse2));
    const ALevel widest = lanes::Level();
    EXPECT_TRUE(lanes::Supported(widest));
    // Forcing sse2 must succeed on any machine these tests accept.
    EXPECT_TRUE(lanes::SetLevel(ALevel::sse2));
    EXPECT_EQ(lanes::Level(), ALevel::sse2);
    // Choose returns the argument that matches the current level, and at sse2 that is the first.
    EXPECT_EQ(lanes::Choose(1, 2, 3), 1);
    if (!lanes::Supported(ALevel::avx512)) {
        // Refusing a level the processor lacks leaves the level that was set.
        EXPECT_FALSE(lanes::SetLevel(ALevel::avx512));
        EXPECT_EQ(lanes::Level(), ALevel::sse2);
    }
    lanes::ResetLevel();
    // ResetLevel goes back to the widest supported level that was found at the start.
    EXPECT_EQ(lanes::Level(), widest);
}
