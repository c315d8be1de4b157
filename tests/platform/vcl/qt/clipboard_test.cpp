/*
 * Checks the Qt clipboard backend from both sides: pictures and text put on Qt's clipboard are
 * read through the Vcl calls, and a bitmap set through those calls is read back. SetUp installs
 * the backend, and TearDown detaches it and clears the system clipboard, so each test starts from
 * an empty one.
 */
#include "platform/vcl/qt/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include <gtest/gtest.h>

#include <cstdint>

namespace {

struct QtClipboard : ::testing::Test {
    void SetUp() override { InstallQtClipboard(); }
    void TearDown() override
    {
        Vcl::SetClipboardBackend(nullptr);
        QGuiApplication::clipboard()->clear();
    }
};

TEST_F(QtClipboard, TextIsNoPicture)
{
    QGuiApplication::clipboard()->setText(QStringLiteral("テキスト"));
    Graphics::TBitmap bmp;
    EXPECT_FALSE(Vcl::ClipboardHasBitmap());
    EXPECT_FALSE(Vcl::GetClipboardBitmap(bmp));
    EXPECT_EQ(bmp.Width(), 0);
}

TEST_F(QtClipboard, PalettePicturesArriveAsTheirColours)
{
    // A checkerboard of palette entries 0 and 1, so a misplaced pixel or a swapped colour shows at
    // once.
    QImage indexed(9, 8, QImage::Format_Indexed8);
    indexed.setColorTable({qRgb(10, 20, 30), qRgb(200, 100, 50)});
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 9; ++x)
            indexed.setPixel(x, y, (x + y) % 2);
    QGuiApplication::clipboard()->setImage(indexed);
    ASSERT_TRUE(Vcl::ClipboardHasBitmap());
    Graphics::TBitmap bmp;
    ASSERT_TRUE(Vcl::GetClipboardBitmap(bmp));
    ASSERT_EQ(bmp.Width(), 9);
    ASSERT_EQ(bmp.Height(), 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 9; ++x) {
            // Four bytes a pixel, read here as blue, green, red; the fourth byte is not checked.
            const auto* p = static_cast<const std::uint8_t*>(bmp.ScanLine(y)) + 4 * x;
            const QRgb c = (x + y) % 2 ? qRgb(200, 100, 50) : qRgb(10, 20, 30);
            ASSERT_EQ(p[0], qBlue(c));
            ASSERT_EQ(p[1], qGreen(c));
            ASSERT_EQ(p[2], qRed(c));
        }
}

TEST_F(QtClipboard, SetReplacesTextAndGivesBackTheSameColours)
{
    QGuiApplication::clipboard()->setText(QStringLiteral("old"));
    Graphics::TBitmap src(11, 8);
    // Bytes wrap modulo 256, so i = 9 gives 266, stored as 10, and neighbouring bytes differ.
    for (std::size_t i = 0; i < src.ByteSize(); ++i)
        src.Bits()[i] = static_cast<std::uint8_t>(i * 29 + 5);
    ASSERT_TRUE(Vcl::SetClipboardBitmap(src));
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_FALSE(data->hasText());
    Graphics::TBitmap back;
    ASSERT_TRUE(Vcl::GetClipboardBitmap(back));
    ASSERT_EQ(back.Width(), 11);
    ASSERT_EQ(back.Height(), 8);
    for (std::size_t i = 0; i < src.ByteSize(); ++i) {
        // Every fourth byte, index 3 of each pixel, is left out of the comparison.
        if (i % 4 != 3) {
            ASSERT_EQ(back.Bits()[i], src.Bits()[i]) << i;
        }
    }
}

} // namespace
