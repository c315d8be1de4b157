/*
 * Checks palette reduction and grey conversion of pictures. Palette samples are chosen from
 * counted colours in passes whose distance threshold shrinks as samples are taken; error diffusion
 * then maps each value to the first sample whose sphere holds it, or else to the nearest, and
 * passes the error on in shares of 7, 3, 5 and 1 sixteenths. The 256-level grey rounding, the
 * jittered 2-level dither and the colour-mode dispatch are pinned with worked values. The later
 * tests rebuild the selection, the nearest-sample search and the 2-level dither in plain code and
 * require the optimised routines to agree with them.
 */
#include "picture/Convertgraphics.h"
#include "picture/Errordispersion.h"
#include "picture/Grayconvert.h"
#include "picture_fixtures.h"

#include "platform/win32/exceptions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <tuple>
#include <limits>
#include <vector>

using namespace fixture;

namespace {

// The largest double as a starting radius means no candidate is passed over by the radius check
// before its distance has been measured once.
constexpr double kFresh = std::numeric_limits<double>::max();

// Every candidate starts with the fresh radius, so only colours and counts shape the selection.
TLSamples Candidates(std::initializer_list<std::pair<ABaseColor, std::uint32_t>> entries)
{
    TLSamples list;
    for (const auto& [colour, count] : entries)
        list.push_back(TColorSample{colour, count, kFresh});
    return list;
}

std::vector<std::uint32_t> SampleColours(const TVSamples& samples)
{
    std::vector<std::uint32_t> v;
    for (const TColorSample& s : samples)
        v.push_back(s.color.Value());
    return v;
}

const ABaseColor kBlack(0, 0, 0), kWhite(255, 255, 255), kRed(255, 0, 0);

// A linear congruential step returning the top 24 bits of the state; each seed gives a fixed
// sequence, so failures repeat.
std::uint32_t Random(std::uint32_t& state)
{
    state = state * 1664525u + 1013904223u;
    return state >> 8;
}

// ---------------------------------------------------------------------------------------------------------
// Palette sample selection

TEST(SelectColorSamples, NothingForZeroSamples)
{
    TLSamples list = Candidates({{kBlack, 3}, {kWhite, 2}});
    TVSamples samples;
    // With no samples asked for, the list is left as it was and nothing is taken.
    SelectColorSamples(list, 0, samples);
    EXPECT_EQ(list.size(), 2u);
    EXPECT_TRUE(samples.empty());
}

TEST(SelectColorSamples, RadiiOfTheWorkedExamples)
{
    const struct {
        const char* name;
        TLSamples list;
        unsigned n;
        std::vector<std::uint32_t> colours;
        std::vector<double> radii;
    } cases[] = {
        {"one sample: half the diagonal", Candidates({{kRed, 9}, {kBlack, 5}, {kWhite, 2}}), 1,
         {kRed.Value()}, {220.83647796503183}},
        {"black and white: half their distance, near-black passed over",
         Candidates({{kBlack, 100}, {ABaseColor(1, 1, 1), 50}, {kWhite, 10}}), 2,
         {kBlack.Value(), kWhite.Value()}, {220.83647796503186, 220.83647796503186}},
        {"three greys", Candidates({{kBlack, 30}, {ABaseColor(10, 10, 10), 20}, {ABaseColor(100, 100, 100), 10}}), 3,
         {kBlack.Value(), ABaseColor(10, 10, 10).Value(), ABaseColor(100, 100, 100).Value()},
         {8.660254037844387, 8.660254037844387, 147.2243186433546}},
        {"black, white and red", Candidates({{kBlack, 30}, {kWhite, 20}, {kRed, 10}}), 3,
         {kBlack.Value(), kWhite.Value(), kRed.Value()}, {127.5, 180.31222920256963, 127.5}},
    };
    // In the black, white and red case each radius is half the distance to the nearest other
    // sample: black and red are 255 apart, giving 127.5, and white to red is 360.62, giving
    // 180.31.
    for (auto c : cases) {
        SCOPED_TRACE(c.name);
        TVSamples samples;
        SelectColorSamples(c.list, c.n, samples);
        // Selection consumes the whole candidate list, taken and passed-over entries alike.
        EXPECT_TRUE(c.list.empty());
        EXPECT_EQ(SampleColours(samples), c.colours);
        ASSERT_EQ(samples.size(), c.radii.size());
        for (std::size_t i = 0; i < samples.size(); ++i)
            EXPECT_EQ(samples[i].radius, c.radii[i]) << i;
    }
}

TEST(SelectColorSamples, ThresholdsOfTheFirstTwoPasses)
{
    // Pass 1 (one sample, threshold 25023.87841963219): (106, 85, 81) lies at 25022 from black and is
    // passed over, (97, 96, 80) at 25025 is taken. Pass 2 (two samples, 15764.055585452325): (88, 78, 44)
    // at 15764 is passed over, (79, 70, 68) at 15765 is taken.
    {
        // The distances in the comment above are squared sums of channel differences from black,
        // for example 106² + 85² + 81² = 25022, just below 25023.88.
        TLSamples list = Candidates({{kBlack, 9}, {ABaseColor(106, 85, 81), 8}, {ABaseColor(97, 96, 80), 7}});
        TVSamples samples;
        SelectColorSamples(list, 2, samples);
        EXPECT_EQ(SampleColours(samples), (std::vector<std::uint32_t>{kBlack.Value(), ABaseColor(97, 96, 80).Value()}));
    }
    {
        TLSamples list = Candidates({{kBlack, 9}, {kWhite, 8}, {ABaseColor(88, 78, 44), 7}, {ABaseColor(79, 70, 68), 6}});
        TVSamples samples;
        SelectColorSamples(list, 3, samples);
        EXPECT_EQ(SampleColours(samples),
                  (std::vector<std::uint32_t>{kBlack.Value(), kWhite.Value(), ABaseColor(79, 70, 68).Value()}));
    }
}

TEST(SelectColorSamples, EndsWhenTheRestDifferFromSamplesOnlyInSpare)
{
    // Twins of chosen samples lie at distance 0; once the threshold cannot shrink any more they are
    // passed over instead of being waited for.
    for (unsigned distinct : {1u, 2u, 5u}) {
        SCOPED_TRACE(distinct);
        TLSamples list;
        for (unsigned i = 0; i < distinct; ++i)
            list.push_back(TColorSample{ABaseColor(std::uint8_t(50 * i), 0, 0), 100 - i, kFresh});
        for (unsigned i = 0; i < distinct; ++i)
            for (std::uint8_t spare = 1; spare <= 3; ++spare)
                list.push_back(TColorSample{WithSpare(ABaseColor(std::uint8_t(50 * i), 0, 0), spare), 50, kFresh});
        TVSamples samples;
        // One more sample is asked for than there are distinct colours, so selection can end only
        // by passing over the spare twins.
        SelectColorSamples(list, distinct + 1, samples);
        EXPECT_TRUE(list.empty());
        EXPECT_EQ(samples.size(), distinct);
        for (const TColorSample& s : samples)
            EXPECT_EQ(s.color.spare, 0);
    }
}

TEST(SortSamplesByCount, LargestFirstAndShortRangesKeepTiesInOrder)
{
    for (std::size_t size : {0, 1, 5, 7, 8, 9, 40, 300}) {
        std::vector<TColorSample> v;
        for (std::size_t i = 0; i < size; ++i)
            v.push_back(TColorSample{ABaseColor(std::uint8_t(i), 0, 0), std::uint32_t((i * 37) % 11), 0});
        SortSamplesByCount(v.data(), v.data() + v.size());
        for (std::size_t i = 1; i < v.size(); ++i)
            ASSERT_GE(v[i - 1].count, v[i].count) << size;
        // Only ranges shorter than 8 promise to keep tied entries in input order, seen here as
        // ascending red.
        if (size < 8) {
            for (std::size_t i = 1; i < v.size(); ++i) {
                if (v[i - 1].count == v[i].count) {
                    EXPECT_LT(v[i - 1].color.red, v[i].color.red);
                }
            }
        }
    }
}

TEST(SortSampleListByCount, TieOrderOfTheListSort)
{
    const struct {
        int equal;
        std::vector<int> order;
    } cases[] = {{3, {2, 0, 1}}, {5, {4, 0, 1, 2, 3}}, {8, {0, 1, 2, 3, 4, 5, 6, 7}}};
    for (const auto& c : cases) {
        TLSamples list;
        for (int i = 0; i < c.equal; ++i)
            list.push_back(TColorSample{ABaseColor(std::uint8_t(i), 0, 0), 7, 0});
        SortSampleListByCount(list);
        std::vector<int> order;
        for (const TColorSample& s : list)
            order.push_back(s.color.red);
        EXPECT_EQ(order, c.order) << c.equal << " equal counts";
    }
}

// ---------------------------------------------------------------------------------------------------------
// Error diffusion

// An ErrorDispersion over a picture holding the given colours with the given pixel counts.
ErrorDispersion Dispersion(std::initializer_list<std::pair<ABaseColor, int>> colours, unsigned n)
{
    std::vector<ABaseColor> pixels;
    for (const auto& [c, count] : colours)
        pixels.insert(pixels.end(), count, c);
    // The pixels lie in one row, one per pixel, so each colour is counted exactly as often as
    // listed.
    PMemBitmap picture = Painted(int(pixels.size()), 1, [&](int x, int) { return pixels[x]; });
    ColorDistribution distribution;
    ExecuteSearchOperation1(picture, distribution);
    // Building the ErrorDispersion empties the distribution, so each one serves a single
    // dispersion.
    return ErrorDispersion(distribution, n);
}

struct Window {
    // Three-element rows let the operator reach offsets -1, 0 and +1 around the centre, as the
    // three-row pass provides.
    AColorRGB previous[3], current[3], next[3];
    explicit Window(AColorRGB value)
    {
        for (auto* row : {previous, current, next})
            for (int i = 0; i < 3; ++i)
                row[i] = AColorRGB(0, 0, 0);
        current[1] = value;
    }
    // The pointers go to the middle elements, so index 0 is the centre pixel and ±1 its
    // neighbours.
    ABaseColor Run(ErrorDispersion& op) { return op(previous + 1, current + 1, next + 1); }
};

TEST(ErrorDispersion, BuildsTheSamplesAndEmptiesTheCount)
{
    std::vector<ABaseColor> pixels(30, kBlack);
    pixels.insert(pixels.end(), 20, ABaseColor(10, 10, 10));
    pixels.insert(pixels.end(), 10, ABaseColor(100, 100, 100));
    ColorDistribution distribution;
    ExecuteSearchOperation1(Painted(60, 1, [&](int x, int) { return pixels[x]; }), distribution);
    ErrorDispersion op(distribution, 3);
    // The pixel total survives the move of the counted colours into the samples.
    EXPECT_EQ(distribution.Count(), 0u);
    EXPECT_EQ(distribution.pixelCount, 60u);
    ASSERT_EQ(op.samples.size(), 3u);
    // The stored radii are squared: 8.66² = 75 and 147.22² = 21675, the radii of the worked
    // three-grey example.
    EXPECT_NEAR(op.samples[0].radius, 75, 1e-12);
    EXPECT_NEAR(op.samples[1].radius, 75, 1e-12);
    EXPECT_NEAR(op.samples[2].radius, 21675, 1e-9);
}

TEST(ErrorDispersion, FirstSphereHoldingTheValueWinsOverANearerSample)
{
    ErrorDispersion op = Dispersion({{kBlack, 30}, {ABaseColor(10, 10, 10), 20}, {ABaseColor(100, 100, 100), 10}}, 3);
    Window w(AColorRGB(40, 40, 40));
    // Against (40, 40, 40), the black and (10, 10, 10) spheres (r² = 75) miss at 4800 and 2700,
    // while (100, 100, 100) holds it at 10800 < 21675, so the first sphere holding the value wins.
    const ABaseColor result = w.Run(op);
    EXPECT_EQ(result.Value(), ABaseColor(100, 100, 100).Value());
    // The error 40 - 100 = -60 is shared as 7/16 = -26.25 to the right, 3/16 = -11.25 below left,
    // 5/16 = -18.75 below and 1/16 = -3.75 below right.
    EXPECT_EQ(w.current[2].blue, -26.25);
    EXPECT_EQ(w.next[0].green, -11.25);
    EXPECT_EQ(w.next[1].red, -18.75);
    EXPECT_EQ(w.next[2].blue, -3.75);
    EXPECT_EQ(w.current[1].blue, 40); // the pixel's own value stays
    // Outside every sphere the nearest wins; a value beyond the cube is searched unchanged.
    EXPECT_EQ(op.FindNearestSample(AColorRGB(-30, -30, -30)).blue, 0);
    EXPECT_EQ(op.FindNearestSample(AColorRGB(300, 300, 300)).blue, 100);
}

TEST(ErrorDispersion, SharesTheErrorSevenThreeFiveOne)
{
    ErrorDispersion op = Dispersion({{kBlack, 5}, {kWhite, 4}}, 2);
    ASSERT_EQ(op.samples.size(), 2u);
    EXPECT_EQ(op.samples[0].radius, 220.83647796503186 * 220.83647796503186);
    Window w(AColorRGB(100, 100, 100));
    // 100 grey lies 30000 from black, inside black's squared radius of about 48769, so black is
    // chosen and the error is +100 on each channel.
    EXPECT_EQ(w.Run(op).Value(), kBlack.Value());
    for (double AColorRGB::*channel : {&AColorRGB::blue, &AColorRGB::green, &AColorRGB::red}) {
        // 100 / 16 = 6.25, so the shares are 43.75, 18.75, 31.25 and 6.25; the row above and the
        // pixel to the left stay untouched.
        EXPECT_EQ(w.current[2].*channel, 43.75);
        EXPECT_EQ(w.next[0].*channel, 18.75);
        EXPECT_EQ(w.next[1].*channel, 31.25);
        EXPECT_EQ(w.next[2].*channel, 6.25);
        EXPECT_EQ(w.previous[0].*channel, 0);
        EXPECT_EQ(w.current[0].*channel, 0);
    }
    // A value equal to a sample passes no error on.
    Window exact(AColorRGB(255, 255, 255));
    EXPECT_EQ(exact.Run(op).Value(), kWhite.Value());
    EXPECT_EQ(exact.current[2].red, 0);
    EXPECT_EQ(exact.next[1].red, 0);
}

// ---------------------------------------------------------------------------------------------------------
// Grey conversions

TEST(ConvertToGray256, LevelsRoundedFromTheExtendedSum)
{
    const struct {
        ABaseColor in;
        std::uint8_t level;
    } cases[] = {
        {ABaseColor(5, 220, 183), 152}, // 151.5 in extended precision (151.49999999999997 in doubles)
        {kRed, 76},  {ABaseColor(0, 255, 0), 150}, {ABaseColor(0, 0, 255), 29},
        {ABaseColor(77, 77, 77), 77}, {kWhite, 255}, {WithSpare(kBlack, 9), 0},
    };
    // One pixel per case in a single row; the 3 by 3 destination must take the source's size.
    PMemBitmap source = Painted(std::size(cases), 1, [&](int x, int) { return cases[x].in; });
    PMemBitmap result = Picture(3, 3);
    ConvertToGray256(source, result);
    ASSERT_EQ(result->Width(), int(std::size(cases)));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const std::uint8_t v = cases[i].level;
        EXPECT_EQ(Pixel(result, int(i), 0).Value(), ABaseColor(v, v, v).Value()) << i;
    }
}

