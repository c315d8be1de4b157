#include "painter_fixture.h"

#include "ui/picture/frame/PainterFrame.h"
#include "platform/vcl/core/screen.h"
#include "platform/vcl/qt/input.h"
#include "platform/vcl/qt/runtime_env.h"

#include <QApplication>
#include <QImage>
#include <QPaintEvent>
#include <QScreen>
#include <QPixmap>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

namespace {

// A picture whose every pixel tells where it came from: blue = x, green = y, red = 0x40.
PMemBitmap MakePicture(int width, int height)
{
    PMemBitmap b = CreateMemBitmap();
    b->SetSize(width, height);
    for (int y = 0; y < height; ++y) {
        auto* row = static_cast<std::uint8_t*>(b->ScanLine(y));
        for (int x = 0; x < width; ++x) {
            row[4 * x] = static_cast<std::uint8_t>(x);
            row[4 * x + 1] = static_cast<std::uint8_t>(y);
            row[4 * x + 2] = 0x40;
            row[4 * x + 3] = 0;
        }
    }
    return b;
}

std::uint32_t PixelAt(const Graphics::TBitmap& b, int x, int y)
{
    std::uint32_t v;
    std::memcpy(&v, static_cast<const std::uint8_t*>(b.ScanLine(y)) + 4 * x, 4);
    return v;
}

// What the image paints: the pixels it shows with the selection's frame over them, spare bytes 0.
std::unique_ptr<Graphics::TBitmap> Painted(const ARegionImage* image)
{
    const Graphics::TBitmap& shown = image->Shown();
    const QImage painted = image->Rendered(QRect(0, 0, shown.Width(), shown.Height()));
    auto b = std::make_unique<Graphics::TBitmap>(shown.Width(), shown.Height());
    for (int y = 0; y < b->Height(); ++y)
        for (int x = 0; x < b->Width(); ++x)
            static_cast<std::uint32_t*>(b->ScanLine(y))[x] = painted.pixel(x, y) & 0xFFFFFFu;
    return b;
}

struct Frame : ::testing::Test {
    void SetUp() override
    {
        TestTempDir();
        host = std::make_unique<QWidget>();
        frame = new TFramePainter(host.get());
        frame->setGeometry(0, 0, 400, 300);
        host->resize(400, 300);
        host->show();
        QApplication::processEvents();
    }
    void TearDown() override { Vcl::SetScreenCursor(Vcl::crDefault); }

    std::unique_ptr<QWidget> host;
    TFramePainter* frame = nullptr;
};

TEST_F(Frame, DisplaySizesAndPlacement)
{
    struct Case {
        int w, h;
        DisplaySize zoom;
        int dw, dh, left, top;
    } cases[] = {
        {100, 50, dsAdjust, 400, 200, 0, 50},   // s = min(4, 6)
        {1000, 600, dsAdjust, 400, 240, 0, 30}, // reduces too
        {101, 40, dsS0025, 25, 10, 187, 145},
        {101, 41, dsS0050, 50, 20, 175, 140},
        {100, 50, dsS0100, 100, 50, 150, 125},
        {100, 50, dsS0200, 200, 100, 100, 100},
        {150, 100, dsS0400, 600, 400, 0, 0}, // larger than the frame: top-left corner
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " zoom " << int(c.zoom));
        frame->SetPictureZoom(MakePicture(c.w, c.h), c.zoom, false);
        EXPECT_EQ(frame->Image->Width(), c.dw);
        EXPECT_EQ(frame->Image->Height(), c.dh);
        EXPECT_EQ(frame->Image->Shown().Width(), c.dw);
        EXPECT_EQ(frame->Image->Shown().Height(), c.dh);
        EXPECT_EQ(frame->Image->Left(), c.left);
        EXPECT_EQ(frame->Image->Top(), c.top);
        EXPECT_EQ(frame->HorzScrollBar.Showing(), c.dw > 400);
    }
    frame->SetPictureZoom(PMemBitmap(), dsS0100, false);
    EXPECT_EQ(frame->Image->Width(), 0);
    EXPECT_EQ(frame->Image->Shown().Width(), 0);
}

