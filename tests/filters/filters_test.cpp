// The sharpen, soften, smoothing and noise-removal filters against the worked values of their formulas
// and against plain re-implementations on small pictures.
#include "filters/Noisereduction.h"
#include "filters/Sharpsoft.h"
#include "filters/Sobelsmoothing.h"
#include "picture/Lanes.h"

#include "filters/bitmap_fixture.h"
#include "filters/reference_filters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>

using reference::Grey;
using reference::Picture;

namespace {

using Entry = std::function<void(PMemBitmap, PMemBitmap)>;

struct Filter {
    const char* name;
    Entry entry;
    reference::PixelRule rule;
};

// Every filter, with its reference; the fixed-strength ones at a few strengths.
std::vector<Filter> AllFilters()
{
    std::vector<Filter> out;
    for (double pc : {0.0, 40.0, 55.0, 60.0, 75.0, 95.0, 120.0}) {
        out.push_back({"sharp", [pc](PMemBitmap s, PMemBitmap d) { ProcessSharp(s, d, pc); },
            [pc](const reference::Window& P) { return reference::Sharp(P, reference::Weight(pc, 55)); }});
        out.push_back({"soft", [pc](PMemBitmap s, PMemBitmap d) { ProcessSoft(s, d, pc); },
            [pc](const reference::Window& P) { return reference::Soft(P, reference::Weight(pc, 25)); }});
    }
    out.push_back({"sharp edge", ProcessSharpEdge, reference::SharpEdge});
    out.push_back({"soft edge", ProcessSoftEdge, reference::SoftEdge});
    out.push_back({"smooth", SobelSmooth, reference::Smooth});
    out.push_back({"noise", ReduceNoise, reference::Denoise});
    return out;
}

Picture Filtered(const Entry& entry, const Picture& src)
{
    PMemBitmap dst = CreateMemBitmap(); // as the picture commands pass it
    entry(fixture::ToBitmap(src), dst);
    return fixture::FromBitmap(dst);
}

Picture Noisy(int w, int h, unsigned seed)
{
    std::mt19937 rng(seed);
    Picture p(w, h);
    for (auto& c : p.px) {
        // Mostly near-flat values with specks and steps, so that every branch of the filters runs.
        int base = static_cast<int>(rng() % 4 == 0 ? rng() % 256 : 100 + rng() % 9);
        c = ABaseColor(std::uint8_t(base), std::uint8_t((base + rng() % 60) % 256), std::uint8_t(rng() % 256));
        c.spare = std::uint8_t(rng());
    }
    return p;
}

// Runs check at every level of SIMD lanes the processor has (the widest last, and left in use).
void AtEveryLevel(const std::function<void()>& check)
{
    for (lanes::ALevel level : {lanes::ALevel::sse2, lanes::ALevel::avx2, lanes::ALevel::avx512}) {
        if (!lanes::SetLevel(level))
            continue;
        SCOPED_TRACE("level " + std::to_string(static_cast<int>(level)));
        check();
    }
    lanes::ResetLevel();
}

} // namespace

TEST(Filters, MatchPlainFormulasOnSmallPictures)
{
    // Widths below, at and past a group of lanes, and a wide one whose rows hold many colours that the
    // clip must shrink (set aside and clipped together in the middle of a row).
    const Picture pictures[] = {Noisy(9, 7, 1), Noisy(8, 8, 2), Noisy(3, 3, 3), Noisy(4, 5, 4), Noisy(301, 4, 6)};
    AtEveryLevel([&] {
        for (const Filter& f : AllFilters()) {
            for (const Picture& src : pictures) {
                SCOPED_TRACE(std::string(f.name) + " " + std::to_string(src.w) + "x" + std::to_string(src.h));
                Picture got = Filtered(f.entry, src);
                Picture want = reference::Apply(src, f.rule);
                ASSERT_EQ(got.w, src.w);
                ASSERT_EQ(got.h, src.h);
                for (int y = 0; y < src.h; ++y)
                    for (int x = 0; x < src.w; ++x)
                        ASSERT_EQ(got.at(x, y).Value(), want.at(x, y).Value()) << "at " << x << "," << y;
            }
        }
    });
}

TEST(Filters, FlatPictureUnchangedByEveryFilter)
{
    for (const Filter& f : AllFilters())
        for (ABaseColor colour : {Grey(0), Grey(255), ABaseColor(200, 17, 90)}) {
            Picture src(6, 5, colour);
            Picture got = Filtered(f.entry, src);
            for (const ABaseColor& c : got.px)
                ASSERT_EQ(c.Value(), colour.Value()) << f.name;
        }
}

