/*
 * Checks that the lane clips, two doubles per register with SSE2 and four with AVX, turn each
 * colour into the same bytes as the scalar ABaseColor conversion, both from blue, green and red
 * and from Y, Cr and Cb. Colours() builds one long list that each test walks with an overlapping
 * window, so a colour lands in every lane position. The list mixes random clip colours with
 * corners of the cube, values just outside it, a NaN, huge magnitudes and negative zero.
 */
#include "filters/Gamutclip.h"

#include "support/clip_colours.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

// Colours of every kind the resampler makes, and the odd ones.
std::vector<AColorRGB> Colours()
{
    std::vector<AColorRGB> v = RandomClipColours(100000);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Each odd colour must match the scalar conversion too, whatever that conversion makes of a
    // NaN or an out-of-range value; the test fixes agreement, not a particular byte.
    for (const AColorRGB c : {AColorRGB(0, 0, 0), AColorRGB(255, 255, 255), AColorRGB(255, 0, 0), AColorRGB(0, 255, 255),
                              AColorRGB(-1e-300, 0, 0), AColorRGB(255, 255, 255.0000000001), AColorRGB(nan, 1, 2),
                              AColorRGB(1e300, -1e300, 0), AColorRGB(-0.0, -0.0, -0.0)})
        v.push_back(c);
    return v;
}

// The AVX intrinsics sit in their own function so the test can check HasAvx and skip before any of
// them runs. An ASSERT here returns from CheckFour only, so the caller's loop goes on after a
// failure.
GP_TARGET_AVX void CheckFour(const AColorRGB* c)
{
    __m256d L, c1, c2;
    ABaseColor out[4];
    // _mm256_set_pd takes the highest lane first, so c[0] sits in lane 0 and must come back in
    // out[0].
    ClipLanes4::FromRGB(_mm256_set_pd(c[3].blue, c[2].blue, c[1].blue, c[0].blue),
                        _mm256_set_pd(c[3].green, c[2].green, c[1].green, c[0].green),
                        _mm256_set_pd(c[3].red, c[2].red, c[1].red, c[0].red), L, c1, c2);
    ClipColor4(L, c1, c2, out);
    for (int k = 0; k < 4; ++k)
        ASSERT_EQ(out[k].Value(), ABaseColor(c[k]).Value()) << k;
    AColorYCrCb y[4];
    for (int k = 0; k < 4; ++k)
        y[k] = AColorYCrCb(c[k].red, c[k].green - 127.5, c[k].blue - 127.5);
    ClipLanes4::FromYCrCb(_mm256_set_pd(y[3].y, y[2].y, y[1].y, y[0].y), _mm256_set_pd(y[3].cr, y[2].cr, y[1].cr, y[0].cr),
                          _mm256_set_pd(y[3].cb, y[2].cb, y[1].cb, y[0].cb), L, c1, c2);
    ClipColor4(L, c1, c2, out);
    for (int k = 0; k < 4; ++k)
        ASSERT_EQ(out[k].Value(), ABaseColor(y[k]).Value()) << k;
}

} // namespace

TEST(LaneClip, TwoLanesGiveTheStoreClipsBytes)
{
    const auto colours = Colours();
    // Two at a time, from blue, green and red, and read as Y, Cr and Cb.
    for (std::size_t i = 0; i + 1 < colours.size(); ++i) {
        const AColorRGB& a = colours[i];
        const AColorRGB& b = colours[i + 1];
        __m128d L, c1, c2;
        ABaseColor out[2];
        ClipLanes::FromRGB(_mm_set_pd(b.blue, a.blue), _mm_set_pd(b.green, a.green), _mm_set_pd(b.red, a.red), L, c1, c2);
        ClipColor2(L, c1, c2, out);
        ASSERT_EQ(out[0].Value(), ABaseColor(a).Value()) << i;
        ASSERT_EQ(out[1].Value(), ABaseColor(b).Value()) << i;
        // Luminance in 0 .. 255, colour differences around 0.
        const AColorYCrCb ya(a.red, a.green - 127.5, a.blue - 127.5), yb(b.red, b.green - 127.5, b.blue - 127.5);
        ClipLanes::FromYCrCb(_mm_set_pd(yb.y, ya.y), _mm_set_pd(yb.cr, ya.cr), _mm_set_pd(yb.cb, ya.cb), L, c1, c2);
        ClipColor2(L, c1, c2, out);
        ASSERT_EQ(out[0].Value(), ABaseColor(ya).Value()) << i;
        ASSERT_EQ(out[1].Value(), ABaseColor(yb).Value()) << i;
    }
}

TEST(LaneClip, FourLanesGiveTheStoreClipsBytes)
{
    if (!HasAvx())
        GTEST_SKIP() << "no AVX";
    const auto colours = Colours();
    // Windows of four overlap by three, so each colour away from the ends is tried in all four
    // lanes.
    for (std::size_t i = 0; i + 3 < colours.size(); ++i)
        CheckFour(&colours[i]);
}