TEST(ConvertToGray2, JitterSequenceStartsAsPublished)
{
    ConvertGray2 op;
    // The jitter starts at pi - 3, as PlainGray2 below states.
    EXPECT_EQ(op.jitter, 0.14159265358979312);
    const double expected[] = {0.4448264403199785, 0.3974634770317429, 0.24866833951317902, 0.7812146285949757};
    AColorGray rows[3][3] = {};
    for (double e : expected) {
        // Each call replaces the jitter with the fraction of pi times itself: 0.14159 × pi =
        // 0.44483.
        op(&rows[0][1], &rows[1][1], &rows[2][1]);
        EXPECT_EQ(op.jitter, e);
    }
}

TEST(ConvertToGray2, UniformPicturesDither)
{
    const auto uniform = [](std::uint8_t v) { return Painted(32, 32, [v](int, int) { return ABaseColor(v, v, v); }); };
    PMemBitmap result = CreateMemBitmap();

    ConvertToGray2(uniform(128), result);
    // The first threshold is 80 × 0.44483 + 91.22 = 126.81, so 128 turns white and passes on 128 -
    // 255 = -127.
    EXPECT_EQ(Pixel(result, 0, 0).Value(), kWhite.Value()); // 128 >= 126.81
    EXPECT_EQ(Pixel(result, 1, 0).Value(), kBlack.Value()); // 128 - 127 * 7 / 16 = 72.44 < 123.02
    EXPECT_EQ(Colours(result), (std::set<std::uint32_t>{kBlack.Value(), kWhite.Value()}));
    int white = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            white += Pixel(result, x, y).red == 255;
    // A uniform mid grey should dither to about half white; 40 of 1024 pixels is the allowed
    // drift.
    EXPECT_NEAR(white, 512, 40);

    ConvertToGray2(uniform(0), result);
    EXPECT_EQ(Colours(result), std::set<std::uint32_t>{kBlack.Value()});
    ConvertToGray2(uniform(255), result);
    EXPECT_EQ(Colours(result), std::set<std::uint32_t>{kWhite.Value()});
    // Pixels with uneven channels must still leave a result of the source's size.
    ConvertToGray2(Painted(2, 2, [](int x, int y) { return ABaseColor(std::uint8_t(100 * x), 90, std::uint8_t(200 * y)); }), result);
    EXPECT_EQ(result->Width(), 2);
    EXPECT_EQ(result->Height(), 2);
}

