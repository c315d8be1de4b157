// Simple and precise printing of a picture window on a recording printer: placement, turning, the
// precise resampling, jobs and titles, and every failure path.
#include "painter_fixture.h"
#include "support/fake_printer.h"

#include "picture/Picturefile.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <new>

namespace {

constexpr std::uint32_t Red = 0xFF0000, Green = 0x00FF00, Blue = 0x0000FF;

struct Print : APainterTest {
    // A picture with a red top-left, a green top-right and a blue bottom-left corner, named a.jpg.
    TFormPainter* Window(int width, int height, const char* name = "T:\\pictures\\a.jpg")
    {
        TFormPainter* w = NewWindow();
        w->Manager->FileName = AFileName(name);
        w->Picture = State(width, height);
        PMemBitmap b = w->Picture->GetBitmap();
        auto set = [&b](int x, int y, std::uint32_t rgb) {
            auto* p = static_cast<std::uint8_t*>(b->ScanLine(y)) + 4 * x;
            p[0] = rgb & 0xFF;
            p[1] = rgb >> 8 & 0xFF;
            p[2] = rgb >> 16 & 0xFF;
        };
        set(0, 0, Red);
        set(width - 1, 0, Green);
        set(0, height - 1, Blue);
        return w;
    }
    std::string Box(std::u8string_view text) const { return Sjis(text); }

    AFakePrinter printer;
};

// Printable areas with no margin of their own: 5 mm at 60 dpi is 11.8 pixels, all unprintable.
TEST_F(Print, PlacementTurningAndPreciseResampling)
{
    struct Case {
        bool precise;
        int areaWidth, areaHeight, offset; // offset: the unprintable edge on every side
        int pictureWidth, pictureHeight;
        bool turned;
        int x, y, width, height;           // device rectangle
        int sourceWidth, sourceHeight;     // the page bitmap, all of it stretched
    } cases[] = {
        {false, 480, 640, 12, 160, 80, true, 80, 0, 320, 640, 80, 160},
        {true, 480, 640, 12, 160, 80, true, 80, 0, 320, 640, 1354, 2709}, // 10 pixels per printed mm
        {true, 480, 640, 12, 1400, 2800, false, 80, 0, 320, 640, 1400, 2800}, // enough pixels: unchanged
        {false, 480, 640, 12, 100, 100, false, 0, 80, 480, 480, 100, 100},   // square picture
        {false, 600, 600, 12, 200, 100, false, 0, 150, 600, 300, 200, 100},  // square area
        {false, 480, 640, 12, 100, 400, false, 160, 0, 160, 640, 100, 400},  // portrait on portrait
        {false, 640, 480, 12, 80, 160, true, 0, 80, 640, 320, 160, 80},      // portrait on landscape
        {false, 480, 640, 0, 100, 100, false, 11, 91, 458, 458, 100, 100},   // 11-pixel margins
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.precise ? "precise " : "simple ") << c.pictureWidth << "x"
                                        << c.pictureHeight << " on " << c.areaWidth << "x" << c.areaHeight);
        printer.SetPage(60, c.areaWidth, c.areaHeight, c.offset, c.offset, c.areaWidth + 2 * c.offset,
                        c.areaHeight + 2 * c.offset);
        printer.draws.clear();
        TFormPainter* w = Window(c.pictureWidth, c.pictureHeight);
        const PMemBitmap before = w->Picture->GetBitmap();
        PMemBitmap copy = CreateMemBitmap();
        AssignMemBitmap(before, copy);

        EXPECT_TRUE(c.precise ? w->PrintMinute(1) : w->PrintSimple(1));
        ASSERT_EQ(printer.draws.size(), 1u);
        const AFakePrintDraw& d = printer.draws[0];
        EXPECT_EQ((std::vector<int>{d.x, d.y, d.width, d.height}), (std::vector<int>{c.x, c.y, c.width, c.height}));
        EXPECT_EQ((std::vector<int>{d.sourceX, d.sourceY, d.sourceWidth, d.sourceHeight, d.bitmapWidth, d.bitmapHeight}),
                  (std::vector<int>{0, 0, c.sourceWidth, c.sourceHeight, c.sourceWidth, c.sourceHeight}));
        if (c.sourceWidth == (c.turned ? c.pictureHeight : c.pictureWidth)) {
            // A quarter turn to the left brings the top-right corner to the top-left.
            EXPECT_EQ(d.topLeft, c.turned ? Green : Red);
            EXPECT_EQ(d.bottomLeft, c.turned ? Red : Blue);
        }
        // The picture, its history and its state stay as they were.
        EXPECT_TRUE(w->Picture->GetBitmap() == before);
        EXPECT_EQ(before->PixelFormat(), Graphics::pf32bit);
        EXPECT_EQ(std::memcmp(before->Bits(), copy->Bits(), copy->ByteSize()), 0);
        EXPECT_TRUE(w->UndoList.empty());
        EXPECT_FALSE(w->IsModified());
    }
    EXPECT_TRUE(boxes.empty());
}

