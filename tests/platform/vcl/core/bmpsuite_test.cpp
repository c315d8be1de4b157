// The well-formed files of the public BMP suite decode to the pixels that Qt's own BMP reader gives.
#include "platform/win32/exceptions.h"
#include "platform/vcl/core/bitmap.h"
#include "platform/vcl/core/bmpdecoder.h"
#include "support/test_data.h"

#include <QImage>
#include <QImageReader>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

TEST(BmpSuite, GoodFilesMatchQtReader)
{
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(fixture::BmpSuite("good"))) {
        SCOPED_TRACE(e.path().filename().string());
        std::ifstream f(e.path(), std::ios::binary);
        std::vector<std::uint8_t> data(std::istreambuf_iterator<char>(f), {});
        Graphics::TBitmap b;
        ASSERT_NO_THROW(Graphics::DecodeBmp(data.data(), data.size(), b));
        QImageReader reader(QString::fromStdString(e.path().string()));
        // RGB32 stores each pixel as a 32-bit 0xFFRRGGBB word, the same colour layout as the
        // decoder's, so rows compare word for word once the top byte is masked off.
        QImage expected = reader.read().convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(expected.isNull());
        ASSERT_EQ(b.Width(), expected.width());
        ASSERT_EQ(b.Height(), expected.height());
        int differing = 0;
        for (int y = 0; y < b.Height(); ++y) {
            const auto* ours = static_cast<const std::uint32_t*>(b.ScanLine(y));
            const auto* qt = reinterpret_cast<const std::uint32_t*>(expected.constScanLine(y));
            for (int x = 0; x < b.Width(); ++x) {
                // The decoder's spare top byte must stay zero, whatever alpha the file holds.
                EXPECT_EQ(ours[x] >> 24, 0u);
                // Only the first three differing pixels of a file are reported, so a wholly wrong
                // file does not flood the output.
                if (ours[x] != (qt[x] & 0x00FFFFFFu) && ++differing <= 3)
                    ADD_FAILURE() << "pixel " << x << "," << y << std::hex << ": " << ours[x] << " vs " << (qt[x] & 0xFFFFFF);
            }
        }
        ++files;
    }
    // The count pins the fixture set: a lost or added file fails here.
    EXPECT_EQ(files, 27);
}
