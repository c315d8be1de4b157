/*
 * Tests the colour adjustments ConvertRGB, ConvertCMY, ConvertHLS, ConvertYIQ and ConvertYCrCb,
 * and their Ex variants that also fill histograms. The tests cover neutral parameters keeping
 * every colour, the tone curve, channel order, histogram binning, the row path at each lane level
 * matching the per-pixel Convert of the Proc classes, non-finite parameters, and bad_alloc when
 * the destination cannot be sized. Row and At build and read one-row bitmaps, treating each pixel
 * as an ABaseColor. AllColours and Varied build their pictures once, on first use, and every test
 * that calls them shares the same bitmap.
 */
#include "picture/Hlscolor.h"
#include "picture/Lanes.h"
#include "picture/Rgbcolor.h"
#include "picture/Ycrcbcolor.h"
#include "picture/Yiqcolor.h"
#include "support/lane_levels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <numeric>
#include <random>
#include <vector>

namespace {

const double kPi = 3.141592653589793;

PMemBitmap Row(const std::vector<ABaseColor>& pixels)
{
    // The bitmap is as wide as the vector and one pixel high, and each pixel is written through
    // the scan line as an ABaseColor.
    PMemBitmap b(new Graphics::TBitmap(static_cast<int>(pixels.size()), 1));
    for (std::size_t x = 0; x < pixels.size(); ++x)
        static_cast<ABaseColor*>(b->ScanLine(0))[x] = pixels[x];
    return b;
}

ABaseColor At(const PMemBitmap& b, int x, int y = 0)
{
    return static_cast<const ABaseColor*>(b->ScanLine(y))[x];
}

// Every colour of the cube once, spare bytes set, in a 4096 x 4096 picture.
const PMemBitmap& AllColours()
{
    // 4096 × 4096 = 2^24 pixels, so pixel index v in row-major order holds colour v. The picture
    // is built on the first call only.
    static PMemBitmap picture = [] {
        PMemBitmap b(new Graphics::TBitmap(4096, 4096));
        auto* p = reinterpret_cast<std::uint32_t*>(b->Bits());
        for (std::uint32_t v = 0; v < (1u << 24); ++v)
            p[v] = v | 0x5A000000u;
        return b;
    }();
    return picture;
}

// The adjusted picture holds every colour unchanged, spare 0.
void ExpectAllColoursKept(const std::function<void(PMemBitmap, PMemBitmap)>& adjust)
{
    PMemBitmap out(new Graphics::TBitmap);
    adjust(AllColours(), out);
    ASSERT_EQ(out->Width(), 4096);
    ASSERT_EQ(out->Height(), 4096);
    const auto* p = reinterpret_cast<const std::uint32_t*>(out->Bits());
    long changed = 0;
    // Compares the whole 32-bit word with v, so the spare byte must come out 0. Only the first
    // five differences are reported, to keep the output short over 16 million pixels.
    for (std::uint32_t v = 0; v < (1u << 24); ++v)
        if (p[v] != v && ++changed <= 5)
            ADD_FAILURE() << std::hex << "colour " << v << " became " << p[v];
    EXPECT_EQ(changed, 0);
}

unsigned Sum(const AHistogram& h)
{
    // Summing from 0u makes the total unsigned, matching the 2u-style expectations.
    return std::accumulate(h.begin(), h.end(), 0u);
}

// With gamma 1, contrast 1 and offset 0 in every channel, the tone curve is the identity.
const double kOne[3] = {1, 1, 1};
const double kZero[3] = {0, 0, 0};

TEST(NeutralAdjustments, KeepEveryColour)
{
    // ConvertHLS takes shiftL, scaleL, gammaL, scaleS and rotateH in that order, so 0, 1, 1, 1, 0
    // is neutral.
    ExpectAllColoursKept([](PMemBitmap s, PMemBitmap d) { ConvertRGB(s, d, kOne, kOne, kZero); });
    ExpectAllColoursKept([](PMemBitmap s, PMemBitmap d) { ConvertCMY(s, d, kOne, kOne, kZero); });
    ExpectAllColoursKept([](PMemBitmap s, PMemBitmap d) { ConvertHLS(s, d, 0, 1, 1, 1, 0); });
    ExpectAllColoursKept([](PMemBitmap s, PMemBitmap d) {
        ConvertYIQ(s, d, 1, AColorYIQ(1, 1, 1), AColorYIQ(0, 0, 0));
    });
    ExpectAllColoursKept([](PMemBitmap s, PMemBitmap d) {
        ConvertYCrCb(s, d, 1, AColorYCrCb(1, 1, 1), AColorYCrCb(0, 0, 0));
    });
}

TEST(ToneCurve, SpecialCasesAndShape)
{
    for (int i : {0, 1, 100, 255}) {
        // The expectations fit level = (pow(i / 255, gamma) − 0.5) × 255 × contrast + 127.5 +
        // offset, with gamma 0 making the power 1 for every i, including 0.
        EXPECT_EQ(ToneLevel(i, 0, 1, 0), 255) << i;             // gamma 0: flat, power not evaluated
        EXPECT_EQ(ToneLevel(i, 0, 0.5, 10), 63.75 + 137.5) << i; // 127.5 contrast + offset + 127.5
        EXPECT_EQ(ToneLevel(i, 1.7, 0, 20), 147.5) << i;         // contrast 0: offset + 127.5
    }
    EXPECT_EQ(ToneLevel(0, 2, 1, 0), 0);
    EXPECT_EQ(ToneLevel(255, 2, 1, 0), 255);
    // With gamma 2, 128 gives (128 / 255)^2 × 255 = 128^2 / 255.
    EXPECT_NEAR(ToneLevel(128, 2, 1, 0), 128.0 * 128 / 255, 1e-9); // about 64.25
}

TEST(RgbCmyAdjustment, ChannelOrderAndCmyReversal)
{
    // The cmy flag picks ConvertCMY. gamma, contrast and offset each hold one value per channel,
    // in the order the comments in the table give.
    struct Case {
        const char* name;
        bool cmy;
        double gamma[3], contrast[3], offset[3];
        ABaseColor in, want;
    } cases[] = {
        // RGB arrays run blue, green, red.
        {"rgb gamma 2 on red", false, {1, 1, 2}, {1, 1, 1}, {0, 0, 0}, ABaseColor(128, 0, 0), ABaseColor(64, 0, 0)},
        {"rgb offset on blue", false, {1, 1, 1}, {1, 1, 1}, {20, 0, 0}, ABaseColor(50, 60, 70), ABaseColor(50, 60, 90)},
        // CMY arrays run cyan, magenta, yellow; the curve acts on 255 - red.
        {"cmy gamma 2 on cyan", true, {2, 1, 1}, {1, 1, 1}, {0, 0, 0}, ABaseColor(128, 0, 0), ABaseColor(192, 0, 0)},
        {"cmy gamma 2 keeps ends", true, {2, 1, 1}, {1, 1, 1}, {0, 0, 0}, ABaseColor(255, 0, 0), ABaseColor(255, 0, 0)},
        {"cmy gamma 0 on cyan", true, {0, 1, 1}, {1, 1, 1}, {0, 0, 0}, ABaseColor(200, 0, 0), ABaseColor(0, 0, 0)},
        {"cmy offset lowers yellow's blue", true, {1, 1, 1}, {1, 1, 1}, {0, 0, 10}, ABaseColor(50, 60, 70), ABaseColor(50, 60, 60)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The input's spare byte is set to a nonzero value, and the failure message prints the
        // output's spare with its channels.
        ABaseColor in = c.in;
        in.spare = 3;
        PMemBitmap out(new Graphics::TBitmap);
        if (c.cmy)
            ConvertCMY(Row({in}), out, c.gamma, c.contrast, c.offset);
        else
            ConvertRGB(Row({in}), out, c.gamma, c.contrast, c.offset);
        EXPECT_EQ(At(out, 0), c.want) << int(At(out, 0).red) << " " << int(At(out, 0).green) << " "
                                      << int(At(out, 0).blue) << " spare " << int(At(out, 0).spare);
    }
}

TEST(RgbCmyAdjustment, HistogramBins)
{
    PMemBitmap picture = Row({ABaseColor(10, 20, 31), ABaseColor(10, 20, 31)});
    PMemBitmap out(new Graphics::TBitmap);
    // Every bin starts at 77, yet each sum comes out 2, so the Ex variants empty a histogram
    // before counting.
    AHistogram h[4];
    for (auto& x : h)
        x.Resize(256, 77u);
    ConvertRGBEx(picture, out, kOne, kOne, kZero, h[0], h[1], h[2], h[3]);
    // Order is mean, red, green, blue. Bins round to nearest, so 20.33 falls in bin 20.
    EXPECT_EQ(h[0][20], 2u); // (10 + 20 + 31) / 3 = 20.33
    EXPECT_EQ(h[1][10], 2u);
    EXPECT_EQ(h[2][20], 2u);
    EXPECT_EQ(h[3][31], 2u);
    for (auto& x : h)
        EXPECT_EQ(Sum(x), 2u);
    // For CMY the histograms hold the mean of the complements, then cyan, magenta and yellow. The
    // complements 245, 235 and 224 give bins 235, 245, 235 and 224.
    ConvertCMYEx(picture, out, kOne, kOne, kZero, h[0], h[1], h[2], h[3]);
    EXPECT_EQ(h[0][235], 2u); // 704 / 3 = 234.67
    EXPECT_EQ(h[1][245], 2u);
    EXPECT_EQ(h[2][235], 2u);
    EXPECT_EQ(h[3][224], 2u);
    for (auto& x : h)
        EXPECT_EQ(Sum(x), 2u);

    // An empty histogram grows to 10 bins with scale 9/255; one of 300 keeps its size and is emptied.
    AHistogram empty[3], big;
    // An empty histogram grows to 10 bins. Red 14 maps to 14 × 9 / 255 = 0.49, so bin 0; red 15
    // maps to 0.53, so bin 1; red 255 maps to bin 9. Green is 0 in all three pixels, so all of
    // them fall in green's bin 0.
    big.Resize(300, 5u);
    ConvertRGBEx(Row({ABaseColor(14, 0, 0), ABaseColor(15, 0, 0), ABaseColor(255, 0, 0)}), out, kOne, kOne, kZero,
                 big, empty[0], empty[1], empty[2]);
    ASSERT_EQ(empty[0].size(), 10u);
    EXPECT_EQ(empty[0][0], 1u);
    EXPECT_EQ(empty[0][1], 1u);
    EXPECT_EQ(empty[0][9], 1u);
    EXPECT_EQ(empty[1][0], 3u);
    ASSERT_EQ(big.size(), 300u);
    EXPECT_EQ(Sum(big), 3u);
}

TEST(HlsAdjustment, HueRotationSaturationAndLightness)
{
    PMemBitmap blue = Row({ABaseColor(0, 0, 255)});
    PMemBitmap out(new Graphics::TBitmap);
    // A hue rotation of 2π/3 takes pure blue to pure red, and −2π/3 takes it to pure green.
    ConvertHLS(blue, out, 0, 1, 1, 1, 2 * kPi / 3);
    EXPECT_EQ(At(out, 0), ABaseColor(255, 0, 0));
    ConvertHLS(blue, out, 0, 1, 1, 1, -2 * kPi / 3);
    EXPECT_EQ(At(out, 0), ABaseColor(0, 255, 0));

    PMemBitmap mixed = Row({ABaseColor(200, 30, 90), ABaseColor(0, 0, 0), ABaseColor(17, 180, 250)});
    ConvertHLS(mixed, out, 0, 1, 0, 1, 0); // gamma 0: mean 127.5 x 2 = 255, everything white
    for (int x = 0; x < 3; ++x)
        EXPECT_EQ(At(out, x), ABaseColor(255, 255, 255));
    // With saturation 0, each pixel becomes the grey of its mean: (200 + 30 + 90) / 3 = 106.67
    // rounds to 107, and black stays black.
    ConvertHLS(mixed, out, 0, 1, 1, 0, 0); // saturation 0: grey at the mean level
    EXPECT_EQ(At(out, 0), ABaseColor(107, 107, 107));
    EXPECT_EQ(At(out, 1), ABaseColor(0, 0, 0));
}

// The lightness power comes from a table for pixel lightness values; it equals the direct formula.
TEST(HlsAdjustment, GammaMatchesTheFormula)
{
    // Builds the expected pixel by hand. The tone curve acts on the mean, lightness / √3 / 255.
    // The two chroma components are rotated by rotateH and scaled by scaleS, then rebuilt into
    // blue, red and green and clipped through AColorRGB, whose arguments run blue, green, red.
    const double shiftL = 12, scaleL = 0.8, gammaL = 2.2, scaleS = 1.3, rotateH = 0.7;
    ProcConvertHLS op(shiftL, scaleL, gammaL, scaleS, rotateH);
    const double a = 0.408248290463863, b = 0.7071067811865476, k = scaleS;
    const double co = std::cos(rotateH), si = std::sin(rotateH);
    // The strides 15, 17 and 5 sample the cube, including both ends of every channel. ASSERT_EQ
    // demands the same bytes, not just close values.
    for (int r = 0; r < 256; r += 15)
        for (int g = 0; g < 256; g += 17)
            for (int bl = 0; bl < 256; bl += 5) {
                const AColorHLS hls(ABaseColor(r, g, bl));
                const double u = hls.lightness * 0.5773502691896257 * (1.0 / 255);
                const double m = (std::pow(u, gammaL) - 0.5) * (255 * scaleL) + (127.5 + shiftL);
                const double c1 = hls.chroma1, c2 = hls.chroma2;
                const double blue = m + c1 * (2 * a * k * co) + c2 * (-2 * a * k * si);
                const double red = m + c1 * (k * (b * si - a * co)) + c2 * (k * (a * si + b * co));
                const double green = m + c1 * (-k * (a * co + b * si)) + c2 * (-k * (b * co - a * si));
                ASSERT_EQ(op.Convert(hls), ABaseColor(AColorRGB(blue, green, red))) << r << "," << g << "," << bl;
            }
}

TEST(HlsAdjustment, Histograms)
{
    // Red, yellow, black, white, a grey.
    PMemBitmap picture = Row({ABaseColor(255, 0, 0), ABaseColor(255, 255, 0), ABaseColor(0, 0, 0),
                              ABaseColor(255, 255, 255), ABaseColor(90, 90, 90)});
    PMemBitmap out(new Graphics::TBitmap);
    // hl starts empty, so it grows to 10 bins. hs and hh are pre-filled with 9 and must come back
    // emptied to their counts.
    AHistogram hl, hs, hh;
    hs.Resize(64, 9u);
    hh.Resize(128, 9u);
    ConvertHLSEx(picture, out, 0, 1, 1, 1, 0, hl, hs, hh);
    ASSERT_EQ(hl.size(), 10u);
    ASSERT_EQ(hs.size(), 64u);
    EXPECT_EQ(hl[0], 1u); // black
    EXPECT_EQ(hl[9], 1u); // white
    EXPECT_EQ(hs[63], 2u); // red and yellow lie on the cube's faces
    EXPECT_EQ(hs[0], 3u);  // black, white and grey
    // The hue bin is round((hue + π) × (n − 1) / 2π). For red, (2π/3 + π) × 127 / 2π = 105.83, so
    // bin 106; yellow at π gives exactly bin 127.
    EXPECT_EQ(hh[106], 1u); // red at 2 pi / 3
    EXPECT_EQ(hh[127], 1u); // yellow at pi
    EXPECT_EQ(Sum(hl), 5u);
    EXPECT_EQ(Sum(hs), 5u);
    EXPECT_EQ(Sum(hh), 2u); // greys have no hue
}

TEST(YTypeAdjustment, ParametersAndHistograms)
{
    PMemBitmap out(new Graphics::TBitmap);
    // Gamma 0 puts the luminance at 255 at neutral scale and shift: a grey turns white.
    ConvertYIQ(Row({ABaseColor(90, 90, 90)}), out, 0, AColorYIQ(1, 1, 1), AColorYIQ(0, 0, 0));
    EXPECT_EQ(At(out, 0), ABaseColor(255, 255, 255));
    // Chroma scales 0 put both chroma components at their centres: grey at the luminance.
    ConvertYCrCb(Row({ABaseColor(200, 30, 90)}), out, 1, AColorYCrCb(1, 0, 0), AColorYCrCb(0, 0, 0));
    const ABaseColor grey = At(out, 0);
    EXPECT_EQ(grey.red, grey.green);
    EXPECT_EQ(grey.green, grey.blue);
    EXPECT_EQ(grey.red, 88); // 0.2989 x 200 + 0.5866 x 30 + 0.1145 x 90 = 87.68

    // Chroma bins are measured from the minimum of each range.
    PMemBitmap corners = Row({ABaseColor(255, 0, 0), ABaseColor(0, 255, 255), ABaseColor(255, 0, 255),
                              ABaseColor(0, 255, 0), ABaseColor(0, 0, 255), ABaseColor(255, 255, 0),
                              ABaseColor(0, 0, 0), ABaseColor(255, 255, 255)});
    AHistogram hy, h1, h2;
    h2.Resize(50, 1u);
    // h2 is sized 50, so the Q maximum lands in bin 49 while hy and h1 grow to 10 bins. A colour
    // at the top of a chroma range fills the last bin, and one at the bottom fills bin 0.
    ConvertYIQEx(corners, out, 1, AColorYIQ(1, 1, 1), AColorYIQ(0, 0, 0), hy, h1, h2);
    ASSERT_EQ(hy.size(), 10u);
    EXPECT_EQ(hy[0], 1u); // black
    EXPECT_EQ(hy[9], 1u); // white
    EXPECT_EQ(h1[9], 1u); // red
    EXPECT_EQ(h1[0], 1u); // cyan
    EXPECT_EQ(h2[49], 1u); // magenta
    EXPECT_EQ(h2[0], 1u);  // green
    for (const AHistogram* h : {&hy, &h1, &h2})
        EXPECT_EQ(Sum(*h), 8u);
    ConvertYCrCbEx(corners, out, 1, AColorYCrCb(1, 1, 1), AColorYCrCb(0, 0, 0), hy, h1, h2);
    EXPECT_EQ(h1[9], 1u); // red
    EXPECT_EQ(h1[0], 1u); // cyan
    EXPECT_EQ(h2[49], 1u); // blue
    EXPECT_EQ(h2[0], 1u);  // yellow
    for (const AHistogram* h : {&hy, &h1, &h2})
        EXPECT_EQ(Sum(*h), 8u);
}

// A picture of random colours with greys, black, white and the cube's corners, 1021 wide so that rows
// end in a partial group of lanes.
const PMemBitmap& Varied()
{
    // The seed is fixed, so the picture is the same on every run. Every 7th pixel is a grey, every
    // 11th is black or white, and every 13th has its green at 0 or 255 chosen by the top bit of
    // the random value.
    static PMemBitmap picture = [] {
        PMemBitmap b(new Graphics::TBitmap(1021, 24));
        std::mt19937 random(5);
        auto* p = reinterpret_cast<std::uint32_t*>(b->Bits());
        for (int i = 0; i < 1021 * 24; ++i) {
            const std::uint32_t v = random();
            p[i] = i % 7 == 0 ? (v & 255) * 0x010101u : i % 11 == 0 ? (v & 1 ? 0xFFFFFFu : 0u)
                 : i % 13 == 0 ? (v & 0xFF00FFu) | 0xFF00u * (v >> 31) : v & 0xFFFFFFu;
            // Shifting bits 24 and 25 up by 4 sets bits 28 and 29, inside the spare byte.
            p[i] |= (v & 0x3000000u) << 4; // some spare bytes set
        }
        return b;
    }();
    return picture;
}

// The row path of an adjustment (SIMD lanes, at each level) against its per-pixel formula, Convert; for
// the variants with histograms, the histograms too.
using AdjustmentRows = fixture::ALaneLevelTest;

TEST_P(AdjustmentRows, GiveWhatTheFormulaGivesPixelByPixel)
{
    struct Tone {
        double gamma[3], contrast[3], offset[3];
    } tones[] = {
        {{1.2, 0.9, 1.1}, {1.1, 0.95, 1.05}, {5, -3, 8}},
        {{0.4, 2.5, 1}, {2.5, 3, 0.2}, {-60, 90, 0}}, // far past the cube: the clip shrinks
        {{0, 1, -1}, {1, 0, 1}, {0, 0, 300}},
        {{1, 1, 1}, {1, 1, 1}, {0.5, 0.5, -0.5}}, // levels on halves, where the clip's last bits decide
    };
    struct Hls {
        double shiftL, scaleL, gammaL, scaleS, rotateH;
    } hlss[] = {{10, 1.1, 1.3, 1.2, 0.5}, {-40, 0.7, 1, 3.5, -2.4}, {0, 1, 0, 0.5, 1}, {5, 1.5, 0.45, 6, 3.1}};
    const PMemBitmap& source = Varied();
    const int n = source->Width() * source->Height();
    const auto* in = reinterpret_cast<const ABaseColor*>(source->Bits());
    // Runs the row path into a fresh bitmap and compares each output pixel's Value with the
    // formula's. ASSERT_EQ stops the lambda at the first mismatch.
    auto expectRows = [&](const std::function<void(PMemBitmap)>& entry, const std::function<ABaseColor(const ABaseColor&)>& formula) {
        PMemBitmap out(new Graphics::TBitmap);
        entry(out);
        const auto* got = reinterpret_cast<const ABaseColor*>(out->Bits());
        for (int i = 0; i < n; ++i)
            ASSERT_EQ(got[i].Value(), formula(in[i]).Value()) << "pixel " << i << " from " << std::hex << in[i].Value();
    };
    auto histograms = [](AHistogram* h, int count) {
        // The first histogram is left empty so it grows to its default size. The others get 71, 78
        // and 85 bins, so each bin count goes through a different scale.
        for (int k = 0; k < count; ++k)
            h[k].Resize(k == 0 ? 0 : 64 + 7 * k, 0u);
    };
    for (const Tone& t : tones) {
        ProcConvertRGB rgb(t.gamma, t.contrast, t.offset);
        expectRows([&](PMemBitmap d) { ConvertRGB(source, d, t.gamma, t.contrast, t.offset); },
                   [&](const ABaseColor& p) { return rgb.Convert(p); });
        ProcConvertCMY cmy(t.gamma, t.contrast, t.offset);
        expectRows([&](PMemBitmap d) { ConvertCMY(source, d, t.gamma, t.contrast, t.offset); },
                   [&](const ABaseColor& p) { return cmy.Convert(p); });
        // For each tone the RGB variant is checked first, then the CMY variant. The Proc Ex object
        // fills want through its per-pixel Convert calls, which expectRows makes, so the
        // comparison after it sees both sets complete.
        for (bool complement : {false, true}) {
            AHistogram got[4], want[4];
            histograms(got, 4);
            histograms(want, 4);
            if (complement) {
                ProcConvertCMYEx each(t.gamma, t.contrast, t.offset, want[0], want[1], want[2], want[3]);
                expectRows([&](PMemBitmap d) { ConvertCMYEx(source, d, t.gamma, t.contrast, t.offset, got[0], got[1], got[2], got[3]); },
                           [&](const ABaseColor& p) { return each.Convert(p); });
            } else {
                ProcConvertRGBEx each(t.gamma, t.contrast, t.offset, want[0], want[1], want[2], want[3]);
                expectRows([&](PMemBitmap d) { ConvertRGBEx(source, d, t.gamma, t.contrast, t.offset, got[0], got[1], got[2], got[3]); },
                           [&](const ABaseColor& p) { return each.Convert(p); });
            }
            for (int k = 0; k < 4; ++k)
                EXPECT_TRUE(std::equal(got[k].begin(), got[k].end(), want[k].begin(), want[k].end())) << complement << k;
        }
    }
    for (const Hls& c : hlss) {
        ProcConvertHLS hls(c.shiftL, c.scaleL, c.gammaL, c.scaleS, c.rotateH);
        expectRows([&](PMemBitmap d) { ConvertHLS(source, d, c.shiftL, c.scaleL, c.gammaL, c.scaleS, c.rotateH); },
                   [&](const ABaseColor& p) { return hls.Convert(AColorHLS(p)); });
        AHistogram got[3], want[3];
        histograms(got, 3);
        histograms(want, 3);
        ProcConvertHLSEx each(c.shiftL, c.scaleL, c.gammaL, c.scaleS, c.rotateH, want[0], want[1], want[2]);
        expectRows([&](PMemBitmap d) { ConvertHLSEx(source, d, c.shiftL, c.scaleL, c.gammaL, c.scaleS, c.rotateH, got[0], got[1], got[2]); },
                   [&](const ABaseColor& p) { return each.Convert(AColorHLS(p)); });
        for (int k = 0; k < 3; ++k)
            EXPECT_TRUE(std::equal(got[k].begin(), got[k].end(), want[k].begin(), want[k].end())) << k;
    }
}

INSTANTIATE_LANE_LEVELS(AdjustmentRows);

// Parameters no dialog gives (a hand-edited preset) must still give defined pixels: infinite levels go
// through the lightness rules, and a channel that is not a number becomes 0.
TEST(Adjustments, NonFiniteParametersGiveDefinedPixels)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    PMemBitmap picture = Row({ABaseColor(0, 0, 0), ABaseColor(0, 100, 200)});
    PMemBitmap out(new Graphics::TBitmap);
    const double negative[3] = {-1, -1, -1};
    // Black's 0 raised to −1 is infinite, which the lightness rule turns to white.
    ConvertRGB(picture, out, negative, kOne, kZero); // 0 to the power -1 is infinite
    EXPECT_EQ(At(out, 0), ABaseColor(255, 255, 255));
    const double flat[3] = {0, 0, 0};
    ConvertRGB(picture, out, negative, flat, kZero); // infinity x 0 is not a number
    EXPECT_EQ(At(out, 0), ABaseColor(0, 0, 0));
    ConvertHLS(picture, out, 0, 1, -1, 1, 0);
    EXPECT_EQ(At(out, 0), ABaseColor(255, 255, 255));
    // A NaN saturation scale turns the coloured pixel's channels to NaN, which become 0.
    ConvertHLS(picture, out, 0, 1, 1, nan, 0);
    EXPECT_EQ(At(out, 1), ABaseColor(0, 0, 0));
    AHistogram hy, h1, h2;
    ConvertYCrCbEx(picture, out, -1, AColorYCrCb(1, 1, 1), AColorYCrCb(0, nan, 0), hy, h1, h2);
    EXPECT_EQ(At(out, 0), ABaseColor(0, 0, 0));
    EXPECT_EQ(At(out, 1), ABaseColor(0, 0, 0));
    // h1 still holds one count per pixel, even though the chroma shift is NaN.
    EXPECT_EQ(Sum(h1), 2u);
}

} // namespace