// The precise page size is the printed size over resolution x (1 / 25.4) x 0.1, multiplied in that
// order: printed sizes at multiples of an inch-exact count sit on the truncation's edge, where the other
// orders give one pixel more. Margins are all unprintable here (offsets beyond 5 mm).
TEST_F(Print, PrecisePageSizeAtPrinterResolutions)
{
    struct Case {
        int dpi, areaWidth, areaHeight, offset;
        int pictureWidth, pictureHeight;
        int pageWidth, pageHeight;
    } cases[] = {
        {600, 3000, 2800, 197, 25, 30, 1269, 1058}, // turned: printed 3000 x 2500
        {300, 1200, 1650, 60, 40, 55, 1015, 1396},
        {720, 2880, 1800, 142, 16, 10, 1015, 634},
        {1200, 4800, 6000, 240, 8, 10, 1015, 1269},
        {360, 2000, 2000, 71, 100, 100, 1411, 1411}, // off the edge: every order agrees
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dpi << " dpi, " << c.pictureWidth << "x" << c.pictureHeight);
        printer.SetPage(c.dpi, c.areaWidth, c.areaHeight, c.offset, c.offset, c.areaWidth + 2 * c.offset,
                        c.areaHeight + 2 * c.offset);
        printer.draws.clear();
        EXPECT_TRUE(Window(c.pictureWidth, c.pictureHeight)->PrintMinute(1));
        ASSERT_EQ(printer.draws.size(), 1u);
        EXPECT_EQ(printer.draws[0].bitmapWidth, c.pageWidth);
        EXPECT_EQ(printer.draws[0].bitmapHeight, c.pageHeight);
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(Print, OneJobPerCopyNamedByTheFile)
{
    printer.SetPage(60, 480, 640, 12, 12, 504, 664);
    TFormPainter* w = Window(100, 100);
    EXPECT_TRUE(w->PrintSimple(3));
    ASSERT_EQ(printer.jobs.size(), 3u);
    for (const AFakePrintJob& job : printer.jobs) {
        EXPECT_EQ(job.title, "a.jpg - Vorenta Glimmerpress");
        EXPECT_TRUE(job.ended);
        EXPECT_EQ(job.draws.size(), 1u);
    }
    EXPECT_EQ(printer.calls, (std::vector<std::string>{"title", "begin", "draw", "end", "begin", "draw", "end",
                                                      "begin", "draw", "end"}));

    printer.jobs.clear();
    EXPECT_TRUE(w->PrintMinute(0));
    EXPECT_TRUE(printer.jobs.empty());

    TFormPainter* unnamed = Window(100, 100, "");
    EXPECT_TRUE(unnamed->PrintSimple(1));
    ASSERT_EQ(printer.jobs.size(), 1u);
    EXPECT_EQ(printer.jobs[0].title, " - Vorenta Glimmerpress");
    EXPECT_TRUE(boxes.empty());
}

TEST_F(Print, AFailedCopyEndsTheCommand)
{
    printer.SetPage(60, 480, 640, 12, 12, 504, 664);
    printer.onDraw = [](int n) { return n == 2 ? 0 : 1; };
    TFormPainter* w = Window(100, 100);
    EXPECT_FALSE(w->PrintSimple(3));
    ASSERT_EQ(printer.jobs.size(), 2u); // no third job
    EXPECT_TRUE(printer.jobs[0].ended);
    EXPECT_TRUE(printer.jobs[1].aborted);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, Box(u8"<簡易印刷>\n印刷に失敗しました。"));
    EXPECT_EQ(boxes[0].flags, 0x30u);
    EXPECT_EQ(boxes[0].owner, w->Handle());
}

