#include "platform/vcl/core/bmpdecoder.h"

#include "bmp_builder.h"
#include "platform/win32/exceptions.h"
#include "platform/vcl/core/bitmap.h"
#include "support/test_data.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

using Graphics::TBitmap;
using testbmp::Build;
using testbmp::Bytes;
using testbmp::BmpLayout;

namespace {

std::uint32_t Px(const TBitmap& b, int x, int y)
{
    std::uint32_t v;
    std::memcpy(&v, static_cast<const std::uint8_t*>(b.ScanLine(y)) + 4 * x, 4);
    return v;
}

// Every pixel of the bitmap, top row first, as 0xSSRRGGBB.
std::vector<std::uint32_t> All(const TBitmap& b)
{
    std::vector<std::uint32_t> out;
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x)
            out.push_back(Px(b, x, y));
    return out;
}

const Bytes kPal4 = {0, 0, 0, 0, 255, 255, 255, 0, 0, 0, 255, 0, 255, 0, 0, 0}; // black, white, red, blue

Bytes ReadFile(const std::filesystem::path& p)
{
    std::ifstream f(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), {});
}

} // namespace

struct GoodCase {
    const char* name;
    BmpLayout layout;
    Graphics::TPixelFormat format;
    std::vector<std::uint32_t> pixels; // top row first
    std::size_t tableSize;
};

TEST(BmpDecoder, DecodesDepthsHeadersAndCompressions)
{
    const GoodCase cases[] = {
        // 1 bit, width 9: two bytes per row plus padding; bottom row stored first.
        {"1 bit", {9, 2, 1, 0, 40, 2, {0, 0, 0, 0, 255, 255, 255, 0}, {},
                   {0x80, 0x80, 0, 0, /*top:*/ 0x00, 0x00, 0, 0}},
         Graphics::pf1bit, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFFFFFF, 0, 0, 0, 0, 0, 0, 0, 0xFFFFFF}, 2},
        // 4 bits with a table of two entries: index 3 lies past it and comes out black.
        {"4 bit short table", {3, 1, 4, 0, 40, 2, {0, 0, 0, 0, 255, 255, 255, 0}, {}, {0x13, 0x10, 0, 0}},
         Graphics::pf4bit, {0xFFFFFF, 0, 0xFFFFFF}, 2},
        {"8 bit top-down", {2, -2, 8, 0, 40, 4, kPal4, {}, {2, 3, 0, 0, 1, 0, 0, 0}},
         Graphics::pf8bit, {0xFF0000, 0x0000FF, 0xFFFFFF, 0}, 4},
        {"24 bit padded", {3, 1, 24, 0, 40, 0, {}, {}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0}},
         Graphics::pf24bit, {0x030201, 0x060504, 0x090807}, 0},
        {"core header", {2, 1, 24, 0, 12, 0, {}, {}, {1, 2, 3, 4, 5, 6, 0, 0}},
         Graphics::pf24bit, {0x030201, 0x060504}, 0},
        {"16 bit 5-5-5", {2, 1, 16, 0, 40, 0, {}, {}, {0xFF, 0x7F, 0x01, 0x00}},
         Graphics::pf15bit, {0xF8F8F8, 0x000008}, 0},
        {"16 bit 5-6-5 fields", {2, 1, 16, 3, 40, 0, {}, {0, 0xF8, 0, 0, 0xE0, 0x07, 0, 0, 0x1F, 0, 0, 0}, {0, 0xF8, 0x20, 0}},
         Graphics::pf16bit, {0xF80000, 0x000400}, 0},
        {"32 bit, alpha dropped", {2, 1, 32, 0, 40, 0, {}, {}, {1, 2, 3, 0xAB, 4, 5, 6, 0xFF}},
         Graphics::pf32bit, {0x030201, 0x060504}, 0},
        {"32 bit fields", {1, 1, 32, 3, 40, 0, {}, {0, 0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0xFF, 0, 0}, {0x44, 0x33, 0x22, 0x11}},
         Graphics::pf32bit, {0x112233}, 0},
        // RLE8 on 4 x 3: a run of 2 red, end of line, a delta of (1, 0), an absolute run of 3 (padded), end
        // of picture. Skipped pixels keep index 0.
        {"RLE8", {4, 3, 8, 1, 40, 4, kPal4, {}, {2, 2, 0, 0, 0, 2, 1, 0, 0, 3, 1, 3, 1, 0, 0, 1}},
         Graphics::pf8bit, {0, 0, 0, 0, 0, 0xFFFFFF, 0x0000FF, 0xFFFFFF, 0xFF0000, 0xFF0000, 0, 0}, 4},
        // RLE4 on 5 x 1: a run of 2 alternating 1 and 2, an absolute run of 3 (3, 1, 2), end of line, end.
        {"RLE4", {5, 1, 4, 2, 40, 4, kPal4, {}, {2, 0x12, 0, 3, 0x31, 0x20, 0, 0, 0, 1}},
         Graphics::pf4bit, {0xFFFFFF, 0xFF0000, 0x0000FF, 0xFFFFFF, 0xFF0000}, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes file = Build(c.layout);
        TBitmap b;
        ASSERT_NO_THROW(Graphics::DecodeBmp(file.data(), file.size(), b));
        EXPECT_EQ(b.PixelFormat(), c.format);
        EXPECT_EQ(b.ColorTable().size(), c.tableSize);
        EXPECT_EQ(All(b), c.pixels);
    }
}