TEST_F(Frame, DisplayedPixelsAreCopiesOrNearestNeighbours)
{
    PMemBitmap picture = MakePicture(40, 30);
    frame->SetPictureZoom(picture, dsS0100, false);
    EXPECT_TRUE(SamePixels(frame->Image->Shown(), *picture));
    frame->SetPictureZoom(picture, dsS0200, false);
    const Graphics::TBitmap& shown = frame->Image->Shown();
    for (int y = 0; y < 60; y += 7)
        for (int x = 0; x < 80; x += 5)
            EXPECT_EQ(PixelAt(shown, x, y), PixelAt(*picture, x / 2, y / 2)) << x << "," << y;
    frame->SetPictureZoom(picture, dsS0050, false);
    EXPECT_EQ(PixelAt(frame->Image->Shown(), 3, 4), PixelAt(*picture, 7, 9));
    // The frame never draws into the bitmap it shows.
    EXPECT_TRUE(SamePixels(*picture, *MakePicture(40, 30)));
}

TEST_F(Frame, AtFullSizeTheImageShowsThePicturesOwnPixels)
{
    // A large picture is held once: the image shows its pixel memory and keeps no bitmap of its own, also
    // after a scaled size has given it one; a selection drawn and moved over it never writes into it.
    PMemBitmap picture = MakePicture(120, 90);
    const PMemBitmap pristine = MakePicture(120, 90);
    for (DisplaySize before : {dsS0100, dsS0050}) {
        SCOPED_TRACE(int(before));
        frame->SetPictureZoom(picture, before, false);
        frame->SetPictureZoom(picture, dsS0100, false);
        EXPECT_EQ(frame->Image->Shown().Bits(), picture->Bits());
        EXPECT_EQ(frame->Image->Picture().ByteSize(), 0u);
        frame->ShowRegion();
        frame->SetRegion(RECT{10, 20, 50, 40});
        frame->SetRegionLeft(30);
        frame->SetRegionBottom(89);
        QApplication::processEvents();
        // The corner just outside the selection is painted inverted, in the picture it is not.
        const std::uint32_t corner = PixelAt(*picture, 29, 19);
        EXPECT_EQ(frame->Image->grab().toImage().pixel(29, 19) & 0xFFFFFFu, corner ^ 0xFFFFFFu);
        EXPECT_TRUE(SamePixels(*picture, *pristine));
        frame->HideRegion();
        EXPECT_TRUE(SamePixels(*Painted(frame->Image), *picture));
    }
    // A picture shown again after its pixels changed in place shows them (nothing stale is kept).
    static_cast<std::uint8_t*>(picture->ScanLine(5))[4 * 6] = 0xEE;
    frame->SetPicture(picture, true, false);
    EXPECT_EQ(PixelAt(*Painted(frame->Image), 6, 5) & 0xFF, 0xEEu);
    // Another size shows a copy of its own again, and nothing at all lets the picture go.
    frame->SetPictureZoom(picture, dsS0200, false);
    EXPECT_EQ(frame->Image->Shared(), nullptr);
    EXPECT_EQ(frame->Image->Shown().Width(), 240);
    frame->SetPictureZoom(picture, dsS0100, false);
    frame->SetPictureZoom(PMemBitmap(), dsS0100, false);
    EXPECT_EQ(frame->Image->Shared(), nullptr);
}

TEST_F(Frame, KeepLayoutOnlyForTheSameSize)
{
    frame->SetPictureZoom(MakePicture(300, 200), dsS0400, false);
    frame->HorzScrollBar.SetPosition(100);
    frame->VertScrollBar.SetPosition(50);
    ASSERT_EQ(frame->HorzScrollBar.Position(), 100);
    const int left = frame->Image->Left();

    PMemBitmap changed = MakePicture(300, 200);
    static_cast<std::uint8_t*>(changed->ScanLine(0))[0] = 0xEE;
    frame->SetPicture(changed, true, false);
    EXPECT_EQ(frame->HorzScrollBar.Position(), 100);
    EXPECT_EQ(frame->VertScrollBar.Position(), 50);
    EXPECT_EQ(frame->Image->Left(), left);
    EXPECT_EQ(PixelAt(frame->Image->Shown(), 3, 3) & 0xFF, 0xEEu);

    frame->SetPicture(MakePicture(200, 300), true, false);
    EXPECT_EQ(frame->HorzScrollBar.Position(), 0);
    EXPECT_EQ(frame->VertScrollBar.Position(), 0);
    EXPECT_EQ(frame->Image->Left(), 0);
    EXPECT_EQ(frame->Image->Width(), 800);
}

