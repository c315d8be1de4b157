#include "filters/Resizegraphics.h"

#include "lib/Interhermite.h"
#include "platform/win32/exceptions.h"
#include "picture/Acolor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <vector>

using Graphics::TBitmap;

namespace {

ABaseColor& At(TBitmap& b, int x, int y)
{
    return static_cast<ABaseColor*>(b.ScanLine(y))[x];
}

std::vector<std::uint32_t> Pixels(TBitmap& b)
{
    std::vector<std::uint32_t> v;
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x)
            v.push_back(At(b, x, y).Value());
    return v;
}

void Fill(TBitmap& b, int w, int h, unsigned seed = 1)
{
    b.SetSize(w, h);
    std::uint32_t s = seed * 2654435761u;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            s = s * 1664525u + 1013904223u;
            At(b, x, y) = ABaseColor(s >> 24, s >> 16, s >> 8);
            At(b, x, y).spare = static_cast<std::uint8_t>(s);
        }
}

// A line of pixels, one row high.
TBitmap& Line(TBitmap& b, const std::vector<ABaseColor>& pixels)
{
    b.SetSize(static_cast<int>(pixels.size()), 1);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        At(b, static_cast<int>(i), 0) = pixels[i];
    return b;
}

// The resampling of one line written out plainly, step by step as the algorithm reads: curves built
// for the line and searched at every target, an extended line per channel, the store's own clip.
std::vector<ABaseColor> ReferenceLine(const std::vector<ABaseColor>& in, unsigned m)
{
    const unsigned n = static_cast<unsigned>(in.size());
    std::vector<ABaseColor> out(m);
    if (n == m)
        return in;
    if (n < m) {
        const double r = static_cast<double>(n - 1) / static_cast<double>(m - 1);
        std::vector<double> x(n), y(n), cr(n), cb(n);
        for (unsigned i = 0; i < n; ++i) {
            const AColorYCrCb c(in[i]);
            x[i] = i, y[i] = c.y, cr[i] = c.cr, cb[i] = c.cb;
        }
        const _TK::InterHermite<double> Y(n, x.data(), y.data()), Cr(n, x.data(), cr.data()), Cb(n, x.data(), cb.data());
        for (unsigned j = 0; j < m; ++j)
            out[j] = ABaseColor(AColorYCrCb(Y.Evaluate(j * r), Cr.Evaluate(j * r), Cb.Evaluate(j * r)));
        return out;
    }
    const double r = m > 1 ? static_cast<double>(n - 1) / static_cast<double>(m - 1) : 0;
    const double h = std::max(r, 1.0) / 2;
    const unsigned M = static_cast<unsigned>(h);
    std::vector<double> B(n + 2 * M), G(n + 2 * M), R(n + 2 * M);
    auto sample = [&](long long e) {
        long long s = static_cast<long long>(e) - M;
        s = s < 0 ? -s : s > n - 1 ? 2 * (n - 1) - s : s;
        return in[static_cast<std::size_t>(s)];
    };
    for (unsigned e = 0; e < n + 2 * M; ++e)
        B[e] = sample(e).blue, G[e] = sample(e).green, R[e] = sample(e).red;
    for (unsigned j = 0; j < m; ++j) {
        const double p = M + (m > 1 ? j * r : (n - 1) / 2.0);
        double ws = 0, bs = 0, gs = 0, rs = 0;
        auto take = [&](long long i) {
            const double w = ReductionWeight((p - i) / h);
            ws += w, bs += w * B[i], gs += w * G[i], rs += w * R[i];
        };
        for (long long i = static_cast<long long>(p); p - i <= h; --i)
            take(i);
        for (long long i = static_cast<long long>(p) + 1; i - p <= h; ++i)
            take(i);
        out[j] = ABaseColor(AColorRGB(bs / ws, gs / ws, rs / ws));
    }
    return out;
}

std::vector<std::uint32_t> ReferenceResize(TBitmap& src, unsigned w, unsigned h)
{
    const unsigned W = src.Width(), H = src.Height();
    std::vector<std::vector<ABaseColor>> rows(H);
    for (unsigned y = 0; y < H; ++y) {
        std::vector<ABaseColor> line(W);
        for (unsigned x = 0; x < W; ++x)
            line[x] = At(src, x, y);
        rows[y] = ReferenceLine(line, w);
    }
    std::vector<std::uint32_t> result(static_cast<std::size_t>(w) * h);
    for (unsigned x = 0; x < w; ++x) {
        std::vector<ABaseColor> column(H);
        for (unsigned y = 0; y < H; ++y)
            column[y] = rows[y][x];
        const auto out = ReferenceLine(column, h);
        for (unsigned y = 0; y < h; ++y)
            result[static_cast<std::size_t>(y) * w + x] = out[y].Value();
    }
    return result;
}

} // namespace

