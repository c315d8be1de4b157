#include "picture/Blockoperation.h"
#include "picture/Negaposi.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {

PMemBitmap MakeBitmap(int width, int height)
{
    return PMemBitmap(new Graphics::TBitmap(width, height));
}

ABaseColor& Pixel(const PMemBitmap& b, int x, int y)
{
    return static_cast<ABaseColor*>(b->ScanLine(y))[x];
}

// A picture whose blue byte names its place: 10 y + x.
PMemBitmap NumberedPicture(int width, int height)
{
    PMemBitmap b = MakeBitmap(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            Pixel(b, x, y) = ABaseColor(0, 0, static_cast<std::uint8_t>(10 * y + x));
    return b;
}

int Mirror(int i, int n)
{
    return i < 0 ? -i : i >= n ? 2 * (n - 1) - i : i;
}

// Records the blue values of the 3 x 3 window of every call.
class RecordWindow final : public TBlockOperation3<AColorRGB> {
public:
    std::vector<std::vector<int>> windows;
    ABaseColor operator()(const AColorRGB* previous, AColorRGB* current, AColorRGB* next) override
    {
        std::vector<int> w;
        for (const AColorRGB* row : {previous, static_cast<const AColorRGB*>(current), static_cast<const AColorRGB*>(next)})
            for (int dx = -1; dx <= 1; ++dx)
                w.push_back(static_cast<int>(row[dx].blue));
        windows.push_back(w);
        return ABaseColor(current[0]);
    }
};

TEST(ThreeRowFrame, WindowsMirrorAboutEdgeRowsAndColumns)
{
    for (auto [width, height] : {std::pair{2, 2}, std::pair{3, 4}, std::pair{5, 3}}) {
        SCOPED_TRACE(testing::Message() << width << " x " << height);
        PMemBitmap source = NumberedPicture(width, height);
        PMemBitmap destination = MakeBitmap(7, 9);
        RecordWindow op;
        ASSERT_TRUE(ExecuteBlockOperation3(source, destination, op));
        ASSERT_EQ(op.windows.size(), static_cast<std::size_t>(width * height));
        std::size_t call = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x, ++call) {
                std::vector<int> want;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        want.push_back(10 * Mirror(y + dy, height) + Mirror(x + dx, width));
                EXPECT_EQ(op.windows[call], want) << "pixel " << x << "," << y;
            }
        ASSERT_EQ(destination->Width(), width);
        ASSERT_EQ(destination->Height(), height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                EXPECT_EQ(Pixel(destination, x, y), ABaseColor(0, 0, 10 * y + x));
    }
}

// Carries values forward as error diffusion does: +1 to the right neighbour, +100 straight below, and a
// marker into the margins. Writes reach the following pixels and rows; the fresh mirror rows carry nothing.
class CarryForward final : public TBlockOperation3<AColorRGB> {
public:
    int width = 0;
    int column = 0;
    ABaseColor operator()(const AColorRGB* previous, AColorRGB* current, AColorRGB* next) override
    {
        ABaseColor seen(static_cast<std::uint8_t>(previous[0].blue), static_cast<std::uint8_t>(next[0].blue),
                        static_cast<std::uint8_t>(current[0].blue));
        current[1].blue += 1;
        next[0].blue += 100;
        if (column == 0)
            next[-1].blue += 7;
        column = (column + 1) % width;
        return seen;
    }
};

TEST(ThreeRowFrame, WritesCarryIntoTheFollowingPixelsAndRows)
{
    const int width = 3, height = 4;
    PMemBitmap source = NumberedPicture(width, height);
    PMemBitmap destination = MakeBitmap(1, 1);
    CarryForward op;
    op.width = width;
    ASSERT_TRUE(ExecuteBlockOperation3(source, destination, op));
    auto src = [](int x, int y) { return 10 * y + x; };
    auto carried = [&](int x, int y) { return src(x, y) + (x > 0 ? 1 : 0) + (y > 0 ? 100 : 0); };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            SCOPED_TRACE(testing::Message() << "pixel " << x << "," << y);
            const ABaseColor p = Pixel(destination, x, y);
            EXPECT_EQ(p.blue, carried(x, y));
            // Row 0 sees a separate copy of row 1 above; later rows see the row above as it was left.
            EXPECT_EQ(p.red, y == 0 ? src(x, 1) : carried(x, y - 1));
            // The row below is loaded fresh; for the last row it is row H - 2 again, without carries.
            EXPECT_EQ(p.green, y == height - 1 ? src(x, height - 2) : src(x, y + 1));
        }
    EXPECT_EQ(source->Width(), width); // the source is only read
    EXPECT_EQ(Pixel(source, 2, 3), ABaseColor(0, 0, 32));
}

class Refuse final : public TBlockOperation3<AColorRGB> {
public:
    bool Begin(int, int) override { return false; }
    ABaseColor operator()(const AColorRGB*, AColorRGB*, AColorRGB*) override { return ABaseColor(1, 1, 1); }
};

template <class E>
class ThrowAt final : public TBlockOperation1<ABaseColor> {
public:
    int calls = 0;
    int at = 0;
    ABaseColor Convert(const ABaseColor&) override
    {
        if (++calls == at)
            throw E();
        return ABaseColor(9, 9, 9);
    }
};

