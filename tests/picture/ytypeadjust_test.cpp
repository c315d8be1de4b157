// The YIQ and YCrCb adjustments remember results per colour; every pixel and every histogram count must
// still be exactly what the step-by-step formula gives.
#include "picture/Ycrcbcolor.h"
#include "picture/Yiqcolor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <vector>

namespace {

// The adjustment of one colour value, written out from the formula, with no memo.
template <class C>
ABaseColor Formula(const C& c, double gamma, const C& scale, const C& shift)
{
    using S = YTypeSpace<C>;
    const double y = gamma == 0 ? 255 : gamma == 1 ? c.y : 255 * std::pow(c.y * (1.0 / 255), gamma);
    C r;
    r.y = (y - 127.5) * scale.y + (shift.y + 127.5);
    S::First(r) = (S::First(c) - S::FirstCenter()) * S::First(scale) + (S::First(shift) + S::FirstCenter());
    S::Second(r) = (S::Second(c) - S::SecondCenter()) * S::Second(scale) + (S::Second(shift) + S::SecondCenter());
    return ABaseColor(r);
}

// The three histograms of a result picture, counted from its pixels.
template <class C>
std::vector<AHistogram> Counted(const std::vector<ABaseColor>& pixels, const std::size_t (&bins)[3])
{
    using S = YTypeSpace<C>;
    std::vector<AHistogram> h(3);
    for (int k = 0; k < 3; ++k)
        h[k].Resize(bins[k], 0u);
    const double sy = double(bins[0] - 1) * (1.0 / 255);
    const double s1 = double(bins[1] - 1) / (S::FirstMax() - S::FirstMin());
    const double s2 = double(bins[2] - 1) / (S::SecondMax() - S::SecondMin());
    // A value a hair past the end of its range counts in the last bin.
    const auto bin = [](double v, std::size_t n) { return std::min(static_cast<std::size_t>(std::floor(v)), n - 1); };
    for (const ABaseColor& p : pixels) {
        const C c(p);
        ++h[0][bin(c.y * sy + 0.5, bins[0])];
        ++h[1][bin((S::First(c) - S::FirstMin()) * s1 + 0.5, bins[1])];
        ++h[2][bin((S::Second(c) - S::SecondMin()) * s2 + 0.5, bins[2])];
    }
    return h;
}

// 2^bits distinct colours spread over the cube (all of them for 24), each once, then 2^20 pixels drawn
// again and again from 40000 of them in a scattered order, so that remembered results are used,
// replaced and used again.
PMemBitmap Colours(unsigned bits)
{
    const int width = 4096, height = int((1u << bits) / 4096) + 256;
    PMemBitmap b(new Graphics::TBitmap(width, height));
    auto* p = reinterpret_cast<std::uint32_t*>(b->Bits());
    for (std::uint32_t v = 0; v < (1u << bits); ++v)
        p[v] = v * 2654435761u & 0xFFFFFFu; // an odd factor keeps the colours distinct
    std::uint32_t state = 12345;
    for (std::uint32_t k = 1u << bits; k < std::uint32_t(width) * height; ++k) {
        state = state * 1664525u + 1013904223u;
        p[k] = p[(state >> 8) % 40000u];
    }
    return b;
}

std::vector<ABaseColor> PixelsOf(const PMemBitmap& b)
{
    const auto* p = static_cast<const ABaseColor*>(b->ScanLine(0));
    return std::vector<ABaseColor>(p, p + std::size_t(b->Width()) * b->Height());
}

template <class C>
long Differences(const std::vector<ABaseColor>& source, const std::vector<ABaseColor>& result, double gamma,
                 const C& scale, const C& shift)
{
    long wrong = 0;
    for (std::size_t k = 0; k < source.size(); ++k) {
        const ABaseColor want = Formula(C(source[k]), gamma, scale, shift);
        if (!(result[k] == want) && ++wrong <= 3)
            ADD_FAILURE() << std::hex << "colour " << source[k].Value() << " gave " << result[k].Value()
                          << ", not " << want.Value() << std::dec << " (gamma " << gamma << ")";
    }
    return wrong;
}

template <class C>
using Entry = void (*)(PMemBitmap, PMemBitmap, double, const C&, const C&);
template <class C>
using EntryEx = void (*)(PMemBitmap, PMemBitmap, double, const C&, const C&, AHistogram&, AHistogram&, AHistogram&);

// Both entries of one twin over the whole cube and its repeats: the pixels against the formula, the
// preview's histograms against the counts of those pixels (small histograms, whose bins the memo keeps,
// and large ones, whose bins are counted afresh).
template <class C>
void ExpectExact(const PMemBitmap& source, Entry<C> convert, EntryEx<C> convertEx, double gamma, const C& scale,
                 const C& shift)
{
    const std::vector<ABaseColor> input = PixelsOf(source);
    PMemBitmap out(new Graphics::TBitmap);
    convert(source, out, gamma, scale, shift);
    const std::vector<ABaseColor> result = PixelsOf(out);
    EXPECT_EQ(Differences(input, result, gamma, scale, shift), 0);

    const std::size_t sizes[2][3] = {{256, 1024, 7}, {1025, 64, 300}};
    for (const auto& bins : sizes) {
        if (&bins != sizes && input.size() > (1u << 24))
            break; // over the whole cube, only the bins the memo keeps
        AHistogram h[3];
        for (int k = 0; k < 3; ++k)
            h[k].Resize(bins[k], 5u);
        PMemBitmap outEx(new Graphics::TBitmap);
        convertEx(source, outEx, gamma, scale, shift, h[0], h[1], h[2]);
        EXPECT_TRUE(PixelsOf(outEx) == result) << "gamma " << gamma;
        const std::size_t grown[3] = {h[0].size(), h[1].size(), h[2].size()}; // 7 grows to 10
        const std::vector<AHistogram> want = Counted<C>(result, grown);
        for (int k = 0; k < 3; ++k)
            EXPECT_TRUE(std::equal(h[k].begin(), h[k].end(), want[std::size_t(k)].begin(), want[std::size_t(k)].end()))
                << "histogram " << k << ", gamma " << gamma;
    }
}

TEST(YTypeAdjustment, EveryColourMatchesTheFormula)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Dialog values, the gamma special cases, and presets no dialog gives.
    const struct {
        double gamma;
        double scale[3];
        double shift[3];
    } cases[] = {
        {1.2, {1.1, 1.2, 0.9}, {5, 3, -2}}, {0.37, {2, 0, 1.5}, {-383, 40, 0}},
        {0, {1, 1, 1}, {0, 0, 0}},          {1, {0.5, 2, 2}, {100, -60, 70}},
        {-0.7, {1, 1, 1}, {0, 0, 0}},       {nan, {1, 1, 1}, {0, 0, 0}},
        {inf, {1, 1, 1}, {0, 0, 0}},        {2.5, {inf, 1, 1}, {0, nan, 0}},
    };
    // The whole cube for the first case, a sample of it for the others.
    const PMemBitmap cube = Colours(24), sample = Colours(16);
    for (const auto& c : cases) {
        const PMemBitmap& source = &c == cases ? cube : sample;
        ExpectExact<AColorYIQ>(source, ConvertYIQ, ConvertYIQEx, c.gamma, AColorYIQ(c.scale[0], c.scale[1], c.scale[2]),
                               AColorYIQ(c.shift[0], c.shift[1], c.shift[2]));
        ExpectExact<AColorYCrCb>(source, ConvertYCrCb, ConvertYCrCbEx, c.gamma,
                                 AColorYCrCb(c.scale[0], c.scale[1], c.scale[2]),
                                 AColorYCrCb(c.shift[0], c.shift[1], c.shift[2]));
    }
}

