/*
 * Checks copying pictures to the clipboard and pasting them back, against an in-process backend
 * that the fixture installs before each test and removes after it. Paste accepts only 32-bit
 * pictures of at least 8 by 8 and clears the fourth byte of every pixel. Every paste failure
 * surfaces as _TK::ALogicError, except running out of memory, which stays std::bad_alloc. Whether
 * a picture is on offer is asked of the backend once at install and once at each change
 * notification, then answered from the stored state; the program's own copy counts as a change
 * without asking.
 */
#include "picture/Clipboard.h"

#include "platform/win32/exceptions.h"
#include "platform/vcl/core/clipboard.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <new>
#include <stdexcept>
#include <vector>

namespace {

// An in-process clipboard: a picture of 32-bit pixels, or text (no picture). It counts the questions
// whether it holds a picture, and reports another owner's picture as the toolkit reports a change.
class FakeClipboard : public Vcl::TClipboardBackend {
public:
    // Counts every presence query so tests can tell a real question from a stored answer; with
    // refuse set it throws, as a failing toolkit would.
    bool HasBitmap() override
    {
        ++asked;
        if (refuse)
            throw std::runtime_error("toolkit");
        return hasPicture;
    }
    // Runs the onRead hook first, so a test can empty or break the clipboard between the presence
    // check and the read; the stored bytes are copied straight into the resized bitmap.
    bool GetBitmap(Graphics::TBitmap& bitmap) override
    {
        if (onRead)
            onRead();
        if (!hasPicture)
            return false;
        bitmap.SetSize(w, h);
        std::memcpy(bitmap.Bits(), pixels.data(), pixels.size());
        return true;
    }
    // With refuse set it reports failure and keeps the old content.
    bool SetBitmap(const Graphics::TBitmap& bitmap) override
    {
        if (refuse)
            return false;
        hasPicture = true;
        w = bitmap.Width();
        h = bitmap.Height();
        pixels.assign(bitmap.Bits(), bitmap.Bits() + bitmap.ByteSize());
        return true;
    }
    // Fills each pixel's fourth byte with alpha and the other bytes with i * 7 truncated to a
    // byte, then signals a change so the stored picture state is refreshed.
    void Put(int width, int height, unsigned char alpha)
    {
        hasPicture = true;
        w = width;
        h = height;
        pixels.resize(std::size_t(w) * h * 4);
        for (std::size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = i % 4 == 3 ? alpha : static_cast<unsigned char>(i * 7);
        Vcl::ClipboardChanged();
    }

    bool hasPicture = false, refuse = false;
    int asked = 0;
    int w = 0, h = 0;
    std::vector<unsigned char> pixels;
    std::function<void()> onRead;
};

// Installing the fake in SetUp and clearing it in TearDown keeps the global backend from pointing
// at a destroyed fake after the test.
class Clipboard : public ::testing::Test {
protected:
    void SetUp() override { Vcl::SetClipboardBackend(&fake); }
    void TearDown() override { Vcl::SetClipboardBackend(nullptr); }
    FakeClipboard fake;
};

PMemBitmap Sized(int w, int h)
{
    PMemBitmap bmp = CreateMemBitmap();
    bmp->SetSize(w, h);
    return bmp;
}

TEST_F(Clipboard, PasteTakesPicturesOfAtLeast8x8WithSpare0)
{
    const struct {
        int w, h;
        bool accepted;
    } cases[] = {{8, 8, true}, {7, 7, false}, {7, 8, false}, {8, 7, false}, {300, 9, true}};
    for (const auto& c : cases) {
        fake.Put(c.w, c.h, 0xFF);
        PMemBitmap dst = CreateMemBitmap();
        if (!c.accepted) {
            EXPECT_THROW(PasteFromClipboard(dst), _TK::ALogicError) << c.w << " x " << c.h;
            continue;
        }
        PasteFromClipboard(dst);
        ASSERT_EQ(dst->Width(), c.w);
        ASSERT_EQ(dst->Height(), c.h);
        EXPECT_EQ(dst->PixelFormat(), Graphics::pf32bit);
        // Put wrote alpha 0xFF, and paste must leave the fourth byte 0, so the expected bytes are
        // the fake's with every fourth byte, from index 3, set to 0.
        std::vector<unsigned char> expected = fake.pixels;
        for (std::size_t i = 3; i < expected.size(); i += 4)
            expected[i] = 0;
        EXPECT_EQ(std::vector<unsigned char>(dst->Bits(), dst->Bits() + dst->ByteSize()), expected);
    }
}

TEST_F(Clipboard, PasteFailuresAreLogicErrorsExceptMemory)
{
    // Text only (no picture): refused, the destination untouched.
    PMemBitmap dst = Sized(9, 9);
    EXPECT_THROW(PasteFromClipboard(dst), _TK::ALogicError);
    EXPECT_EQ(dst->Width(), 9);
    // No clipboard at all.
    Vcl::SetClipboardBackend(nullptr);
    EXPECT_THROW(PasteFromClipboard(dst), _TK::ALogicError);
    Vcl::SetClipboardBackend(&fake);
    // The picture vanished between the test and the read; the toolkit failed; memory ran out.
    fake.Put(8, 8, 0);
    // The hook runs inside GetBitmap, so the stored state still says a picture is there while the
    // read finds none.
    fake.onRead = [this] { fake.hasPicture = false; };
    EXPECT_THROW(PasteFromClipboard(dst), _TK::ALogicError);
    fake.hasPicture = true;
    fake.onRead = [] { throw std::runtime_error("toolkit"); };
    EXPECT_THROW(PasteFromClipboard(dst), _TK::ALogicError);
    fake.onRead = [] { throw std::bad_alloc(); };
    EXPECT_THROW(PasteFromClipboard(dst), std::bad_alloc);
}

TEST_F(Clipboard, ThePictureStateIsTakenAtEachChangeNotAtEachQuestion)
{
    const int installed = fake.asked;
    // Installing the backend in SetUp asks the presence question exactly once.
    EXPECT_EQ(installed, 1);
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(Vcl::ClipboardHasBitmap());
    fake.Put(8, 8, 0);
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(Vcl::ClipboardHasBitmap());
    // The five questions before and after Put cost nothing; only the change signalled by Put asked
    // again.
    EXPECT_EQ(fake.asked, installed + 1);
    // Text from another program; then the program's own copy, which counts without a question.
    fake.hasPicture = false;
    Vcl::ClipboardChanged();
    EXPECT_FALSE(Vcl::ClipboardHasBitmap());
    PMemBitmap src = Sized(8, 8);
    CopyToClipboard(src);
    EXPECT_TRUE(Vcl::ClipboardHasBitmap());
    // The second extra question came from the change at the line above the text check; the copy
    // itself raised the state without asking.
    EXPECT_EQ(fake.asked, installed + 2);
    // A backend that cannot answer at a change offers nothing to paste.
    fake.refuse = true;
    Vcl::ClipboardChanged();
    // HasBitmap throws under refuse, and that change leaves the state at no picture.
    EXPECT_FALSE(Vcl::ClipboardHasBitmap());
    Vcl::SetClipboardBackend(nullptr);
    EXPECT_FALSE(Vcl::ClipboardHasBitmap());
}

TEST_F(Clipboard, CopyReplacesTheContentAndPastesBackTheSamePixels)
{
    PMemBitmap src = Sized(10, 8);
    for (std::size_t i = 0; i < src->ByteSize(); ++i)
        src->Bits()[i] = i % 4 == 3 ? 0 : static_cast<unsigned char>(i * 13 + 1);
    CopyToClipboard(src);
    PMemBitmap back = CreateMemBitmap();
    PasteFromClipboard(back);
    ASSERT_EQ(back->Width(), 10);
    ASSERT_EQ(back->Height(), 8);
    EXPECT_EQ(std::memcmp(back->Bits(), src->Bits(), src->ByteSize()), 0);

    fake.refuse = true;
    // A backend that refuses to store, and a missing backend, both surface as std::bad_alloc.
    EXPECT_THROW(CopyToClipboard(src), std::bad_alloc);
    Vcl::SetClipboardBackend(nullptr);
    fake.refuse = false;
    EXPECT_THROW(CopyToClipboard(src), std::bad_alloc);
}

} // namespace