TEST_F(Print, FailuresShowTheirMessageAndLeaveNoJobOpen)
{
    struct Case {
        const char* what;
        bool precise;
        std::function<void(Print&, TFormPainter*)> arrange;
        std::u8string_view text;
        UINT flags;
    } cases[] = {
        {"no stretching", false, [](Print& t, TFormPainter*) { t.printer.caps[RASTERCAPS] = 0; },
         u8"選択されたプリンターは画像を印刷する能力が不足しています。", 0x10},
        {"no printer", true, [](Print& t, TFormPainter*) { t.printer.failCaps = true; },
         u8"<精密印刷>\nシステムリソースが足りません。そのため処理を行えませんでした。", 0x10},
        {"a job left open", false, [](Print& t, TFormPainter*) { t.printer.printing = true; },
         u8"<簡易印刷>\nシステムリソースが足りません。そのため処理を行えませんでした。", 0x10},
        {"out of memory while drawing", true,
         [](Print& t, TFormPainter*) { t.printer.onDraw = [](int) -> int { throw std::bad_alloc(); }; },
         u8"<精密印刷>\nメモリーの残り容量が足りません。そのため処理を行えませんでした。", 0x10},
        {"printer failure while drawing", false,
         [](Print& t, TFormPainter*) { t.printer.onDraw = [](int) -> int { throw Printers::EPrinter(); }; },
         u8"<簡易印刷>\nシステムリソースが足りません。そのため処理を行えませんでした。", 0x10},
        {"resolution 0", true, [](Print& t, TFormPainter*) { t.printer.caps[LOGPIXELSY] = 0; },
         u8"<精密印刷>\n印刷に失敗しました。", 0x30},
        {"resolution 0, simple", false, [](Print& t, TFormPainter*) { t.printer.caps[LOGPIXELSX] = 0; },
         u8"<簡易印刷>\n印刷に失敗しました。", 0x30},
        {"no picture", false, [](Print&, TFormPainter* w) { w->Picture.Reset(); },
         u8"<簡易印刷>\n印刷に失敗しました。", 0x30},
        {"margins fill the page", false, [](Print& t, TFormPainter*) { t.printer.SetPage(60, 20, 20, 0, 0, 20, 20); },
         u8"<簡易印刷>\n印刷に失敗しました。", 0x30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        printer.SetPage(60, 480, 640, 12, 12, 504, 664);
        printer.failCaps = false;
        printer.printing = false;
        printer.onDraw = nullptr;
        printer.jobs.clear();
        boxes.clear();
        TFormPainter* w = Window(100, 100);
        c.arrange(*this, w);
        const bool wasPrinting = printer.printing;

        EXPECT_FALSE(c.precise ? w->PrintMinute(2) : w->PrintSimple(2));
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, Box(c.text));
        EXPECT_EQ(boxes[0].flags, c.flags);
        if (!wasPrinting) {
            // A job opened by the command is aborted on every way out, so the next one can start.
            EXPECT_FALSE(printer.printing);
            EXPECT_LE(printer.jobs.size(), 1u);
            for (const AFakePrintJob& job : printer.jobs)
                EXPECT_TRUE(job.aborted);
        }
    }
    // The capability message comes before any margin or title is set.
    printer.calls.clear();
    printer.caps[RASTERCAPS] = 0;
    Window(100, 100)->PrintSimple(1);
    EXPECT_TRUE(printer.calls.empty());

    // After an exception inside a job, the next print goes through.
    printer.SetPage(60, 480, 640, 12, 12, 504, 664);
    printer.onDraw = [](int n) -> int {
        if (n == 1)
            throw std::bad_alloc();
        return 1;
    };
    printer.draws.clear();
    printer.jobs.clear();
    TFormPainter* w = Window(100, 100);
    EXPECT_FALSE(w->PrintSimple(1));
    EXPECT_TRUE(w->PrintSimple(1));
    ASSERT_EQ(printer.jobs.size(), 2u);
    EXPECT_TRUE(printer.jobs[1].ended);
}

TEST_F(Print, SwapFileFailureIsReportedAsMemoryManagement)
{
    TMemoryMode = 1;
    printer.SetPage(60, 480, 640, 12, 12, 504, 664);
    TFormPainter* w = NewWindow();
    w->Picture = State(100, 100);
    ASSERT_FALSE(w->Picture->swapFileName.Empty());
    std::remove(PicturePath(w->Picture->swapFileName).c_str());
    EXPECT_FALSE(w->PrintMinute(1));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, Box(u8"<精密印刷>\n独自メモリー管理に問題が生じました。そのため処理を行えませんでした。"));
    EXPECT_TRUE(printer.jobs.empty());
}

} // namespace
