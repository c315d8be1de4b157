// Copying the selection and pasting pictures into a window, from the internal buffer and the clipboard.
#include "file_fixture.h"

#include "platform/vcl/qt/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>

namespace {

// Fixture that installs the Qt clipboard backend for each test and removes it afterwards, so
// copies and pastes go through the test application's QClipboard.
struct Clipboard : AFileTest {
    void SetUp() override
    {
        AFileTest::SetUp();
        // Installed after the base SetUp, so it is in place before any window is made.
        InstallQtClipboard();
    }
    void TearDown() override
    {
        // Cleared before the base TearDown, so no later test inherits this backend.
        Vcl::SetClipboardBackend(nullptr);
        AFileTest::TearDown();
    }
    // A window holding a picture with the selection left 2, top 3, right 12, bottom 11.
    TFormPainter* WithSelection(const PMemBitmap& picture)
    {
        TFormPainter* w = NewWindow();
        Hold(w, picture, 2, Name("a.bmp"), false);
        w->FramePainter->ShowRegion();
        // Right and bottom are exclusive: left 2, top 3, right 12, bottom 11 gives a 10 by 8 block
        // starting at column 2 and row 3, which is what Cut(picture, 2, 3, 10, 8) produces in the
        // tests.
        w->FramePainter->SetRegion(RECT{2, 3, 12, 11});
        return w;
    }
    // Copies a width by height block from (left, top) of b into a new bitmap, row by row at four
    // bytes per pixel; nothing is bounds-checked, so the block must lie inside b.
    static PMemBitmap Cut(const PMemBitmap& b, int left, int top, int width, int height)
    {
        PMemBitmap out = CreateMemBitmap();
        out->SetSize(width, height);
        for (int y = 0; y < height; ++y)
            std::memcpy(out->ScanLine(y), static_cast<const std::uint8_t*>(b->ScanLine(top + y)) + 4 * left, 4 * width);
        return out;
    }
    // What a pasted picture gives the window.
    void ExpectPasted(TFormPainter* w, const PMemBitmap& expected)
    {
        // A successful paste must show no message box.
        EXPECT_TRUE(boxes.empty());
        ASSERT_TRUE(w->Picture);
        EXPECT_TRUE(SamePixels(w->Picture->GetBitmap(), expected));
        EXPECT_EQ(w->Picture->colorMode, 1); // full colour, whatever it was
        EXPECT_TRUE(w->IsModified());        // no file name yet
        EXPECT_EQ(w->StatusBar->PanelText(0), u"変更"_qs);
        EXPECT_EQ(w->FramePainter->Zoom, dsS0100);
        EXPECT_FALSE(w->FramePainter->RegionShown);
        EXPECT_FALSE(w->CanUndo());
        // Clearing first leaves only what the paste posted; processEvents delivers it, and exactly
        // one caption message must arrive.
        host->messages.clear();
        QCoreApplication::processEvents();
        ASSERT_EQ(host->messages.size(), 1u);
        EXPECT_EQ(host->messages[0].message, WM_PAINTERCAPTION);
    }
};

std::string Refused(std::u8string_view title)
{
    return Sjis(title) + Sjis(u8"\n画像の読み込みに失敗しました。\n画像データの構造を認識できません。\n"
                              u8"また、8 * 8 ピクセルより小さい画像を扱うこともできません。");
}

TEST_F(Clipboard, TheSelectionThroughTheBufferIntoANewWindow)
{
    const PMemBitmap picture = Bitmap(20, 16);
    TFormPainter* source = WithSelection(picture);
    PMemBitmap buffer;
    // The handle receives only the 10 by 8 selection, not the whole 20 by 16 picture.
    ASSERT_TRUE(source->CopyToBuffer(buffer));
    const PMemBitmap selection = Cut(picture, 2, 3, 10, 8);
    EXPECT_TRUE(SamePixels(buffer, selection));

    TFormPainter* target = NewWindow();
    ASSERT_TRUE(target->PasteFromBuffer(buffer));
    ExpectPasted(target, selection);
    // The window holds a copy of its own.
    std::memset(buffer->Bits(), 0xFF, buffer->ByteSize());
    EXPECT_TRUE(SamePixels(target->Picture->GetBitmap(), selection));
}

TEST_F(Clipboard, TheSelectionThroughTheClipboardIntoANewWindow)
{
    const PMemBitmap picture = Bitmap(20, 16);
    TFormPainter* source = WithSelection(picture);
    // Putting text on the clipboard first shows that the copy replaces what was there: afterwards
    // the clipboard holds no text.
    QGuiApplication::clipboard()->setText("replaced");
    ASSERT_TRUE(source->CopyToClipboard());
    EXPECT_TRUE(QGuiApplication::clipboard()->text().isEmpty());

    TFormPainter* target = NewWindow();
    ASSERT_TRUE(target->PasteFromClipboard());
    ExpectPasted(target, Cut(picture, 2, 3, 10, 8));
}

TEST_F(Clipboard, TextOrTooSmallPicturesAreRefused)
{
    // At 4 by 4 the image is below the 8 by 8 minimum, so it is refused even though it loads.
    QImage small(4, 4, QImage::Format_RGB32);
    small.fill(Qt::blue);
    // Each entry fills the clipboard in a different way, and both must end in the same refusal
    // box.
    const std::function<void()> clipboards[] = {
        [] { QGuiApplication::clipboard()->setText("text only"); },
        [small] { QGuiApplication::clipboard()->setImage(small); },
    };
    for (const auto& fill : clipboards) {
        fill();
        TFormPainter* w = NewWindow();
        // Cleared after NewWindow, so only boxes raised by the paste are counted.
        boxes.clear();
        EXPECT_FALSE(w->PasteFromClipboard());
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, Refused(u8"<クリップボードから貼り付け>")); // no file name in it
        EXPECT_EQ(boxes[0].flags, MB_OK | MB_ICONWARNING);
        EXPECT_FALSE(w->Picture);
        EXPECT_EQ(w->StatusBar->PanelText(0), "");
    }

    // One side is short by a pixel in each direction, plus a null handle; all three are refused
    // with the buffer's title.
    const PMemBitmap narrow[] = {Bitmap(7, 8), Bitmap(8, 7), PMemBitmap()};
    for (const PMemBitmap& b : narrow) {
        TFormPainter* w = NewWindow();
        boxes.clear();
        EXPECT_FALSE(w->PasteFromBuffer(b));
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, Refused(u8"<バッファから貼り付け>"));
        EXPECT_FALSE(w->Picture);
    }
    // Eight by eight is enough.
    TFormPainter* w = NewWindow();
    // The 8 by 8 minimum is inclusive.
    EXPECT_TRUE(w->PasteFromBuffer(Bitmap(8, 8)));
}

} // namespace