TEST(GreyFastPaths, LevelAndByteOfEveryPixelAsTheExtendedSumAndTheClip)
{
    // Every one of the 2^24 colours is checked; memcmp compares the level's bits, so even a sign
    // of zero or a last-bit difference fails.
    for (std::uint32_t v = 0; v < (1u << 24); ++v) {
        const ABaseColor p(std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v));
        const AColorGray plain(p);
        const double fast = GrayDetail::GrayLevel(p);
        ASSERT_EQ(std::memcmp(&fast, &plain.gray, sizeof fast), 0) << std::hex << v;
        ConvertGray256Pixel op;
        ASSERT_EQ(op.Convert(p).Value(), ABaseColor(plain).Value()) << std::hex << v;
    }
    // The grey clip on levels the pixels never give: near halves, outside the cube, not finite.
    std::vector<double> levels = {0.0, -0.0, 1e-300, -1e-300, 254.5, 255.0, 255.49999999999997, 1e300, -1e300,
                                  std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                                  std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::max()};
    // Levels at each half from -1.5 to 257.5, nudged by tiny amounts and by one representable step
    // either way, test the rounding where it changes.
    for (int k = -2; k <= 257; ++k)
        for (double d : {-1e-13, -1e-15, 0.0, 1e-15, 1e-13}) {
            levels.push_back(k + 0.5 + d);
            levels.push_back(std::nextafter(k + 0.5, k + 1.0));
            levels.push_back(std::nextafter(k + 0.5, k - 1.0));
        }
    std::uint32_t seed = 3;
    for (int i = 0; i < 100000; ++i)
        levels.push_back(double(Random(seed) % 2800000) / 10000.0 - 10.0);
    for (double g : levels) {
        const std::uint8_t b = GrayDetail::GrayByte(g);
        ASSERT_EQ(ABaseColor(b, b, b).Value(), ABaseColor(AColorGray(g)).Value()) << g;
    }
}