// Pictures narrower or lower than the window: the mirrored neighbours stay inside the picture.
TEST(Filters, TinyPicturesStayInside)
{
    const int sizes[][2] = {{1, 1}, {2, 1}, {1, 2}, {2, 2}, {1, 6}, {6, 2}, {3, 2}, {2, 4}};
    AtEveryLevel([&] {
        for (const Filter& f : AllFilters())
            for (auto [w, h] : sizes) {
                SCOPED_TRACE(std::string(f.name) + " " + std::to_string(w) + "x" + std::to_string(h));
                Picture src = Noisy(w, h, static_cast<unsigned>(w * 10 + h));
                Picture got = Filtered(f.entry, src);
                Picture want = reference::Apply(src, f.rule);
                ASSERT_EQ(got.w, w);
                ASSERT_EQ(got.h, h);
                for (std::size_t i = 0; i < got.px.size(); ++i)
                    ASSERT_EQ(got.px[i].Value(), want.px[i].Value());
            }
    });
    // An empty picture gives an empty destination.
    Picture empty = Filtered(ProcessSharpEdge, Picture(0, 0));
    EXPECT_EQ(empty.w, 0);
    EXPECT_EQ(empty.h, 0);
}

TEST(Filters, PercentIsClamped)
{
    const Picture src = Noisy(8, 6, 9);
    auto sharp = [&](double pc) { return Filtered([pc](PMemBitmap s, PMemBitmap d) { ProcessSharp(s, d, pc); }, src).px; };
    auto soft = [&](double pc) { return Filtered([pc](PMemBitmap s, PMemBitmap d) { ProcessSoft(s, d, pc); }, src).px; };
    auto same = [](const std::vector<ABaseColor>& a, const std::vector<ABaseColor>& b) {
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!(a[i] == b[i]))
                return false;
        return true;
    };
    EXPECT_TRUE(same(sharp(40), sharp(55)));
    EXPECT_TRUE(same(sharp(-3), sharp(55)));
    EXPECT_TRUE(same(sharp(100), sharp(95)));
    EXPECT_FALSE(same(sharp(56), sharp(55)));
    EXPECT_TRUE(same(soft(10), soft(25)));
    EXPECT_TRUE(same(soft(250), soft(95)));
    EXPECT_FALSE(same(soft(26), soft(25)));
}

// soften = p c + (1 - p) m and sharpen = c + (c - m)(1 - p) / (2p - 1), m the weighted neighbour mean.
TEST(Filters, SharpenAndSoftenIdentities)
{
    const Picture src = Noisy(7, 7, 5);
    int sharpChecked = 0;
    for (double pc : {30.0, 60.0, 80.0, 95.0}) {
        const double p = pc * 0.01;
        const double ps = std::max(pc, 55.0) * 0.01;
        Picture soft = Filtered([pc](PMemBitmap s, PMemBitmap d) { ProcessSoft(s, d, pc); }, src);
        Picture sharp = Filtered([ps](PMemBitmap s, PMemBitmap d) { ProcessSharp(s, d, ps * 100); }, src);
        for (int y = 0; y < src.h; ++y)
            for (int x = 0; x < src.w; ++x) {
                reference::Window P{src, x, y};
                double softened[3], sharpened[3];
                bool inside = true;
                for (int ch = 0; ch < 3; ++ch) {
                    const double c = P(0, 0, ch), m = reference::Mean(P, 0, 0, ch);
                    softened[ch] = p * c + (1 - p) * m;
                    sharpened[ch] = c + (c - m) * (1 - ps) / (2 * ps - 1);
                    inside = inside && sharpened[ch] >= 0 && sharpened[ch] <= 255;
                }
                const ABaseColor& so = soft.at(x, y);
                EXPECT_NEAR(so.blue, softened[0], 0.5 + 1e-9);
                EXPECT_NEAR(so.green, softened[1], 0.5 + 1e-9);
                EXPECT_NEAR(so.red, softened[2], 0.5 + 1e-9);
                // Only colours inside the cube keep their channels; the others are pulled back whole.
                if (inside) {
                    ++sharpChecked;
                    const ABaseColor& sh = sharp.at(x, y);
                    EXPECT_NEAR(sh.blue, sharpened[0], 0.5 + 1e-9);
                    EXPECT_NEAR(sh.green, sharpened[1], 0.5 + 1e-9);
                    EXPECT_NEAR(sh.red, sharpened[2], 0.5 + 1e-9);
                }
            }
    }
    EXPECT_GT(sharpChecked, 20);
}