namespace {

// The saturation and hue bins over every colour of the cube, against the rules applied step by step
// (three quotients, one atan2 per pixel).
TEST(HlsAdjustment, SaturationAndHueBinsFollowTheRulesForEveryColour)
{
    // Bin counts of 1000 and 997 keep the scales away from round numbers.
    const std::size_t ns = 1000, nh = 997;
    AHistogram hl, hs, hh;
    hs.Resize(ns, 0u);
    hh.Resize(nh, 0u);
    PMemBitmap out(new Graphics::TBitmap);
    ConvertHLSEx(AllColours(), out, 0, 1, 1, 1, 0, hl, hs, hh);
    std::vector<unsigned> ws(ns), wh(nh);
    const double scaleS = double(ns - 1), scaleH = double(nh - 1) * 0.5 * (1.0 / kPi);
    for (std::uint32_t v = 0; v < (1u << 24); ++v) {
        const AColorHLS c(ABaseColor(v >> 16, (v >> 8) & 255, v & 255));
        double sat = 0;
        const bool grey = c.chroma1 == 0 && c.chroma2 == 0;
        // Black, white and greys get saturation 0. Otherwise the saturation is the largest of
        // three quotients: a distance along a chroma direction divided by the room to white or to
        // black on that side.
        if (!(c.lightness <= 0 || c.lightness >= 441.6729559300637 || grey)) {
            const double x = c.chroma1 * 0.7071067811865476, y = c.chroma2 * 0.7071067811865476 * 1.7320508075688772;
            for (double d : {y - x, -y - x, x + x}) {
                const double r = d / ((d >= 0 ? 441.6729559300637 : 0) - c.lightness);
                if (r > sat)
                    sat = r;
            }
        }
        // The saturation bin is round(sat × 999). Greys are left out of the hue histogram.
        ++ws[static_cast<std::size_t>(std::floor(sat * scaleS + 0.5))];
        if (!grey)
            ++wh[static_cast<std::size_t>(std::floor((std::atan2(c.chroma2, c.chroma1) + kPi) * scaleH + 0.5))];
    }
    EXPECT_TRUE(std::equal(ws.begin(), ws.end(), hs.begin()));
    EXPECT_TRUE(std::equal(wh.begin(), wh.end(), hh.begin()));
}

} // namespace