// The 2-level conversion written out plainly: levels through AColorGray, branches, W + 2 row buffers
// with mirrored margins, rows rotated as the three-row pass does.
std::vector<std::uint32_t> PlainGray2(const PMemBitmap& source)
{
    const int w = source->Width(), h = source->Height();
    auto load = [&](int y) {
        // Each row carries one margin cell on either side, so the error shares at the first and
        // last pixel land on the picture's buffers and are dropped with the margins.
        std::vector<double> row(std::size_t(w) + 2);
        for (int x = 0; x < w; ++x)
            row[std::size_t(x) + 1] = AColorGray(Pixel(source, x, y)).gray;
        // Margins copy the mirrored pixel, as the three-row pass mirrors about edge columns.
        row[0] = row[std::size_t(MirrorIndex(-1, w)) + 1];
        row[std::size_t(w) + 1] = row[std::size_t(MirrorIndex(w, w)) + 1];
        return row;
    };
    std::vector<std::uint32_t> out;
    double jitter = 3.141592653589793 - 3.0;
    std::vector<double> current = load(0), next;
    for (int y = 0; y < h; ++y) {
        // Beyond the last row, the row loaded is the mirror of row h, fresh, so no error is
        // carried past the picture.
        next = load(y + 1 < h ? y + 1 : MirrorIndex(h, h));
        for (int x = 1; x <= w; ++x) {
            jitter = 3.141592653589793 * jitter;
            // Casting to long long truncates, keeping only the fraction, the same step
            // ConvertGray2 takes for the jitter.
            jitter = jitter - double((long long)jitter);
            const double threshold = 80 * jitter + 91.22;
            double e;
            if (current[x] >= threshold) {
                e = current[x] - 255;
                out.push_back(kWhite.Value());
            } else {
                e = current[x];
                out.push_back(kBlack.Value());
            }
            e = e / 16;
            current[x + 1] += 7 * e;
            next[x - 1] += 3 * e;
            next[x] += 5 * e;
            next[x + 1] += e;
        }
        // The next row, with the errors pushed into it, becomes the current row; errors sent into
        // it are what the following row dithers.
        current = next;
    }
    return out;
}