TEST(Resize, MatchesThePlainAlgorithmAtManySizes)
{
    TBitmap src, dst;
    Fill(src, 13, 11, 9);
    // Saturated pixels too, whose curves overshoot the cube and need the clip's shrinking.
    for (int x = 0; x < 13; x += 3)
        At(src, x, 4) = ABaseColor(255, 0, x % 2 ? 255 : 0), At(src, x, 5) = ABaseColor(0, 255, 0);
    const int sizes[][2] = {{29, 3}, {5, 23}, {1, 7}, {7, 1}, {40, 40}, {6, 5}, {13, 4}, {2, 11}, {26, 22}, {3, 3}};
    for (const auto& s : sizes) {
        ResizeBitmap(src, dst, s[0], s[1]);
        EXPECT_EQ(Pixels(dst), ReferenceResize(src, s[0], s[1])) << s[0] << "x" << s[1];
    }
    // Windows wider than the unrolled tap counts, four targets at a time where the processor has AVX.
    Fill(src, 97, 61, 3);
    ResizeBitmap(src, dst, 9, 7);
    EXPECT_EQ(Pixels(dst), ReferenceResize(src, 9, 7));
    // Lines of two and three samples grow through the completed curves.
    Fill(src, 3, 2, 4);
    ResizeBitmap(src, dst, 10, 7);
    EXPECT_EQ(Pixels(dst), ReferenceResize(src, 10, 7));
}

TEST(Resize, OwnSizeIsAnExactCopySpareIncluded)
{
    TBitmap src, dst;
    Fill(src, 13, 7);
    ResizeBitmap(src, dst, 13, 7);
    EXPECT_EQ(Pixels(dst), Pixels(src));
}

TEST(Resize, OneColourStaysAtEverySize)
{
    TBitmap src, dst;
    src.SetSize(9, 7);
    for (const ABaseColor colour : {ABaseColor(200, 100, 50), ABaseColor(0, 0, 0), ABaseColor(255, 255, 255),
                                    ABaseColor(3, 250, 128)}) {
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 9; ++x)
                At(src, x, y) = colour;
        const int sizes[][2] = {{20, 15}, {4, 3}, {20, 3}, {4, 15}, {1, 1}, {9, 2}, {10, 7}};
        for (const auto& s : sizes) {
            ResizeBitmap(src, dst, s[0], s[1]);
            for (std::uint32_t v : Pixels(dst))
                ASSERT_EQ(v, colour.Value()) << s[0] << "x" << s[1];
        }
    }
}

TEST(Resize, RowsFirstWithBytesBetweenThePasses)
{
    TBitmap src, both, rows, columns;
    Fill(src, 11, 9);
    for (const auto& s : {std::pair{17, 5}, std::pair{6, 20}, std::pair{25, 23}, std::pair{4, 3}}) {
        ResizeBitmap(src, both, s.first, s.second);
        ResizeBitmap(src, rows, s.first, 9);
        ResizeBitmap(rows, columns, s.first, s.second);
        EXPECT_EQ(Pixels(both), Pixels(columns)) << s.first << "x" << s.second;
    }
    // A change of width alone resamples every row on its own.
    TBitmap wide, row, rowWide;
    ResizeBitmap(src, wide, 23, 9);
    for (int y = 0; y < 9; ++y) {
        row.SetSize(11, 1);
        for (int x = 0; x < 11; ++x)
            At(row, x, 0) = At(src, x, y);
        ResizeBitmap(row, rowWide, 23, 1);
        for (int x = 0; x < 23; ++x)
            ASSERT_EQ(At(wide, x, y).Value(), At(rowWide, x, 0).Value()) << x << "," << y;
    }
}

TEST(Resize, GrowingTwoPixelsFollowsTheStraightCurve)
{
    // Through two points the curves are straight lines in Y, Cr and Cb, and so in red, green and blue.
    TBitmap src, dst;
    Line(src, {ABaseColor(0, 40, 200), ABaseColor(200, 120, 0)});
    ResizeBitmap(src, dst, 5, 1);
    const ABaseColor expected[] = {ABaseColor(0, 40, 200), ABaseColor(50, 60, 150), ABaseColor(100, 80, 100),
                                   ABaseColor(150, 100, 50), ABaseColor(200, 120, 0)};
    for (int x = 0; x < 5; ++x)
        EXPECT_EQ(At(dst, x, 0).Value(), expected[x].Value()) << x;
}