TEST_F(Frame, RegionSettersClampAndIgnoreWithoutRegion)
{
    frame->SetPictureZoom(MakePicture(100, 80), dsS0100, false);
    frame->SetRegionLeft(10);
    frame->SetRegion(RECT{1, 2, 3, 4});
    EXPECT_FALSE(frame->RegionShown);
    EXPECT_EQ(frame->Region.right, 0);

    frame->ShowRegion();
    ASSERT_TRUE(frame->RegionShown);
    EXPECT_EQ(frame->Region.right, 100);
    EXPECT_EQ(frame->Region.bottom, 80);

    struct Case {
        char edge; // l, t, r, b
        int value;
        RECT expected;
    } cases[] = {
        {'l', -5, {0, 0, 100, 80}},
        {'l', 30, {30, 0, 100, 80}},
        {'r', 20, {30, 0, 31, 80}},  // at least left + 1
        {'r', 500, {30, 0, 100, 80}},
        {'l', 150, {99, 0, 100, 80}}, // at most right - 1
        {'t', 79, {99, 79, 100, 80}},
        {'b', 0, {99, 79, 100, 80}},
        {'t', -1, {99, 0, 100, 80}},
        {'b', 10, {99, 0, 100, 10}},
    };
    for (const Case& c : cases) {
        switch (c.edge) {
        case 'l':
            frame->SetRegionLeft(c.value);
            break;
        case 't':
            frame->SetRegionTop(c.value);
            break;
        case 'r':
            frame->SetRegionRight(c.value);
            break;
        default:
            frame->SetRegionBottom(c.value);
            break;
        }
        EXPECT_EQ(frame->Region.left, c.expected.left);
        EXPECT_EQ(frame->Region.top, c.expected.top);
        EXPECT_EQ(frame->Region.right, c.expected.right);
        EXPECT_EQ(frame->Region.bottom, c.expected.bottom);
    }

    frame->SetRegion(RECT{-3, 90, 300, -7});
    EXPECT_EQ(frame->Region.left, 0);
    EXPECT_EQ(frame->Region.top, 79);
    EXPECT_EQ(frame->Region.right, 100);
    EXPECT_EQ(frame->Region.bottom, 80);

    // A second ShowRegion keeps the region; a new picture without keepRegion removes it.
    frame->ShowRegion();
    EXPECT_EQ(frame->Region.top, 79);
    frame->SetPicture(frame->Bitmap, true, false);
    EXPECT_FALSE(frame->RegionShown);
}

TEST_F(Frame, FocusFrameIsDrawnOutsideTheSelectionAndErasedByItself)
{
    PMemBitmap picture = MakePicture(101, 60);
    frame->SetPictureZoom(picture, dsS0100, false);
    const auto before = Painted(frame->Image);

    frame->ShowRegion();
    frame->SetRegion(RECT{10, 20, 50, 40});
    auto shown = Painted(frame->Image);
    // The outline runs one pixel outside the selected pixels; every second pixel is inverted.
    EXPECT_EQ(PixelAt(*shown, 9, 19), PixelAt(*before, 9, 19) ^ 0xFFFFFFu);
    EXPECT_EQ(PixelAt(*shown, 10, 19), PixelAt(*before, 10, 19));
    EXPECT_EQ(PixelAt(*shown, 11, 19), PixelAt(*before, 11, 19) ^ 0xFFFFFFu);
    EXPECT_EQ(PixelAt(*shown, 50, 40), PixelAt(*before, 50, 40) ^ 0xFFFFFFu);
    EXPECT_EQ(PixelAt(*shown, 10, 20), PixelAt(*before, 10, 20));
    // Setting an edge to where it is draws nothing.
    frame->SetRegionLeft(10);
    EXPECT_TRUE(SamePixels(*Painted(frame->Image), *shown));

    frame->HideRegion();
    EXPECT_TRUE(SamePixels(*Painted(frame->Image), *before));

    // At a quarter the scale is 25 / 101 for both axes.
    frame->SetPictureZoom(picture, dsS0025, false);
    const auto quarter = Painted(frame->Image);
    frame->ShowRegion();
    frame->SetRegion(RECT{40, 40, 80, 52});
    shown = Painted(frame->Image);
    // Outline columns trunc(40 s) - 1 = 8 to trunc(80 s) = 19, rows 8 to trunc(52 s) = 12.
    EXPECT_EQ(PixelAt(*shown, 8, 8), PixelAt(*quarter, 8, 8) ^ 0xFFFFFFu);
    EXPECT_EQ(PixelAt(*shown, 19, 11), PixelAt(*quarter, 19, 11) ^ 0xFFFFFFu);
    EXPECT_EQ(PixelAt(*shown, 20, 12), PixelAt(*quarter, 20, 12));
    frame->HideRegion();
    EXPECT_TRUE(SamePixels(*Painted(frame->Image), *quarter));
}