TEST(GreyFastPaths, TwoLevelsAsThePlainRule)
{
    // Among the sizes, 1 by 9, 9 by 1 and 1 by 1 make the mirrors land on the pixel itself or its
    // only neighbour.
    const PMemBitmap pictures[] = {
        Varied(97, 61),
        Painted(2, 2, [](int x, int y) { return ABaseColor(std::uint8_t(100 * x), 90, std::uint8_t(200 * y)); }),
        Painted(40, 3, [](int x, int y) { return ABaseColor(std::uint8_t(x * 37 + y), std::uint8_t(x * x), std::uint8_t(255 - x)); }),
        Painted(64, 64, [](int, int) { return ABaseColor(128, 128, 128); }),
        Painted(1, 9, [](int, int y) { return ABaseColor(std::uint8_t(30 * y), 140, 90); }),
        Painted(9, 1, [](int x, int) { return ABaseColor(std::uint8_t(30 * x), 140, 90); }),
        Painted(1, 1, [](int, int) { return ABaseColor(200, 100, 50); }),
    };
    for (const PMemBitmap& picture : pictures) {
        PMemBitmap result = CreateMemBitmap();
        ConvertToGray2(picture, result);
        std::vector<std::uint32_t> fast;
        for (int y = 0; y < result->Height(); ++y)
            for (int x = 0; x < result->Width(); ++x)
                fast.push_back(Pixel(result, x, y).Value());
        EXPECT_EQ(fast, PlainGray2(picture)) << picture->Width() << " x " << picture->Height();
    }
}

// ---------------------------------------------------------------------------------------------------------
// Colour-mode conversion

