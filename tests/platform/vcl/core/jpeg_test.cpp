#include "platform/vcl/core/jpeg.h"

#include "platform/win32/exceptions.h"
#include "platform/vcl/core/stream.h"

#include <cstdio>
#include <jpeglib.h>

#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

using Graphics::TBitmap;
using Graphics::TJPEGImage;
using Bytes = std::vector<std::uint8_t>;

namespace {

void Fill(TBitmap& b)
{
    for (int y = 0; y < b.Height(); ++y) {
        auto* p = static_cast<std::uint8_t*>(b.ScanLine(y));
        for (int x = 0; x < b.Width(); ++x) {
            p[4 * x + 0] = static_cast<std::uint8_t>(x * 8);
            p[4 * x + 1] = static_cast<std::uint8_t>(y * 8);
            p[4 * x + 2] = static_cast<std::uint8_t>(128 + x * 2);
            p[4 * x + 3] = 0x77; // must not leak into anything
        }
    }
}

Bytes Encode(int quality, bool gray, bool progressive, int w = 32, int h = 24)
{
    TBitmap b(w, h);
    Fill(b);
    TJPEGImage j;
    j.SetCompressionQuality(quality);
    j.SetGrayscale(gray);
    j.SetProgressiveEncoding(progressive);
    j.Assign(b);
    j.Compress();
    return j.Data();
}

void Load(TJPEGImage& j, const Bytes& data)
{
    Classes::TMemoryStream s;
    s.WriteBuffer(data.data(), data.size());
    s.Seek(0, Classes::soBeginning);
    j.LoadFromStream(s);
}

// Decodes into a bitmap whose bytes were all 0xFF before.
std::unique_ptr<TBitmap> Decode(const Bytes& data)
{
    TJPEGImage j;
    Load(j, data);
    auto out = std::make_unique<TBitmap>(j.Width(), j.Height());
    std::memset(out->Bits(), 0xFF, out->ByteSize());
    j.Draw(*out);
    return out;
}

// A JPEG written by libjpeg directly, for kinds our encoder never makes.
Bytes RawEncode(J_COLOR_SPACE space, int components, const jpeg_scan_info* scans, int scanCount)
{
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = 16;
    c.image_height = 16;
    c.input_components = components;
    c.in_color_space = space;
    jpeg_set_defaults(&c);
    if (scans) {
        c.scan_info = scans;
        c.num_scans = scanCount;
    }
    jpeg_start_compress(&c, TRUE);
    std::vector<std::uint8_t> row(16 * static_cast<std::size_t>(components), 100);
    while (c.next_scanline < c.image_height) {
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    Bytes data(out, out + size);
    std::free(out);
    return data;
}

std::size_t FindMarker(const Bytes& d, std::uint8_t marker, std::size_t from = 0)
{
    for (std::size_t i = from; i + 1 < d.size(); ++i)
        if (d[i] == 0xFF && d[i + 1] == marker)
            return i;
    return d.size();
}

} // namespace

TEST(Jpeg, ColourRoundTripClearsSpareAndKeepsColours)
{
    TBitmap src(32, 24);
    Fill(src);
    auto decoded = Decode(Encode(100, false, false));
    const TBitmap& out = *decoded;
    ASSERT_EQ(out.Width(), 32);
    ASSERT_EQ(out.Height(), 24);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 32; ++x) {
            auto* a = static_cast<const std::uint8_t*>(src.ScanLine(y)) + 4 * x;
            auto* b = static_cast<const std::uint8_t*>(out.ScanLine(y)) + 4 * x;
            for (int c = 0; c < 3; ++c)
                ASSERT_NEAR(a[c], b[c], 6) << x << "," << y;
            ASSERT_EQ(b[3], 0);
        }
}

TEST(Jpeg, GreyOutputProgressiveAndQuality)
{
    Bytes grey = Encode(90, true, false);
    TJPEGImage j;
    Load(j, grey);
    EXPECT_TRUE(j.GrayData());
    auto decoded = Decode(grey);
    const TBitmap& out = *decoded;
    for (int y = 0; y < out.Height(); ++y)
        for (int x = 0; x < out.Width(); ++x) {
            auto* p = static_cast<const std::uint8_t*>(out.ScanLine(y)) + 4 * x;
            ASSERT_TRUE(p[0] == p[1] && p[1] == p[2] && p[3] == 0);
        }
    Bytes colour = Encode(90, false, false);
    Load(j, colour);
    EXPECT_FALSE(j.GrayData());

    EXPECT_LT(FindMarker(Encode(90, false, true), 0xC2), colour.size()); // progressive frame
    EXPECT_EQ(FindMarker(colour, 0xC2), colour.size());
    EXPECT_LT(Encode(10, false, false, 64, 64).size(), Encode(95, false, false, 64, 64).size());
}

TEST(Jpeg, HeaderRefusals)
{
    Bytes good = Encode(90, false, false);
    Bytes twelveBit = good;
    twelveBit.at(FindMarker(good, 0xC0) + 4) = 12; // sample precision of the frame header
    Bytes huge = good;
    std::size_t sof = FindMarker(good, 0xC0);
    huge.at(sof + 5) = huge.at(sof + 7) = 0xFF; // 65 000-odd by 65 000-odd
    Bytes cmyk = RawEncode(JCS_CMYK, 4, nullptr, 0);
    const Bytes cases[] = {{}, Bytes{'h', 'e', 'l', 'l', 'o'}, Bytes(good.begin(), good.begin() + 40), twelveBit, huge, cmyk};
    for (const auto& c : cases) {
        TJPEGImage j;
        EXPECT_THROW(Load(j, c), _TK::ALogicError);
    }
}

