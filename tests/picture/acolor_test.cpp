#include "picture/Acolor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

struct Rgb {
    int r, g, b;
};

void ExpectPixel(const ABaseColor& p, Rgb want)
{
    EXPECT_EQ(p.red, want.r);
    EXPECT_EQ(p.green, want.g);
    EXPECT_EQ(p.blue, want.b);
    EXPECT_EQ(p.spare, 0);
}

TEST(GamutClip, ShrinksChromaTowardsGreyKeepingTheMean)
{
    // Mean 170 stays; the chroma shrinks by 85 / 130 until red meets 255.
    ExpectPixel(ABaseColor(AColorRGB(60, 150, 300)), {255, 157, 98});
}

TEST(GamutClip, LightnessRulesAndRounding)
{
    ExpectPixel(ABaseColor(AColorRGB(-50, 0, 0)), {0, 0, 0});
    ExpectPixel(ABaseColor(AColorRGB(300, 300, 300)), {255, 255, 255});
    ExpectPixel(ABaseColor(AColorHLS(0, 50, 50)), {0, 0, 0});
    ExpectPixel(ABaseColor(AColorHLS(ColorConstant::MaxLightness, -50, 50)), {255, 255, 255});
    // Inside the cube, 254.6 rounds up to 255 (not the white rule: its lightness is below 255 sqrt 3).
    ExpectPixel(ABaseColor(AColorGray(254.6)), {255, 255, 255});
    ExpectPixel(ABaseColor(AColorGray(127.49)), {127, 127, 127});
    // A grey skips the room test; all three channels are equal. The channel is rebuilt from the lightness,
    // which puts an exact half a hair below: 12.5 comes out as 12.
    ExpectPixel(ABaseColor(AColorRGB(12.5, 12.5, 12.5)), {12, 12, 12});
}

TEST(GamutClip, NonFiniteValuesGiveDefinedBytes)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        AColorHLS hls;
        Rgb want;
    } cases[] = {
        {AColorHLS(nan, 10, 10), {0, 0, 0}},     // not lighter than black
        {AColorHLS(inf, 10, 10), {255, 255, 255}},
        {AColorHLS(200, nan, 0), {0, 0, 0}},     // a channel that is not a number becomes 0
        {AColorHLS(200, 0, nan), {0, 0, 115}},   // blue has no share of chroma2 and keeps the mean
        {AColorHLS(200, inf, 0), {0, 0, 0}},     // shrunk by 1/inf: inf * 0 is not a number
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hls.lightness << " " << c.hls.chroma1 << " " << c.hls.chroma2);
        ExpectPixel(ABaseColor(c.hls), c.want);
    }
    // Through the YIQ way back a NaN chroma reaches the channels as NaN.
    ExpectPixel(ABaseColor(AColorYIQ(100, nan, 0)), {0, 0, 0});
}

TEST(ColorConversions, ForwardValues)
{
    ABaseColor p(30, 20, 10);
    p.spare = 9;
    AColorCMY cmy(p);
    EXPECT_EQ(cmy.cyan, 225);
    EXPECT_EQ(cmy.magenta, 235);
    EXPECT_EQ(cmy.yellow, 245);
    AColorHLS hls(ABaseColor(0, 0, 255));
    EXPECT_DOUBLE_EQ(hls.lightness, 255 / std::sqrt(3.0));
    EXPECT_DOUBLE_EQ(hls.chroma1, 510 / std::sqrt(6.0));
    EXPECT_EQ(hls.chroma2, 0);
    EXPECT_FALSE(std::signbit(AColorHLS(ABaseColor(0, 0, 255)).chroma2));
    EXPECT_NEAR(AColorGray(ABaseColor(255, 255, 255)).gray, 255, 1e-12);
    EXPECT_NEAR(AColorYIQ(ABaseColor(255, 255, 255)).i, 0, 1e-12);
}

// Every colour inside the cube comes back unchanged through each colour class, with spare 0.
TEST(ColorConversions, EveryPixelSurvivesTheRoundTrip)
{
    long failures = 0;
    for (int r = 0; r < 256; ++r)
        for (int g = 0; g < 256; ++g)
            for (int b = 0; b < 256; ++b) {
                ABaseColor p(r, g, b);
                p.spare = 0xA5;
                ABaseColor want(r, g, b);
                bool ok = ABaseColor(AColorRGB(p)) == want && ABaseColor(AColorCMY(p)) == want &&
                          ABaseColor(AColorYIQ(p)) == want && ABaseColor(AColorYCrCb(p)) == want &&
                          ABaseColor(AColorHLS(p)) == want;
                if (!ok && ++failures <= 5)
                    ADD_FAILURE() << "round trip changes " << r << "," << g << "," << b;
            }
    EXPECT_EQ(failures, 0);
    for (int v = 0; v < 256; ++v) {
        ABaseColor p(v, v, v);
        p.spare = 1;
        EXPECT_EQ(ABaseColor(AColorGray(p)), ABaseColor(v, v, v)) << v;
    }
}