namespace {

TEST(Adjustments, EveryEntryRaisesWhenItsRunRunsOutOfMemory)
{
    AHistogram h[4];
    const std::function<void(PMemBitmap, PMemBitmap)> entries[] = {
        [](PMemBitmap s, PMemBitmap d) { ConvertRGB(s, d, kOne, kOne, kZero); },
        [](PMemBitmap s, PMemBitmap d) { ConvertCMY(s, d, kOne, kOne, kZero); },
        [&](PMemBitmap s, PMemBitmap d) { ConvertRGBEx(s, d, kOne, kOne, kZero, h[0], h[1], h[2], h[3]); },
        [&](PMemBitmap s, PMemBitmap d) { ConvertCMYEx(s, d, kOne, kOne, kZero, h[0], h[1], h[2], h[3]); },
        [](PMemBitmap s, PMemBitmap d) { ConvertHLS(s, d, 0, 1, 1, 1, 0); },
        [&](PMemBitmap s, PMemBitmap d) { ConvertHLSEx(s, d, 0, 1, 1, 1, 0, h[0], h[1], h[2]); },
        [](PMemBitmap s, PMemBitmap d) { ConvertYIQ(s, d, 1, AColorYIQ(1, 1, 1), AColorYIQ(0, 0, 0)); },
        [&](PMemBitmap s, PMemBitmap d) { ConvertYIQEx(s, d, 1, AColorYIQ(1, 1, 1), AColorYIQ(0, 0, 0), h[0], h[1], h[2]); },
        [](PMemBitmap s, PMemBitmap d) { ConvertYCrCb(s, d, 1, AColorYCrCb(1, 1, 1), AColorYCrCb(0, 0, 0)); },
        [&](PMemBitmap s, PMemBitmap d) { ConvertYCrCbEx(s, d, 1, AColorYCrCb(1, 1, 1), AColorYCrCb(0, 0, 0), h[0], h[1], h[2]); },
    };
    // Sixteen pixels are more than the limit of 8 set next, and the source is built before the
    // limit is lowered.
    PMemBitmap source = Row(std::vector<ABaseColor>(16, ABaseColor(1, 2, 3)));
    // The old limit is saved and restored after the loop, so later tests can size bitmaps again.
    const std::uint64_t limit = Graphics::PixelLimit();
    Graphics::SetPixelLimit(8); // the destination cannot be sized
    int n = 0;
    for (const auto& entry : entries)
        EXPECT_THROW(entry(source, PMemBitmap(new Graphics::TBitmap)), std::bad_alloc) << "entry " << n++;
    Graphics::SetPixelLimit(limit);
}

} // namespace