// Colours (7 i, 11 i, 3 i) for i below count; pixels wrap around them.
PMemBitmap Distinct(int count)
{
    return Painted(32, 16, [count](int x, int y) {
        const int i = (y * 32 + x) % count;
        return ABaseColor(std::uint8_t(7 * i), std::uint8_t(11 * i / 3), std::uint8_t(i));
    });
}

TEST(ConvertGraphics, DispatchTable)
{
    using TAction = void (*)(PMemBitmap, PMemBitmap);
    // The four actions a colour-mode conversion may take, to be matched against the dispatch.
    const TAction copy = AssignMemBitmap, c256 = ConvertToColor256, g256 = ConvertToGray256, g2 = ConvertToGray2;
    const int targets[4] = {1, 2, 3, 7};
    // Rows are the source modes 1 to 8, columns the targets 1, 2, 3 and 7 listed above.
    const TAction table[8][4] = {
        {copy, c256, g256, g2}, {copy, copy, g256, g2}, {copy, copy, copy, g2},   {copy, copy, g256, g2},
        {copy, copy, copy, g2}, {copy, copy, g256, g256}, {copy, copy, copy, copy}, {copy, c256, g256, g2},
    };
    // 400 colours exceed 256, so the reducing actions change the picture and the table can tell
    // them apart.
    PMemBitmap source = Distinct(400);
    for (int from = 1; from <= 8; ++from)
        for (int t = 0; t < 4; ++t) {
            SCOPED_TRACE(testing::Message() << from << " to " << targets[t]);
            PMemBitmap result = CreateMemBitmap(), expected = CreateMemBitmap();
            ConvertGraphics(source, TColorMode(from), result, TColorMode(targets[t]));
            table[from - 1][t](source, expected);
            EXPECT_TRUE(SamePixels(result, expected));
        }
    // The four actions give four different pictures, so the table above tells them apart.
    PMemBitmap a = CreateMemBitmap(), b = CreateMemBitmap(), c = CreateMemBitmap();
    c256(source, a);
    g256(source, b);
    g2(source, c);
    EXPECT_FALSE(SamePixels(a, source));
    EXPECT_FALSE(SamePixels(b, c));
    EXPECT_FALSE(SamePixels(a, b));
}

TEST(ConvertGraphics, RefusedPairsTouchNothing)
{
    PMemBitmap source = Distinct(10);
    for (int from = 0; from < 256; ++from)
        for (int to : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 200}) {
            // Only source modes 1 to 8 paired with targets 1, 2, 3 or 7 are handled; every other
            // pair must throw before writing the result.
            const bool known = from >= 1 && from <= 8 && (to == 1 || to == 2 || to == 3 || to == 7);
            if (known)
                continue;
            PMemBitmap result = CreateMemBitmap();
            EXPECT_THROW(ConvertGraphics(source, TColorMode(from), result, TColorMode(to)), _TK::ALogicError)
                << from << " to " << to;
            EXPECT_EQ(result->Width(), 0);
        }
}

TEST(ConvertGraphics, TwoColoursToTwoGreyLevelsKeepTheirOwnLevels)
{
    PMemBitmap source = Painted(8, 8, [](int x, int) { return x % 2 ? kRed : ABaseColor(0, 0, 255); });
    PMemBitmap result = CreateMemBitmap();
    // Mode 6 to 7 uses the 256-level grey conversion, so pure red and pure blue keep their own
    // levels, 76 and 29, instead of dithering to black and white.
    ConvertGraphics(source, 6, result, 7);
    EXPECT_EQ(Colours(result), (std::set<std::uint32_t>{ABaseColor(76, 76, 76).Value(), ABaseColor(29, 29, 29).Value()}));
}