TEST(ColorRanges, ComputedFromTheCubeCorners)
{
    InitColorRanges();
    EXPECT_NEAR(AColorYIQ::IMax, 151.98, 1e-12);
    EXPECT_NEAR(AColorYIQ::IMin, -151.98, 1e-12);
    EXPECT_NEAR(AColorYIQ::QMax, 126.7095, 1e-12);
    EXPECT_NEAR(AColorYIQ::QMin, -126.7095, 1e-12);
    EXPECT_EQ(AColorYCrCb::CrMax, 127.49771039026179);
    EXPECT_EQ(AColorYCrCb::CrMin, -127.49771039026179);
    EXPECT_EQ(AColorYCrCb::CbMax, 127.50373409386144);
    EXPECT_EQ(AColorYCrCb::CbMin, -127.50373409386145);
    // The centres are computed, so they carry the rounding of the sums.
    EXPECT_EQ(AColorYIQ::ICenter, (AColorYIQ::IMax + AColorYIQ::IMin) * 0.5);
    EXPECT_EQ(AColorYIQ::QCenter, (AColorYIQ::QMax + AColorYIQ::QMin) * 0.5);
    EXPECT_EQ(AColorYCrCb::CbCenter, (AColorYCrCb::CbMax + AColorYCrCb::CbMin) * 0.5);
    EXPECT_NE(AColorYCrCb::CbCenter, 0);
    for (double c : {AColorYIQ::ICenter, AColorYIQ::QCenter, AColorYCrCb::CrCenter, AColorYCrCb::CbCenter})
        EXPECT_LT(std::fabs(c), 1e-13);
}

} // namespace

namespace {

// The clip written step by step as its rules read, without shortcuts.
ABaseColor ReferenceClip(const AColorHLS& c)
{
    const double L = c.lightness, c1 = c.chroma1, c2 = c.chroma2;
    if (!(L > 0))
        return ABaseColor(0, 0, 0);
    if (!(L < 441.6729559300637))
        return ABaseColor(255, 255, 255);
    const double m = L * 0.5773502691896257, u = c1 * 0.408248290463863, v = c2 * 0.7071067811865476;
    double offsets[3] = {2 * u, v - u, -u - v}; // blue, red, green
    double k = 0;
    if (!(c1 == 0 && c2 == 0)) {
        const double p = c1 * 0.7071067811865476, w = c2 * 0.7071067811865476 * 1.7320508075688772;
        for (double d : {w - p, -w - p, 2 * p}) {
            const double q = d / (d >= 0 ? 441.6729559300637 - L : 0 - L);
            if (q > k)
                k = q;
        }
    }
    if (k > 1)
        for (double& o : offsets)
            o *= 1 / k;
    auto byte = [](double x) { return x < 0 ? 0 : x >= 255 ? 255 : static_cast<int>(std::floor(x + 0.5)); };
    return ABaseColor(byte(m + offsets[1]), byte(m + offsets[2]), byte(m + offsets[0]));
}

TEST(GamutClip, MatchesTheStepByStepRulesInAndOutOfTheCube)
{
    std::uint64_t seed = 0x9E3779B97F4A7C15u;
    auto next = [&seed](double lo, double hi) {
        seed = seed * 6364136223846793005u + 1442695040888963407u;
        return lo + (hi - lo) * static_cast<double>(seed >> 11) * (1.0 / 9007199254740992.0);
    };
    long mismatches = 0;
    for (int n = 0; n < 2000000; ++n) {
        // Mostly near the cube, some far outside; a quarter on whole numbers, where ties are likeliest.
        const double spread = n % 10 == 0 ? 2000 : 150;
        AColorRGB c(next(-spread, 255 + spread), next(-spread, 255 + spread), next(-spread, 255 + spread));
        if (n % 4 == 0)
            c = AColorRGB(std::floor(c.blue), std::floor(c.green), std::floor(c.red));
        const AColorHLS hls(c);
        if (!(ABaseColor(hls) == ReferenceClip(hls)) && ++mismatches <= 5)
            ADD_FAILURE() << c.blue << " " << c.green << " " << c.red;
    }
    EXPECT_EQ(mismatches, 0);
}

} // namespace