class Copy1 final : public TBlockOperation1<AColorRGB> {
public:
    int calls = 0;
    ABaseColor Convert(const AColorRGB& v) override
    {
        ++calls;
        return ABaseColor(v);
    }
};

TEST(BlockDrivers, SizingRefusalAndFailures)
{
    // The destination ends with the source's size whatever it had before.
    Copy1 copy;
    PMemBitmap one = MakeBitmap(1, 1);
    Pixel(one, 0, 0) = ABaseColor(30, 20, 10);
    PMemBitmap destination = MakeBitmap(5, 4);
    ASSERT_TRUE(ExecuteBlockOperation1(one, destination, copy));
    EXPECT_EQ(copy.calls, 1);
    EXPECT_EQ(destination->Width(), 1);
    EXPECT_EQ(destination->Height(), 1);
    EXPECT_EQ(Pixel(destination, 0, 0), ABaseColor(30, 20, 10));

    // A refusing Begin leaves the destination untouched.
    Refuse refuse;
    PMemBitmap untouched = MakeBitmap(3, 3);
    EXPECT_FALSE(ExecuteBlockOperation3(NumberedPicture(4, 4), untouched, refuse));
    EXPECT_EQ(untouched->Width(), 3);

    // Out of memory inside the run stops it with false, the pixels before it written.
    ThrowAt<std::bad_alloc> oom;
    oom.at = 6;
    PMemBitmap partial = MakeBitmap(1, 1);
    EXPECT_FALSE(ExecuteBlockOperation1(NumberedPicture(4, 3), partial, oom));
    EXPECT_EQ(partial->Width(), 4);
    EXPECT_EQ(Pixel(partial, 0, 1), ABaseColor(9, 9, 9));
    EXPECT_EQ(Pixel(partial, 1, 1), ABaseColor(0, 0, 0));
    EXPECT_THROW(RaiseIfStopped(false), std::bad_alloc);

    // Any other failure reaches the caller.
    ThrowAt<_TK::AIOError> broken;
    broken.at = 2;
    EXPECT_THROW(ExecuteBlockOperation1(NumberedPicture(4, 3), MakeBitmap(1, 1), broken), _TK::AIOError);

    // One column or one row: the mirrors stay on the picture.
    RecordWindow record;
    PMemBitmap small = MakeBitmap(2, 2);
    EXPECT_TRUE(ExecuteBlockOperation3(NumberedPicture(1, 5), small, record));
    EXPECT_TRUE(ExecuteBlockOperation3(NumberedPicture(5, 1), small, record));
    EXPECT_EQ(small->Width(), 5);
    EXPECT_EQ(record.windows.size(), 10u);
}

class CountVisits final : public TSearchOperation1<ABaseColor> {
public:
    std::vector<int> seen;
    int stopAt = 0;
    bool Visit(const ABaseColor& pixel) override
    {
        seen.push_back(pixel.blue);
        return static_cast<int>(seen.size()) != stopAt;
    }
};

TEST(BlockDrivers, SearchVisitsInRowOrderAndStopsEarly)
{
    PMemBitmap picture = NumberedPicture(4, 3);
    CountVisits all;
    EXPECT_TRUE(SearchOperation1Driver(picture, all));
    EXPECT_EQ(all.seen, (std::vector<int>{0, 1, 2, 3, 10, 11, 12, 13, 20, 21, 22, 23}));
    CountVisits early;
    early.stopAt = 3;
    EXPECT_FALSE(SearchOperation1Driver(picture, early));
    EXPECT_EQ(early.seen, (std::vector<int>{0, 1, 2}));
}

TEST(NegaPosi, InvertsChannelsAndClearsSpare)
{
    PMemBitmap source = MakeBitmap(2, 1);
    ABaseColor p(30, 20, 10);
    p.spare = 7;
    Pixel(source, 0, 0) = p;
    Pixel(source, 1, 0) = ABaseColor(0, 0, 0);
    PMemBitmap negative = MakeBitmap(0, 0);
    ConvertNegaPosi(source, negative);
    const ABaseColor n = Pixel(negative, 0, 0);
    EXPECT_EQ(n.blue, 245);
    EXPECT_EQ(n.green, 235);
    EXPECT_EQ(n.red, 225);
    EXPECT_EQ(n.spare, 0);
    EXPECT_EQ(Pixel(negative, 1, 0), ABaseColor(255, 255, 255));
    PMemBitmap back = MakeBitmap(0, 0);
    ConvertNegaPosi(negative, back);
    EXPECT_EQ(Pixel(back, 0, 0), ABaseColor(30, 20, 10));
}

} // namespace

namespace {

// A run that runs out of memory (here while the destination is sized) is never reported as success: every
// entry raises std::bad_alloc, and the three-row driver answers false.
TEST(BlockDrivers, EntriesRaiseWhenTheRunRunsOutOfMemory)
{
    PMemBitmap source = NumberedPicture(4, 4);
    const std::uint64_t limit = Graphics::PixelLimit();
    Graphics::SetPixelLimit(8);
    PMemBitmap destination = MakeBitmap(0, 0);
    EXPECT_THROW(ConvertNegaPosi(source, destination), std::bad_alloc);
    RecordWindow op;
    EXPECT_FALSE(ExecuteBlockOperation3(source, destination, op));
    Graphics::SetPixelLimit(limit);
    EXPECT_TRUE(op.windows.empty());
}

} // namespace