TEST(Jpeg, DamagedDataDecodesWithWarningsAndScansAreCapped)
{
    Bytes good = Encode(90, false, false, 64, 64);
    // Cut inside the entropy data: the rest comes out grey, no failure.
    Bytes cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2));
    EXPECT_EQ(Decode(cut)->Width(), 64);
    // Garbage inside the entropy data.
    Bytes noisy = good;
    for (std::size_t i = FindMarker(good, 0xDA) + 20; i < noisy.size() - 2; i += 7)
        noisy[i] = static_cast<std::uint8_t>(i * 31);
    TJPEGImage n;
    Load(n, noisy);
    TBitmap nb(64, 64);
    try {
        n.Draw(nb);
    } catch (const _TK::ALogicError&) {
    }

    // One scan per component and coefficient: 1 + 3 x 63 scans.
    std::vector<jpeg_scan_info> scans;
    scans.push_back({3, {0, 1, 2, 0}, 0, 0, 0, 0});
    for (int c = 0; c < 3; ++c)
        for (int k = 1; k < 64; ++k)
            scans.push_back({1, {c, 0, 0, 0}, k, k, 0, 0});
    Bytes many = RawEncode(JCS_RGB, 3, scans.data(), static_cast<int>(scans.size()));
    TJPEGImage m;
    Load(m, many);
    TBitmap mb(16, 16);
    EXPECT_THROW(m.Draw(mb), _TK::ALogicError);
    scans.resize(64); // the DC scan and component 0's 63: under the cap
    Bytes fewer = RawEncode(JCS_RGB, 3, scans.data(), 64);
    TJPEGImage f;
    Load(f, fewer);
    EXPECT_NO_THROW(f.Draw(mb));
}

// A progressive file whose third scan holds an end-of-image marker in its data loses that scan and every
// later one; the decoder fills the missing coefficients as the library's tools do, so the picture equals
// what Qt's reader (over the same library) gives, pixel for pixel, as the sound file does.
TEST(Jpeg, DamagedProgressiveFileDecodesAsOtherReadersOfTheLibrary)
{
    const Bytes sound = Encode(90, false, true, 96, 64);
    std::size_t scan = FindMarker(sound, 0xDA);
    for (int n = 1; n < 3; ++n)
        scan = FindMarker(sound, 0xDA, scan + 2);
    ASSERT_LT(scan + 40, sound.size());
    Bytes damaged = sound;
    const std::size_t data = scan + 2 + (std::size_t(sound[scan + 2]) << 8 | sound[scan + 3]);
    damaged[data + 8] = 0xFF;
    damaged[data + 9] = 0xD9;

    const Bytes* const files[] = {&sound, &damaged};
    for (const Bytes* file : files) {
        SCOPED_TRACE(file == &sound ? "sound" : "damaged");
        auto ours = Decode(*file);
        const QImage qt = QImage::fromData(file->data(), static_cast<int>(file->size()), "JPEG")
                              .convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(qt.size(), QSize(ours->Width(), ours->Height()));
        int differing = 0;
        for (int y = 0; y < qt.height(); ++y) {
            const auto* a = static_cast<const std::uint32_t*>(ours->ScanLine(y));
            const auto* b = reinterpret_cast<const std::uint32_t*>(qt.constScanLine(y));
            for (int x = 0; x < qt.width(); ++x)
                differing += a[x] != (b[x] & 0x00FFFFFFu);
        }
        EXPECT_EQ(differing, 0);
    }
    EXPECT_NE(std::memcmp(Decode(sound)->Bits(), Decode(damaged)->Bits(), Decode(sound)->ByteSize()), 0)
        << "the damage costs the picture something";
}

TEST(Jpeg, MoreThanTheDecoderMayUseIsALackOfMemory)
{
    // A progressive colour picture of 16000 x 16000 without subsampling needs 1.5 GB of coefficients,
    // over the decoder's cap: refused as memory when decoding starts, before any scan is read.
    std::vector<jpeg_scan_info> scans{{3, {0, 1, 2, 0}, 0, 0, 0, 0}};
    for (int c = 0; c < 3; ++c)
        scans.push_back({1, {c, 0, 0, 0}, 1, 63, 0, 0});
    Bytes big = RawEncode(JCS_RGB, 3, scans.data(), static_cast<int>(scans.size()));
    const std::size_t sof = FindMarker(big, 0xC2);
    ASSERT_LT(sof, big.size());
    big.at(sof + 5) = big.at(sof + 7) = 0x3E; // 16000
    big.at(sof + 6) = big.at(sof + 8) = 0x80;
    big.at(sof + 11) = 0x11; // the first component sampled like the others
    TJPEGImage j;
    Load(j, big);
    EXPECT_EQ(j.Width(), 16000);
    TBitmap target(16, 16);
    EXPECT_THROW(j.Draw(target), std::bad_alloc);
}