// Sizes where the width's scale puts trunc(height x s) above the last shown row: the outline's bottom
// line would fall on the picture when the selection reaches the bottom edge.
TEST_F(Frame, NoFrameLineShowsAtThePicturesBorderOrStaysBehind)
{
    struct Case {
        int w, h;
        DisplaySize zoom;
    } cases[] = {{101, 60, dsS0025}, {101, 40, dsS0050}, {20, 101, dsAdjust}, {100, 60, dsS0100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " zoom " << int(c.zoom));
        frame->SetPictureZoom(MakePicture(c.w, c.h), c.zoom, false);
        const auto before = Painted(frame->Image);
        const int lastRow = frame->Image->Height() - 1;
        auto untouched = [&] { return SamePixels(*Painted(frame->Image), *before); };

        frame->ShowRegion();
        EXPECT_TRUE(untouched());
        // A left edge moved inwards: left of its line the last shown row keeps its pixels.
        frame->SetRegionLeft(c.w / 2);
        const int leftLine = static_cast<int>(c.w / 2 * frame->ImageScale()) - 1;
        for (int x = 0; x < leftLine; ++x)
            EXPECT_EQ(PixelAt(*Painted(frame->Image), x, lastRow), PixelAt(*before, x, lastRow)) << x;
        // Back to the whole picture by every path: nothing is left.
        frame->SetRegionBottom(c.h / 2);
        frame->SetRegionBottom(c.h);
        frame->SetRegionLeft(0);
        EXPECT_TRUE(untouched());
        frame->SetRegion(RECT{1, 1, c.w - 1, c.h - 1});
        frame->SetRegion(RECT{0, 0, c.w, c.h});
        EXPECT_TRUE(untouched());
        frame->SetRegion(RECT{2, 2, 5, 5});
        frame->HideRegion();
        EXPECT_TRUE(untouched());
    }
}

// What reaches the screen, piece by piece as the selection moves, is what a full paint shows; a moved
// edge is on the screen when its setter returns and repaints only the old and the new frame's lines.
TEST_F(Frame, SelectionStepsRepaintOnlyTheFrameAtOnce)
{
    struct PaintLog : QObject {
        QRegion painted;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Paint)
                painted += static_cast<QPaintEvent*>(e)->region();
            return false;
        }
    } log;
    frame->SetPictureZoom(MakePicture(200, 150), dsS0100, false);
    frame->ShowRegion();
    QApplication::processEvents();
    frame->Image->installEventFilter(&log);
    const QPoint at = frame->Image->mapTo(host.get(), QPoint(0, 0));
    auto onScreen = [&] {
        return QGuiApplication::primaryScreen()
            ->grabWindow(host->winId(), at.x(), at.y(), frame->Image->Width(), frame->Image->Height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    };
    auto lines = [](const RECT& r) {
        QRegion l(r.left - 1, r.top - 1, r.right - r.left + 2, r.bottom - r.top + 2);
        return l - QRegion(r.left, r.top, r.right - r.left, r.bottom - r.top);
    };

    const std::function<void()> steps[] = {
        [&] { frame->SetRegion(RECT{20, 30, 180, 120}); },
        [&] { frame->SetRegionRight(181); },
        [&] { frame->SetRegionTop(29); },
        [&] { frame->SetRegion(RECT{21, 29, 182, 121}); },
        [&] { frame->SetRegionLeft(0); },
        [&] { frame->SetRegion(RECT{0, 0, 200, 150}); },
    };
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        const RECT old = frame->Region;
        log.painted = QRegion();
        steps[i]();
        const QRegion changed = (lines(old) + lines(frame->Region)) & frame->Image->rect();
        EXPECT_FALSE(log.painted.isEmpty());
        EXPECT_TRUE((log.painted - changed).isEmpty());
        EXPECT_EQ(onScreen(), frame->Image->grab().toImage().convertToFormat(QImage::Format_RGB32));
    }
    frame->Image->removeEventFilter(&log);
}