namespace {

// A grey field with one pattern placed around (4, 4) of a 9 x 9 picture, the results read back there.
struct Spot {
    int field;
    std::vector<std::pair<std::pair<int, int>, int>> set; // (dx, dy) -> grey
    Picture Make() const
    {
        Picture p(9, 9, Grey(field));
        for (auto& [at, v] : set)
            p.at(4 + at.first, 4 + at.second) = Grey(v);
        return p;
    }
};

int GreyAt(const Picture& p, int dx, int dy)
{
    const ABaseColor& c = p.at(4 + dx, 4 + dy);
    EXPECT_TRUE(c.blue == c.green && c.green == c.red) << "not grey at " << dx << "," << dy;
    return c.green;
}

} // namespace

TEST(Filters, WorkedValuesOfOnePixel)
{
    struct Case {
        const char* name;
        Entry entry;
        int field, centre;
        int wantCentre, wantSide, wantCorner;
    };
    auto sharp = [](double pc) { return [pc](PMemBitmap s, PMemBitmap d) { ProcessSharp(s, d, pc); }; };
    auto soft = [](double pc) { return [pc](PMemBitmap s, PMemBitmap d) { ProcessSoft(s, d, pc); }; };
    const Case cases[] = {
        {"soft 60", soft(60), 0, 240, 144, 16, 8},
        {"sharp 75", sharp(75), 50, 100, 125, 46, 48},
        {"sharp 55, above the cube", sharp(55), 100, 140, 255, 70, 85},
        {"smooth", SobelSmooth, 0, 100, 70, 2, 1},
        {"noise, lone speck", ReduceNoise, 0, 100, 3, 0, 0},
        {"noise 52 in 50", ReduceNoise, 50, 52, 52, 50, 50},
        {"noise 53 in 50", ReduceNoise, 50, 53, 52, 50, 50},
        {"noise 54 in 50", ReduceNoise, 50, 54, 53, 50, 50},
        {"noise 60 in 50", ReduceNoise, 50, 60, 53, 50, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Picture got = Filtered(c.entry, Spot{c.field, {{{0, 0}, c.centre}}}.Make());
        EXPECT_EQ(GreyAt(got, 0, 0), c.wantCentre);
        for (auto [dx, dy] : {std::pair{0, -1}, {-1, 0}, {1, 0}, {0, 1}})
            EXPECT_EQ(GreyAt(got, dx, dy), c.wantSide);
        for (auto [dx, dy] : {std::pair{-1, -1}, {1, -1}, {-1, 1}, {1, 1}})
            EXPECT_EQ(GreyAt(got, dx, dy), c.wantCorner);
    }
}

TEST(Filters, EdgeOnlyAcrossVerticalSteps)
{
    struct Case {
        const char* name;
        Entry entry;
        int left, right;
        int wantLeft, wantRight;
    };
    const Case cases[] = {
        {"sharp 100|150", ProcessSharpEdge, 100, 150, 92, 158},
        {"soft 100|150", ProcessSoftEdge, 100, 150, 107, 143},
        {"sharp 100|110", ProcessSharpEdge, 100, 110, 100, 110},
        {"soft 100|110", ProcessSoftEdge, 100, 110, 100, 110},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Picture src(10, 6, Grey(c.left));
        for (int y = 0; y < src.h; ++y)
            for (int x = 5; x < src.w; ++x)
                src.at(x, y) = Grey(c.right);
        Picture got = Filtered(c.entry, src);
        for (int y = 0; y < src.h; ++y) {
            EXPECT_EQ(got.at(4, y).green, c.wantLeft);
            EXPECT_EQ(got.at(5, y).green, c.wantRight);
            for (int x : {0, 1, 2, 3})
                EXPECT_EQ(got.at(x, y).green, c.left);
            for (int x : {6, 7, 8, 9})
                EXPECT_EQ(got.at(x, y).green, c.right);
        }
    }
}

// The early exits: where the gradient reaches 510 (or the isolation stays within 4) the pixel comes back
// exactly as it was.
TEST(Filters, SmoothingAndNoiseEarlyExits)
{
    auto column = [](int field, int centre, ABaseColor right) {
        Picture p(9, 9, Grey(field));
        p.at(4, 4) = Grey(centre);
        for (int dy = -1; dy <= 1; ++dy)
            p.at(5, 4 + dy) = right;
        return p;
    };
    // Smoothing: right column 64 (g = 443.4) gives 1, 255 (g > 510) and blue 255 alone (g = 510 exactly)
    // leave the pixel black; blue 254 blends by 2 / 510, which still rounds to 0.
    EXPECT_EQ(Filtered(SobelSmooth, column(0, 0, Grey(64))).at(4, 4).Value(), Grey(1).Value());
    EXPECT_EQ(Filtered(SobelSmooth, column(0, 0, Grey(255))).at(4, 4).Value(), Grey(0).Value());
    Picture blue = Picture(9, 9, Grey(0));
    blue.at(5, 4) = ABaseColor(0, 0, 255);
    EXPECT_EQ(Filtered(SobelSmooth, blue).at(4, 4).Value(), Grey(0).Value());
    blue.at(5, 4) = ABaseColor(0, 0, 254);
    EXPECT_EQ(Filtered(SobelSmooth, blue).at(4, 4).Value(), Grey(0).Value());

    // Noise removal: 128 between a column of 0 and a column of 255 is isolated but on a strong outline.
    Picture outline(9, 9, Grey(0));
    for (int y = 0; y < 9; ++y)
        for (int x = 5; x < 9; ++x)
            outline.at(x, y) = Grey(255);
    outline.at(4, 4) = Grey(128);
    EXPECT_EQ(Filtered(ReduceNoise, outline).at(4, 4).Value(), Grey(128).Value());
    // Two neighbouring specks protect each other.
    Picture pair = Spot{0, {{{0, 0}, 100}, {{1, 0}, 100}}}.Make();
    Picture got = Filtered(ReduceNoise, pair);
    EXPECT_EQ(GreyAt(got, 0, 0), 100);
    EXPECT_EQ(GreyAt(got, 1, 0), 100);
}

// The operation classes, run pixel by pixel through the row-window frames, give what the entries give
// row by row in lanes.
TEST(Filters, OperationsPixelByPixelMatchTheEntries)
{
    const double a = std::sqrt(60.0) * 255.0;
    const double k = 12 * 0.75 / (1 - 0.75), soft = 12 * 0.6 / (1 - 0.6);
    ProcedureSharp sharp(k, k - 12);
    ProcedureSoft softening(soft, soft + 12);
    ProcedureSharpEdge sharpEdge;
    ProcedureSoftEdge softEdge;
    SobelSmoothing smoothing(a, 510.0 / a);
    NoiseReduction noise(a, 510.0 / a, 0.2);
    const std::pair<Entry, Entry> pairs[] = {
        {[&](PMemBitmap s, PMemBitmap d) { ExecuteBlockOperation3(s, d, sharp); }, [](PMemBitmap s, PMemBitmap d) { ProcessSharp(s, d, 75); }},
        {[&](PMemBitmap s, PMemBitmap d) { ExecuteBlockOperation3(s, d, softening); }, [](PMemBitmap s, PMemBitmap d) { ProcessSoft(s, d, 60); }},
        {[&](PMemBitmap s, PMemBitmap d) { ExecuteBlockOperation3(s, d, sharpEdge); }, ProcessSharpEdge},
        {[&](PMemBitmap s, PMemBitmap d) { ExecuteBlockOperation3(s, d, softEdge); }, ProcessSoftEdge},
        {[&](PMemBitmap s, PMemBitmap d) { ExecuteBlockOperation3(s, d, smoothing); }, SobelSmooth},
        {[&](PMemBitmap s, PMemBitmap d) { ExecuteBlockOperation5(s, d, noise); }, ReduceNoise},
    };
    const Picture src = Noisy(67, 9, 12);
    for (const auto& [each, entry] : pairs) {
        const Picture want = Filtered(each, src), got = Filtered(entry, src);
        for (std::size_t i = 0; i < got.px.size(); ++i)
            ASSERT_EQ(got.px[i].Value(), want.px[i].Value()) << i;
    }
}

// A run that runs out of memory (here while the destination is sized) never counts as success: every
// entry raises std::bad_alloc.
TEST(Filters, EntriesRaiseWhenTheRunRunsOutOfMemory)
{
    PMemBitmap source = fixture::ToBitmap(Noisy(6, 6, 11));
    struct LimitGuard {
        std::uint64_t saved = Graphics::PixelLimit();
        ~LimitGuard() { Graphics::SetPixelLimit(saved); }
    } guard;
    Graphics::SetPixelLimit(8);
    for (const Filter& f : AllFilters())
        EXPECT_THROW(f.entry(source, CreateMemBitmap()), std::bad_alloc) << f.name;
}
