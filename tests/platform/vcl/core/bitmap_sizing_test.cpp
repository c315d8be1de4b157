#include "platform/vcl/core/bitmap.h"
#include "support/child_process.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

// Height first, then width, from an empty bitmap: the order in which the picture operations size their
// results. The 0-wide step has no rows to keep.
TEST(BitmapSizing, HeightThenWidthFromEmpty)
{
    Graphics::TBitmap b;
    b.SetHeight(3);
    EXPECT_TRUE(b.Empty());
    b.SetWidth(2);
    ASSERT_EQ(b.Width(), 2);
    ASSERT_EQ(b.Height(), 3);
    EXPECT_EQ(static_cast<std::uint32_t*>(b.ScanLine(2))[1], 0u);
}

// Reshaping for a drawing that covers the whole bitmap: the memory stays where the byte size does (a
// quarter turn), a larger size takes new memory, and a size beyond the limit leaves the bitmap untouched.
TEST(BitmapSizing, ReshapeKeepsTheMemoryOfTheSameByteSize)
{
    Graphics::TBitmap b(600, 400);
    static_cast<std::uint32_t*>(b.ScanLine(399))[599] = 0x123456;
    const std::uint8_t* memory = b.Bits();
    b.Reshape(400, 600);
    EXPECT_EQ(b.Width(), 400);
    EXPECT_EQ(b.Height(), 600);
    EXPECT_EQ(b.Bits(), memory);

    Graphics::SetPixelLimit(300000);
    EXPECT_THROW(b.Reshape(600, 600), std::bad_alloc);
    Graphics::SetPixelLimit(Graphics::kDefaultPixelLimit);
    EXPECT_EQ(b.Width(), 400);
    EXPECT_EQ(b.Bits(), memory);
    EXPECT_EQ(static_cast<std::uint32_t*>(b.ScanLine(599))[399], 0x123456u);

    b.Reshape(700, 700);
    EXPECT_EQ(b.Width(), 700);
    EXPECT_EQ(b.ByteSize(), 700u * 700u * 4u);
    b.ScanLine(699);
    b.Reshape(0, 5);
    EXPECT_TRUE(b.Empty());
}

// With reuse on, a large block freed is handed out again for the next of its size, zero-filled for a
// bitmap that is sized (only a reshape, which is drawn over whole, takes it as it is); with reuse off
// nothing is kept.
TEST(BitmapSizing, ReleasedPictureMemoryIsReusedOnlyWhenAskedAndComesBackClean)
{
    struct AReuseOff {
        ~AReuseOff() { Graphics::SetPixelReuse(false); }
    } off;
    const auto fill = [](Graphics::TBitmap& b) {
        for (int y = 0; y < b.Height(); ++y)
            for (int x = 0; x < b.Width(); ++x)
                static_cast<std::uint32_t*>(b.ScanLine(y))[x] = 0xFFFFFFFFu;
    };
    const auto zero = [](const Graphics::TBitmap& b) {
        for (int y = 0; y < b.Height(); ++y)
            for (int x = 0; x < b.Width(); ++x)
                if (static_cast<const std::uint32_t*>(b.ScanLine(y))[x] != 0)
                    return false;
        return true;
    };
    Graphics::SetPixelReuse(true);
    const void* first = nullptr;
    {
        Graphics::TBitmap a(1024, 1024); // 4 MB: a mapping of its own
        fill(a);
        first = a.Bits();
    }
    Graphics::TBitmap b(1024, 1024);
    EXPECT_EQ(b.Bits(), first);
    EXPECT_TRUE(zero(b));

    fill(b);
    b.SetSize(0, 0);
    Graphics::TBitmap c;
    c.Reshape(1024, 1024);
    EXPECT_EQ(c.Bits(), first);

    // Another size maps fresh memory; turning reuse off lets the kept block go.
    c.SetSize(0, 0);
    Graphics::TBitmap d(1024, 2048);
    EXPECT_NE(d.Bits(), first);
    EXPECT_TRUE(zero(d));
    Graphics::SetPixelReuse(false);
    d.SetSize(0, 0);
    Graphics::TBitmap e(1024, 1024);
    EXPECT_TRUE(zero(e));
}

// The block kept for reuse gives way when a block of another size finds no room (under a memory limit,
// the result of a command that failed after it was made): a bitmap that fits alone is still made.
TEST(BitmapSizing, TheKeptBlockMakesRoomForAnotherSize)
{
    if (kUnderAddressSanitizer)
        GTEST_SKIP() << "the sanitizer's shadow memory does not fit under an address-space limit";
    const int result = RunInChild([] {
        Graphics::SetPixelReuse(true);
        // Room for either block (and the huge page each mapping is aligned with), not both.
        if (!LimitAddressSpace(std::size_t(72) << 20))
            return 2;
        { Graphics::TBitmap kept(4096, 4096); } // 64 MB, kept
        Graphics::TBitmap other(4096, 3072);    // 48 MB
        return other.Width() == 4096 ? 0 : 3;
    }, 60000);
    EXPECT_EQ(result, 0) << "1: refused, 2: no limit";
}