// A caller's own values: colours that share two components and differ in the third, met twice, so that
// they meet in the memo's slots.
template <class C>
void ExpectOwnValuesExact()
{
    const C scale(1.1, 1.2, 0.9), shift(5, 3, -2);
    typename std::conditional_t<std::is_same_v<C, AColorYIQ>, ProcConvertYIQ, ProcConvertYCrCb> operation(1.2, scale,
                                                                                                       shift);
    long wrong = 0;
    for (int round = 0; round < 2; ++round)
        for (int component = 0; component < 3; ++component)
            for (int n = 0; n < 60000; ++n) {
                double v[3] = {120.25, -30.5, 40.75};
                v[component] = -20 + n * 0.0051;
                const C c(v[0], v[1], v[2]);
                if (!(operation.Convert(c) == Formula(c, 1.2, scale, shift)))
                    ++wrong;
            }
    EXPECT_EQ(wrong, 0);
}

// Components that compare equal but differ in their bits are different colours: with gamma -1, a
// luminance of +0 gives +infinity (white) and one of -0 gives -infinity (black).
TEST(YTypeAdjustment, RemembersByExactBits)
{
    ExpectOwnValuesExact<AColorYIQ>();
    ExpectOwnValuesExact<AColorYCrCb>();
    ProcConvertYIQ operation(-1, AColorYIQ(1, 1, 1), AColorYIQ(0, 0, 0));
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(operation.Convert(AColorYIQ(0.0, 0, 0)), ABaseColor(255, 255, 255));
        EXPECT_EQ(operation.Convert(AColorYIQ(-0.0, 0, 0)), ABaseColor(0, 0, 0));
    }
}

} // namespace