// Every prefix of a valid file is refused or decoded, never read past (the sanitizers watch).
TEST(BmpDecoder, EveryTruncationIsRefusedOrDecoded)
{
    BmpLayout s{5, 3, 4, 2, 40, 4, kPal4, {}, {3, 0x12, 0, 2, 0x31, 0, 0, 0, 0, 2, 2, 1, 3, 0x33, 0, 1}};
    for (Bytes file : {Build(s), Build(BmpLayout{9, 3, 1, 0, 40, 2, {0, 0, 0, 0, 255, 255, 255, 0}, {}, Bytes(24, 0x5A)})}) {
        for (std::size_t n = 0; n < file.size(); ++n) {
            Bytes cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(n));
            TBitmap b;
            try {
                Graphics::DecodeBmp(cut.data(), cut.size(), b);
            } catch (const _TK::ALogicError&) {
            }
        }
    }
}

TEST(BmpDecoder, PixelLimitRefusesBeforeAllocating)
{
    // RLE data of a few bytes can describe a picture of any size: the header alone decides.
    Bytes file = Build(BmpLayout{100000, 100000, 8, 1, 40, 4, kPal4, {}, {0, 1}});
    TBitmap b;
    EXPECT_THROW(Graphics::DecodeBmp(file.data(), file.size(), b), _TK::ALogicError);
    EXPECT_EQ(b.Width(), 0);
    EXPECT_THROW(TBitmap(100000, 100000), std::bad_alloc);
}

TEST(BmpDecoder, OwnDamagedFixturesAreRefused)
{
    int seen = 0;
    for (const auto& e : std::filesystem::directory_iterator(GP_TEST_DATA_DIR "/pictureio/bad")) {
        if (e.path().extension() != ".bmp")
            continue;
        SCOPED_TRACE(e.path().filename().string());
        Bytes file = ReadFile(e.path());
        TBitmap b;
        EXPECT_THROW(Graphics::DecodeBmp(file.data(), file.size(), b), _TK::ALogicError);
        ++seen;
    }
    EXPECT_GT(seen, 20);
}

TEST(BmpDecoder, SuiteBadFilesAreRefusedOrDecodedSafely)
{
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(fixture::BmpSuite("bad"))) {
        Bytes file = ReadFile(e.path());
        TBitmap b;
        try {
            Graphics::DecodeBmp(file.data(), file.size(), b);
        } catch (const _TK::ALogicError&) {
        }
        EXPECT_LE(std::uint64_t(b.Width()) * std::uint64_t(b.Height()), 1u << 20) << e.path();
        ++files;
    }
    EXPECT_EQ(files, 20);
}