TEST(Resize, GrowingKeepsCornersAndEdgesWithoutOvershoot)
{
    TBitmap src, dst;
    Fill(src, 5, 4, 3);
    ResizeBitmap(src, dst, 13, 9);
    auto rgb = [](ABaseColor c) { return c.Value() & 0xFFFFFFu; };
    EXPECT_EQ(At(dst, 0, 0).Value(), rgb(At(src, 0, 0)));
    EXPECT_EQ(At(dst, 12, 0).Value(), rgb(At(src, 4, 0)));
    EXPECT_EQ(At(dst, 0, 8).Value(), rgb(At(src, 0, 3)));
    EXPECT_EQ(At(dst, 12, 8).Value(), rgb(At(src, 4, 3)));

    // A grey step grows as a smooth step: flat on both sides, rising in between without overshoot.
    std::vector<ABaseColor> step;
    for (int i = 0; i < 8; ++i)
        step.push_back(i < 4 ? ABaseColor(20, 20, 20) : ABaseColor(220, 220, 220));
    Line(src, step);
    ResizeBitmap(src, dst, 29, 1); // r = 0.25
    int previous = 0;
    for (int x = 0; x < 29; ++x) {
        const ABaseColor c = At(dst, x, 0);
        EXPECT_EQ(c.red, c.green);
        EXPECT_EQ(c.red, c.blue);
        EXPECT_EQ(c.red, x <= 12 ? 20 : x >= 16 ? 220 : c.red) << x;
        EXPECT_GE(c.red, previous);
        previous = c.red;
    }
    EXPECT_EQ(At(dst, 14, 0).red, 120);

    // One pixel wide: every pixel of a row takes the row's colour.
    Fill(src, 1, 3, 5);
    ResizeBitmap(src, dst, 6, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 6; ++x)
            ASSERT_EQ(At(dst, x, y).Value(), rgb(At(src, 0, y)));
}

TEST(Resize, ShrinkingWindowsTakeTheMirroredSamplesWithTheirWeights)
{
    const int s[] = {0, 50, 10, 201, 30, 90, 255, 7, 101, 60}; // no result on a tie of .5
    // Blue carries s, green its complement, red a constant, so that a mixed-up channel shows.
    auto pixel = [](double v) { return ABaseColor(128, static_cast<std::uint8_t>(255 - v), static_cast<std::uint8_t>(v)); };
    auto expect = [&](TBitmap& dst, int j, double value) {
        const ABaseColor c = At(dst, j, 0);
        EXPECT_EQ(c.blue, std::floor(value + 0.5)) << j;
        EXPECT_EQ(c.green, std::floor(255 - value + 0.5)) << j;
        EXPECT_EQ(c.red, 128) << j;
        EXPECT_EQ(c.spare, 0) << j;
    };
    TBitmap src, dst;
    std::vector<ABaseColor> line;
    for (int v : s)
        line.push_back(pixel(v));

    // 10 to 4: r = 3, h = 1.5; the windows take (1, 0, 1), (2, 3, 4), (5, 6, 7), (8, 9, 8), edge weights 53/81.
    Line(src, line);
    ResizeBitmap(src, dst, 4, 1);
    const double w = 53.0 / 81;
    const int windows[4][3] = {{1, 0, 1}, {2, 3, 4}, {5, 6, 7}, {8, 9, 8}};
    for (int j = 0; j < 4; ++j)
        expect(dst, j, (w * s[windows[j][0]] + s[windows[j][1]] + w * s[windows[j][2]]) / (1 + 2 * w));

    // 9 to 5: r = 2, h = 1; edges fall on samples, taken with weight 0.5.
    line.pop_back();
    Line(src, line);
    ResizeBitmap(src, dst, 5, 1);
    auto at = [&](int i) { return s[i < 0 ? -i : i > 8 ? 16 - i : i]; };
    for (int j = 0; j < 5; ++j)
        expect(dst, j, (at(2 * j - 1) / 2.0 + at(2 * j) + at(2 * j + 1) / 2.0) / 2);

    // To a single sample: the middle one, or the mean of the two middle ones.
    Line(src, {line.begin(), line.begin() + 5});
    ResizeBitmap(src, dst, 1, 1);
    expect(dst, 0, s[2]);
    Line(src, {line.begin(), line.begin() + 4});
    ResizeBitmap(src, dst, 1, 1);
    expect(dst, 0, (s[1] + s[2]) / 2.0);
    EXPECT_DOUBLE_EQ(ReductionWeight(0), 1);
    EXPECT_DOUBLE_EQ(ReductionWeight(-1), 0.5);
}

