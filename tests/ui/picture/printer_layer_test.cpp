// The printer layer over a recording printer: metrics, margins and the clipping of both rectangles.
#include "support/fake_printer.h"
#include "ui/picture/Avclprinter.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

namespace {

TEST(PrinterLayer, ReadsTheMetricsAndDerivesTheUnprintableEdges)
{
    AFakePrinter printer;
    printer.SetPage(600, 4800, 6600, 100, 60, 5100, 6800);
    AVclPrinter p;
    EXPECT_EQ(p.logPixelsX, 600);
    EXPECT_EQ(p.logPixelsY, 600);
    EXPECT_EQ(p.horzRes, 4800);
    EXPECT_EQ(p.vertRes, 6600);
    EXPECT_EQ(p.horzSize, 203);
    EXPECT_EQ(p.vertSize, 279);
    EXPECT_EQ(p.physicalWidth, 5100);
    EXPECT_EQ(p.physicalHeight, 6800);
    EXPECT_EQ(p.offsetLeft, 100);
    EXPECT_EQ(p.offsetTop, 60);
    EXPECT_EQ(p.offsetRight, 200);
    EXPECT_EQ(p.offsetBottom, 140);
    EXPECT_EQ(p.marginLeft + p.marginTop + p.marginRight + p.marginBottom, 0);
    EXPECT_TRUE(p.CanStretchDib());
    printer.caps[RASTERCAPS] = 0x0001;
    EXPECT_FALSE(AVclPrinter().CanStretchDib());
    printer.failCaps = true;
    EXPECT_THROW(AVclPrinter(), Printers::EPrinter);
}

// Millimetres from the paper's edge less the unprintable part, truncated, kept within the printable size.
TEST(PrinterLayer, MarginsFromMillimetres)
{
    struct Case {
        int dpi, offsetLeft, offsetRight;
        double mm;
        int left, right; // after SetMarginLeft(mm) and SetMarginRight(mm)
    } cases[] = {
        {600, 100, 200, 5.0, 18, 0},            // trunc(118.11 - 100); trunc(118.11 - 200) < 0
        {600, 0, 0, 5.0, 118, 118},
        {254, 0, 0, 5.0, 49, 49},               // 5 x (1 / 25.4) x 254 lies a hair below 50
        {600, 0, 0, -3.0, 0, 0},
        {600, 0, 0, 1e300, 4800, 4800},         // the last one set keeps its value, the other is cut
        {600, 0, 0, std::numeric_limits<double>::quiet_NaN(), 0, 0},
        {0, 0, 0, 5.0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dpi << " dpi, " << c.mm << " mm");
        AFakePrinter printer;
        printer.SetPage(c.dpi, 4800, 6600, c.offsetLeft, 0, 4800 + c.offsetLeft + c.offsetRight, 6600);
        AVclPrinter p;
        p.SetMarginLeft(c.mm);
        EXPECT_EQ(p.marginLeft, c.left);
        p.SetMarginRight(c.mm);
        EXPECT_EQ(p.marginRight, c.right);
        EXPECT_EQ(p.marginLeft, std::min(c.left, 4800 - c.right));
        EXPECT_GE(p.AreaWidth(), 0);
    }
}

TEST(PrinterLayer, OpposedMarginsThatOverlapLeaveTheLastOneSet)
{
    AFakePrinter printer;
    printer.SetPage(254, 1000, 2000, 0, 0, 1000, 2000); // 10 pixels per millimetre, roughly
    AVclPrinter p;
    p.SetMarginTop(120.0);
    p.SetMarginBottom(100.0);
    EXPECT_EQ(p.marginBottom, 1000);
    EXPECT_EQ(p.marginTop, 1000); // cut to VERTRES - bottom
    p.SetMarginTop(150.0);
    EXPECT_EQ(p.marginTop, 1500);
    EXPECT_EQ(p.marginBottom, 500);
    EXPECT_EQ(p.AreaHeight(), 0);
}

PMemBitmap Bitmap(int width, int height)
{
    PMemBitmap b = CreateMemBitmap();
    b->SetSize(width, height);
    return b;
}

// Margin area 1000 x 800 at (30, 20) of the device; bitmap 100 x 50.
struct AClipRun {
    AFakePrinter printer;
    AVclPrinter layer;
    AClipRun() : layer(MakeLayer(printer)) { printer.BeginDoc(); }
    static AVclPrinter MakeLayer(AFakePrinter& printer)
    {
        printer.SetPage(600, 1060, 860, 0, 0, 1060, 860);
        AVclPrinter p;
        p.marginLeft = 30;
        p.marginRight = 30;
        p.marginTop = 20;
        p.marginBottom = 40;
        return p;
    }
    bool Print(const std::array<int, 8>& r)
    {
        return layer.PrintBitmapRect(r[0], r[1], r[2], r[3], Bitmap(100, 50), r[4], r[5], r[6], r[7], SRCCOPY);
    }
};

TEST(PrinterLayer, BothRectanglesAreClippedOnTheirOwn)
{
    const int big = std::numeric_limits<int>::max();
    struct Case {
        std::array<int, 8> asked;  // x, y, width, height, sourceX, sourceY, sourceWidth, sourceHeight
        std::array<int, 8> device; // what reaches the device
    } cases[] = {
        {{0, 0, 1000, 800, 0, 0, 100, 50}, {30, 20, 1000, 800, 0, 0, 100, 50}},
        {{-20, 0, 100, 80, 0, 0, 100, 50}, {30, 20, 100, 80, 0, 0, 100, 50}}, // moved, not shortened
        {{0, -5, 100, 80, 0, 0, 100, 50}, {30, 20, 100, 80, 0, 0, 100, 50}},
        {{900, 700, 500, 500, 0, 0, 100, 50}, {930, 720, 100, 100, 0, 0, 100, 50}}, // cut target, whole source
        {{0, 0, 100, 80, -10, -10, 200, 200}, {30, 20, 100, 80, 0, 0, 100, 50}},    // cut source, whole target
        {{0, 0, 100, 80, 90, 40, 20, 20}, {30, 20, 100, 80, 90, 40, 10, 10}},
        {{0, 0, big, 10, 0, 0, 100, big}, {30, 20, 1000, 10, 0, 0, 100, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.asked));
        AClipRun run;
        EXPECT_TRUE(run.Print(c.asked));
        ASSERT_EQ(run.printer.draws.size(), 1u);
        const AFakePrintDraw& d = run.printer.draws[0];
        EXPECT_EQ((std::array<int, 8>{d.x, d.y, d.width, d.height, d.sourceX, d.sourceY, d.sourceWidth, d.sourceHeight}),
                  c.device);
        EXPECT_EQ(d.rop, SRCCOPY);
    }

    const std::array<int, 8> refused[] = {
        {1000, 0, 10, 10, 0, 0, 100, 50}, // x = W
        {0, 800, 10, 10, 0, 0, 100, 50},  // y = H
        {0, 0, 0, 10, 0, 0, 100, 50},
        {0, 0, 10, -1, 0, 0, 100, 50},
        {0, 0, 10, 10, 100, 0, 10, 10}, // sourceX = bw
        {0, 0, 10, 10, 0, 50, 10, 10},
        {0, 0, 10, 10, 0, 0, 0, 10},
        {0, 0, 10, 10, -5, 0, 10, 0},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(testing::PrintToString(r));
        AClipRun run;
        EXPECT_FALSE(run.Print(r));
        EXPECT_TRUE(run.printer.draws.empty());
    }
}

TEST(PrinterLayer, RefusalsReachNoDevice)
{
    AFakePrinter printer;
    printer.SetPage(600, 1000, 1000, 0, 0, 1000, 1000);
    printer.BeginDoc();
    AVclPrinter p;
    EXPECT_FALSE(p.PrintBitmapRect(0, 0, 10, 10, PMemBitmap(), 0, 0, 10, 10, SRCCOPY));
    EXPECT_FALSE(p.PrintBitmapRect(0, 0, 10, 10, CreateMemBitmap(), 0, 0, 10, 10, SRCCOPY));
    EXPECT_TRUE(printer.draws.empty());

    printer.caps[RASTERCAPS] = 0;
    AVclPrinter cannotStretch;
    EXPECT_FALSE(cannotStretch.PrintBitmapRect(0, 0, 10, 10, Bitmap(10, 10), 0, 0, 10, 10, SRCCOPY));
    EXPECT_TRUE(printer.draws.empty());

    // What the device answers decides: nothing drawn or its error code is false.
    for (int answer : {0, GDI_ERROR}) {
        printer.onDraw = [answer](int) { return answer; };
        EXPECT_FALSE(p.PrintBitmapRect(0, 0, 10, 10, Bitmap(10, 10), 0, 0, 10, 10, SRCCOPY));
    }
    EXPECT_TRUE(printer.printing); // the job stays open for the caller to end
}

} // namespace