TEST_F(Frame, RightButtonPansOnlyAPictureThatDoesNotFit)
{
    InstallQtCursors();
    // Fits, or fitted: no pan and no cursor change.
    for (DisplaySize zoom : {dsS0100, dsAdjust}) {
        frame->SetPictureZoom(MakePicture(1000, 800), zoom == dsS0100 ? dsS0025 : dsAdjust, false);
        frame->FrameMouseDown(frame->Image, Vcl::mbRight, 0, 5, 5);
        EXPECT_FALSE(frame->Dragging);
        EXPECT_EQ(Vcl::GetScreenCursor(), Vcl::crDefault);
    }
    frame->SetPictureZoom(MakePicture(1000, 800), dsS0100, false);
    frame->FrameMouseDown(frame, Vcl::mbRight, 0, 5, 5); // the background starts nothing
    frame->FrameMouseDown(frame->Image, Vcl::mbLeft, 0, 5, 5);
    EXPECT_FALSE(frame->Dragging);

    frame->FrameMouseDown(frame->Image, Vcl::mbRight, 0, 50, 60);
    ASSERT_TRUE(frame->Dragging);
    EXPECT_EQ(Vcl::GetScreenCursor(), 1);
    EXPECT_EQ(GetCapture(), frame->Handle());
    RECT clip;
    ASSERT_TRUE(ClippedCursorRect(clip));
    POINT origin = frame->ClientToScreen(POINT{0, 0});
    EXPECT_EQ(clip.left, origin.x);
    EXPECT_EQ(clip.right - clip.left, frame->ClientWidth() + 1);
    EXPECT_EQ(clip.bottom - clip.top, frame->ClientHeight() + 1);

    // Moving the mouse left and up by 30 and 20 scrolls right and down by as much.
    frame->FrameMouseMove(frame, 0, 20, 40);
    EXPECT_EQ(frame->HorzScrollBar.Position(), 30);
    EXPECT_EQ(frame->VertScrollBar.Position(), 20);
    EXPECT_EQ(frame->Image->Left(), -30);
    frame->FrameMouseMove(frame, 0, 100, 100); // back past the start: stops at 0
    EXPECT_EQ(frame->HorzScrollBar.Position(), 0);

    frame->FrameMouseUp(frame, Vcl::mbLeft, 0, 0, 0);
    EXPECT_TRUE(frame->Dragging);
    frame->FrameMouseUp(frame, Vcl::mbRight, 0, 0, 0);
    EXPECT_FALSE(frame->Dragging);
    EXPECT_EQ(Vcl::GetScreenCursor(), Vcl::crDefault);
    EXPECT_EQ(GetCapture(), 0u);
    EXPECT_FALSE(ClippedCursorRect(clip));

    frame->FrameMouseDown(frame->Image, Vcl::mbRight, 0, 50, 60);
    frame->FrameExit(frame);
    EXPECT_FALSE(frame->Dragging);
}

TEST_F(Frame, MouseEventsOfTheDesktopReachTheHandlers)
{
    InstallQtCursors();
    frame->SetPictureZoom(MakePicture(1000, 800), dsS0100, false);
    QTest::mousePress(frame->Image, Qt::RightButton, {}, QPoint(50, 60));
    ASSERT_TRUE(frame->Dragging);
    EXPECT_EQ(QWidget::mouseGrabber(), frame);
    QTest::mouseMove(frame, QPoint(30, 45));
    EXPECT_EQ(frame->HorzScrollBar.Position(), 20);
    EXPECT_EQ(frame->VertScrollBar.Position(), 15);
    QTest::mouseRelease(frame, Qt::RightButton, {}, QPoint(30, 45));
    EXPECT_FALSE(frame->Dragging);
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
}

TEST_F(Frame, ResizeRefitsOrRecentres)
{
    frame->SetPictureZoom(MakePicture(100, 50), dsAdjust, false);
    frame->ShowRegion();
    frame->resize(200, 300);
    QApplication::processEvents();
    EXPECT_EQ(frame->Image->Width(), 200);
    EXPECT_EQ(frame->Image->Top(), 100);
    EXPECT_TRUE(frame->RegionShown);

    frame->SetPictureZoom(MakePicture(100, 50), dsS0100, false);
    frame->resize(300, 100);
    QApplication::processEvents();
    EXPECT_EQ(frame->Image->Left(), 100);
    EXPECT_EQ(frame->Image->Top(), 25);
}

} // namespace