TEST(Resize, ShrinkingWindowsNeverLoseTheirNearestSample)
{
    // 65 -> 50: the last centre, 64 exactly, comes out as 63.99999999999999; its window of half-width
    // 0.65 holds sample 64 alone, so the line ends in that sample's colour.
    std::vector<ABaseColor> line;
    for (int i = 0; i < 65; ++i)
        line.push_back(ABaseColor(static_cast<std::uint8_t>(3 * i), 200, static_cast<std::uint8_t>(250 - 2 * i)));
    TBitmap src, dst;
    ResizeBitmap(Line(src, line), dst, 50, 1);
    EXPECT_EQ(At(dst, 49, 0).Value(), line[64].Value());

    // Every size pair n -> m (3 <= n <= 2000, 2 <= m < n) with a centre that falls on a sample in exact
    // arithmetic but just below it in doubles, so far below that p + 1 rounds up to the next integer.
    // Such a centre is an integer in exact arithmetic, so only the targets j that are multiples of
    // (m - 1) / gcd(n - 1, m - 1) need looking at.
    int pairs = 0;
    const ABaseColor colour(200, 100, 50);
    for (unsigned n = 3; n <= 2000; ++n)
        for (unsigned m = 2; m < n; ++m) {
            const double r = static_cast<double>(n - 1) / (m - 1);
            const unsigned margin = static_cast<unsigned>(r / 2);
            const unsigned step = (m - 1) / std::gcd(n - 1, m - 1);
            bool off = false;
            for (unsigned j = 0; j < m && !off; j += step) {
                const double p = margin + j * r;
                off = static_cast<long long>(p + 1) != static_cast<long long>(p) + 1;
            }
            if (!off)
                continue;
            ++pairs;
            SCOPED_TRACE(::testing::Message() << n << " -> " << m);
            ResizeBitmap(Line(src, std::vector<ABaseColor>(n, colour)), dst, static_cast<int>(m), 1);
            for (std::uint32_t v : Pixels(dst))
                ASSERT_EQ(v, colour.Value());
            Fill(src, static_cast<int>(n), 1, n + m);
            ResizeBitmap(src, dst, static_cast<int>(m), 1);
            ASSERT_EQ(Pixels(dst), ReferenceResize(src, m, 1));
        }
    EXPECT_EQ(pairs, 1070); // 129 -> 99, 257 -> 188 and over a thousand more
}

TEST(Resize, BadSizesAreRefusedAndTheSameBitmapWorks)
{
    TBitmap src, dst, empty;
    Fill(src, 6, 5);
    Fill(dst, 3, 3);
    for (auto s : {std::pair{0, 4}, std::pair{4, 0}, std::pair{-1, -1}}) {
        EXPECT_THROW(ResizeBitmap(src, dst, s.first, s.second), _TK::ALogicError);
        EXPECT_EQ(dst.Width(), 3);
    }
    EXPECT_THROW(ResizeBitmap(empty, dst, 4, 4), _TK::ALogicError);
    EXPECT_THROW(ResampleBitmap(&src, &dst, 4, 4), _TK::ALogicError); // not sized to the target
    EXPECT_THROW(ResampleBitmap(&src, &dst, 0, 3), _TK::ALogicError);

    TBitmap expected, b;
    ResizeBitmap(src, expected, 10, 2);
    b.Assign(src);
    ResizeBitmap(b, b, 10, 2);
    EXPECT_EQ(Pixels(b), Pixels(expected));
}

TEST(Resize, StoreBitmapsThroughTheirHandles)
{
    PMemBitmap src = CreateMemBitmap(), quick = CreateMemBitmap(), fine = CreateMemBitmap();
    Fill(*src, 4, 3);
    ResizeGraphicsFast(src, quick, 8, 6);
    ResizeGraphics(src, fine, 8, 6);
    for (PMemBitmap b : {quick, fine}) {
        EXPECT_EQ(b->Width(), 8);
        EXPECT_EQ(b->Height(), 6);
        EXPECT_EQ(b->PixelFormat(), Graphics::pf32bit);
    }
    EXPECT_EQ(At(*quick, 7, 5).Value(), At(*src, 3, 2).Value());
    EXPECT_EQ(Pixels(*fine), ReferenceResize(*src, 8, 6));
}