TEST(ConvertToColor256, CopiesUpTo256ValuesAndReducesBeyond)
{
    PMemBitmap result = CreateMemBitmap();
    PMemBitmap exactly = Distinct(256);
    ASSERT_EQ(Colours(exactly).size(), 256u);
    ConvertToColor256(exactly, result);
    EXPECT_TRUE(SamePixels(exactly, result));

    // 256 colours plus a twin differing only in spare: 257 values, so the reduction runs.
    PMemBitmap twin = Distinct(256);
    // Changing only the spare byte of one pixel makes a 257th value, which is enough to start the
    // reduction.
    Pixel(twin, 5, 5) = WithSpare(Pixel(twin, 5, 5), 1);
    ConvertToColor256(twin, result);
    EXPECT_FALSE(SamePixels(twin, result));

    for (int count : {257, 400}) {
        PMemBitmap source = Distinct(count);
        ConvertToColor256(source, result);
        const auto before = Colours(source), after = Colours(result);
        EXPECT_LE(after.size(), 256u);
        // The reduction only chooses among colours already in the picture.
        for (std::uint32_t c : after)
            EXPECT_TRUE(before.count(c)) << std::hex << c;
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// The fast paths against the rules written out plainly

namespace {

// Candidates in clusters, with repeated counts so that ties matter.
TVSamples RandomCandidates(std::uint32_t seed, std::size_t count)
{
    std::set<std::uint32_t> seen;
    TVSamples v;
    // Centres 0 to 5 place each channel at 40 × c plus 0 to 49, making six clusters; the seen set
    // keeps each colour once.
    while (v.size() < count) {
        const std::uint32_t centre = Random(seed) % 6;
        auto channel = [&](int c) { return std::uint8_t(std::clamp(int(40 * c + Random(seed) % 50), 0, 255)); };
        const ABaseColor colour(channel(centre), channel((centre * 3) % 6), channel((centre * 5) % 6));
        if (seen.insert(colour.Value()).second)
            v.push_back(TColorSample{colour, 1 + Random(seed) % 7, kFresh});
    }
    return v;
}

// The passes exactly as stated: every rescan from the first sample.
void PlainSelection(std::vector<TColorSample> list, unsigned n, std::vector<TColorSample>& samples)
{
    // The list is taken by value and arrives sorted by count, so the first sample is the most
    // frequent colour.
    samples.push_back(list.front());
    list.erase(list.begin());
    --n;
    // With one sample the threshold is this base, 25023.88, and with two 15764.06, the values of
    // the worked pass test above.
    double base = std::pow(3958511.691765564, 0.6666666666666666);
    while (n > 0) {
        const double threshold = std::pow(double(samples.size()), -0.6666666666666666) * base;
        bool took = false;
        for (std::size_t i = 0; i < list.size() && n > 0;) {
            // A candidate whose recorded distance to a sample is already below the threshold still
            // lies inside that sample, so it is skipped without measuring again.
            if (list[i].radius < threshold) {
                ++i;
                continue;
            }
            double within = -1;
            for (const TColorSample& s : samples)
                if (SampleDistance2(list[i].color, s.color) < threshold) {
                    within = SampleDistance2(list[i].color, s.color);
                    break;
                }
            if (within < 0) {
                samples.push_back(list[i]);
                list.erase(list.begin() + std::ptrdiff_t(i));
                --n;
                took = true;
            } else {
                list[i].radius = within;
                ++i;
            }
        }
        // A pass that took nothing shrinks the base by 5 %, so the loop keeps making progress
        // until n samples are taken.
        if (!took)
            base *= 0.95;
    }
}

TEST(PaletteFastPaths, ArraySortOrdersLikeTheListSort)
{
    std::uint32_t seed = 7;
    for (std::size_t size : {1, 2, 3, 5, 6, 7, 13, 64, 100, 1000, 4097}) {
        TVSamples array;
        TLSamples list;
        for (std::size_t i = 0; i < size; ++i) {
            // Counts from 0 to 4 over up to 4097 entries give long runs of ties, so tie order must
            // match as well as count order.
            const TColorSample s{ABaseColor(std::uint8_t(i), std::uint8_t(i >> 8), 0), Random(seed) % 5, 0};
            array.push_back(s);
            list.push_back(s);
        }
        SortSampleArrayByCount(array);
        SortSampleListByCount(list);
        std::size_t i = 0;
        for (const TColorSample& s : list)
            ASSERT_EQ(s.color.Value(), array[i++].color.Value()) << "size " << size << " at " << i - 1;
    }
}

TEST(PaletteFastPaths, SelectionChoosesAsThePlainPasses)
{
    // 600 and 3000 candidates against 256 and 40 samples cover both many passes and few.
    for (auto [seed, count, n] : {std::tuple{1u, 600u, 256u}, std::tuple{2u, 3000u, 256u}, std::tuple{3u, 3000u, 40u}}) {
        TVSamples candidates = RandomCandidates(seed, count);
        SortSampleArrayByCount(candidates);
        std::vector<TColorSample> expected;
        PlainSelection(std::vector<TColorSample>(candidates.begin(), candidates.end()), n, expected);
        TVSamples samples;
        SelectColorSamples(candidates, n, samples);
        ASSERT_EQ(samples.size(), expected.size());
        // The plain passes give the choice in taking order; the samples end sorted by count.
        std::multiset<std::uint32_t> a, b;
        for (const TColorSample& s : samples)
            a.insert(s.color.Value());
        for (const TColorSample& s : expected)
            b.insert(s.color.Value());
        EXPECT_EQ(a, b) << "seed " << seed;
    }
}

// The nearest-sample rule written out plainly over every sample.
std::size_t PlainSampleIndex(const TVSamples& samples, const AColorRGB& value)
{
    std::size_t expected = 0;
    double bestD2 = 0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const AColorRGB s(samples[i].color);
        const double db = value.blue - s.blue, dg = value.green - s.green, dr = value.red - s.red;
        const double d2 = db * db + dg * dg + dr * dr;
        // A value inside a sample's squared radius takes the first such sample, even if a later
        // one is nearer.
        if (d2 < samples[i].radius)
            return i;
        // Strict < keeps the earliest of equally near samples.
        if (i == 0 || d2 < bestD2) {
            expected = i;
            bestD2 = d2;
        }
    }
    return expected;
}

ErrorDispersion DispersionOf(const TVSamples& candidates)
{
    std::vector<ABaseColor> pixels;
    for (const TColorSample& c : candidates)
        pixels.insert(pixels.end(), c.count, c.color);
    PMemBitmap picture = Painted(int(pixels.size()), 1, [&](int x, int) { return pixels[x]; });
    ColorDistribution distribution;
    ExecuteSearchOperation1(picture, distribution);
    return ErrorDispersion(distribution, 256);
}

TEST(PaletteFastPaths, GridSearchChoosesAsTheRule)
{
    ErrorDispersion op = DispersionOf(RandomCandidates(5, 2000));
    ASSERT_EQ(op.samples.size(), 256u);
    std::uint32_t seed = 11;
    for (int t = 0; t < 200000; ++t) {
        // Values over and beyond the cube, some on cell boundaries.
        auto channel = [&]() {
            const double v = double(Random(seed) % 4800) / 10.0 - 110.0;
            // Every third value is snapped down to a multiple of 8, which the comment below treats
            // as cell boundaries.
            return t % 3 ? v : std::floor(v / 8) * 8;
        };
        const AColorRGB value(channel(), channel(), channel());
        ASSERT_EQ(op.FindSampleIndex(value), PlainSampleIndex(op.samples, value))
            << value.blue << " " << value.green << " " << value.red;
    }

    // Colours on a shell about (-60, -60, -60): in the grid's corner cells nearly every sample may be the
    // nearest, so their lists are long.
    TVSamples shell;
    for (int b = 0; b < 256 && shell.size() < 2000; b += 3)
        for (int g = 0; g < 256; g += 5)
            for (int r = 0; r < 256; ++r) {
                const int d2 = (b + 60) * (b + 60) + (g + 60) * (g + 60) + (r + 60) * (r + 60);
                if (d2 >= 200 * 200 && d2 < 201 * 201)
                    shell.push_back(TColorSample{ABaseColor(std::uint8_t(r), std::uint8_t(g), std::uint8_t(b)),
                                                 1 + Random(seed) % 7, kFresh});
            }
    ErrorDispersion corner = DispersionOf(shell);
    ASSERT_EQ(corner.samples.size(), 256u);
    for (int t = 0; t < 20000; ++t) {
        // Values between -64 and -55 sit near the shell's centre at (-60, -60, -60), where many
        // samples are about equally near.
        const AColorRGB value(double(Random(seed) % 900) / 100.0 - 64.0, double(Random(seed) % 900) / 100.0 - 64.0,
                              double(Random(seed) % 900) / 100.0 - 64.0);
        ASSERT_EQ(corner.FindSampleIndex(value), PlainSampleIndex(corner.samples, value))
            << value.blue << " " << value.green << " " << value.red;
    }
}

TEST(PaletteFastPaths, RowPassEqualsThePixelPass)
{
    // Colours beyond 256, some far outside the palette's spheres, and edges where the shares are dropped.
    const auto noise = [](int x, int y) {
        // Mixes x and y into scattered bytes, giving more than 256 colours.
        const unsigned h = (unsigned(x) * 2654435761u ^ unsigned(y) * 40503u) * 2246822519u;
        return ABaseColor(std::uint8_t(h >> 24), std::uint8_t(h >> 16), std::uint8_t(x * y));
    };
    const PMemBitmap pictures[] = {
        Varied(203, 77), Painted(61, 40, noise),
        Painted(1, 400, noise), Painted(400, 1, noise), // the mirrors of one column and one row
    };
    for (const PMemBitmap& picture : pictures) {
        PMemBitmap byPixel = CreateMemBitmap(), byRow = CreateMemBitmap();
        // Two distributions are counted because each ErrorDispersion empties the one it is built
        // from.
        ColorDistribution d1, d2;
        ExecuteSearchOperation1(picture, d1);
        ExecuteSearchOperation1(picture, d2);
        ASSERT_GT(d1.Count(), 256u);
        ErrorDispersion op1(d1, 256), op2(d2, 256);
        // The same palette is run once through the generic three-row driver and once through the
        // row pass; both must give identical pixels.
        ASSERT_TRUE(ExecuteBlockOperation3(picture, byPixel, op1));
        ASSERT_TRUE(ExecuteErrorDispersion(picture, byRow, op2));
        EXPECT_TRUE(SamePixels(byPixel, byRow)) << picture->Width() << " x " << picture->Height();
    }
}

} // namespace
