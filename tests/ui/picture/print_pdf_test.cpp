// Real output: a photograph printed through the Qt printer into a PDF file (A4, 600 dpi), the page
// rasterised at 10 pixels per millimetre, and the picture found where the 5 mm margins, the turn and the
// centring put it.
#include "painter_fixture.h"

#include "filters/Resizegraphics.h"
#include "picture/Loadgraphics.h"
#include "platform/vcl/qt/printer.h"
#include "support/pdf_tools.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace {

// The printed picture's rectangle on the paper, in millimetres.
struct AMmRect {
    double left, top, width, height;
};

// What the program should print: the picture (turned to the page) fitted into the paper less 5 mm on
// every side, centred.
AMmRect Expected(double paperWidth, double paperHeight, int pictureWidth, int pictureHeight)
{
    const double w = paperWidth - 10, h = paperHeight - 10;
    if ((w > h && pictureWidth < pictureHeight) || (w < h && pictureWidth > pictureHeight))
        std::swap(pictureWidth, pictureHeight);
    const double s = std::min(w / pictureWidth, h / pictureHeight);
    const double dw = pictureWidth * s, dh = pictureHeight * s;
    return {5 + (w - dw) / 2, 5 + (h - dh) / 2, dw, dh};
}

// The bounding box of everything not white on the first page, rasterised at 254 dpi (0.1 mm a pixel).
bool PrintedRect(const std::string& pdf, AMmRect& rect)
{
    const std::string base = pdf + "-page";
    if (!pdftools::Run("pdftoppm", {"-r", "254", "-gray", "-singlefile", QString::fromStdString(pdf), QString::fromStdString(base)}))
        return false;
    std::ifstream in(base + ".pgm", std::ios::binary);
    std::string magic;
    int width = 0, height = 0, maxValue = 0;
    in >> magic >> width >> height >> maxValue;
    in.get();
    if (magic != "P5" || width <= 0 || height <= 0 || maxValue != 255)
        return false;
    std::vector<unsigned char> pixels(std::size_t(width) * height);
    in.read(reinterpret_cast<char*>(pixels.data()), std::streamsize(pixels.size()));
    int left = width, top = height, right = -1, bottom = -1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (pixels[std::size_t(y) * width + x] < 250) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    if (right < 0)
        return false;
    rect = {left / 10.0, top / 10.0, (right + 1 - left) / 10.0, (bottom + 1 - top) / 10.0};
    return true;
}

// The pixel size of the one picture embedded in the file.
bool EmbeddedSize(const std::string& pdf, int& width, int& height)
{
    std::istringstream lines(pdftools::Run("pdfimages", {"-list", QString::fromStdString(pdf)}).value_or(""));
    std::string line;
    for (int i = 0; i < 3 && std::getline(lines, line); ++i) {
    }
    std::istringstream fields(line);
    std::string page, number, type;
    return static_cast<bool>(fields >> page >> number >> type >> width >> height);
}

struct PrintPdf : APainterTest {
    void SetUp() override
    {
        APainterTest::SetUp();
        if (const std::string tool = pdftools::Missing({"pdftoppm", "pdfimages", "pdfinfo"}); !tool.empty())
            GTEST_SKIP() << tool << " is missing (poppler-utils): no printed page to check";
        photo = CreateMemBitmap();
        TColorMode mode = 0;
        LoadGraphicsFile(AFileName("P:\\boats.jpg"), photo, &mode);
    }
    void TearDown() override
    {
        Printers::SetPrinter(nullptr);
        printer.reset();
        APainterTest::TearDown();
    }

    // The program's printer becomes A4 at 600 dpi into a PDF file, with a printable area 3 mm (8.5
    // points, kept by Qt as 9) from every edge: the 5 mm margins start inside it.
    std::string UsePdfPrinter(const char* name)
    {
        const std::string file = TestTempDir() + "/" + name;
        auto device = std::make_unique<QPrinter>(QPrinter::HighResolution);
        device->setOutputFormat(QPrinter::PdfFormat);
        device->setOutputFileName(QString::fromStdString(file));
        device->setResolution(600);
        device->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(3, 3, 3, 3),
                                          QPageLayout::Millimeter));
        const QSizeF paper = device->pageLayout().fullRect(QPageLayout::Millimeter).size();
        paperWidth = paper.width();
        paperHeight = paper.height();
        printer = std::make_unique<Printers::TQtPrinter>(std::move(device));
        Printers::SetPrinter(printer.get());
        return file;
    }

    TFormPainter* Window(PMemBitmap bitmap)
    {
        TFormPainter* w = NewWindow();
        w->Manager->FileName = AFileName("P:\\boats.jpg");
        w->Picture = PImageBuffer(new AImageBuffer(bitmap, 1));
        return w;
    }

    static void ExpectNear(const AMmRect& printed, const AMmRect& expected)
    {
        EXPECT_NEAR(printed.left, expected.left, 1.0);
        EXPECT_NEAR(printed.top, expected.top, 1.0);
        EXPECT_NEAR(printed.width, expected.width, 1.0);
        EXPECT_NEAR(printed.height, expected.height, 1.0);
    }

    PMemBitmap photo;
    std::unique_ptr<Printers::TQtPrinter> printer;
    double paperWidth = 0, paperHeight = 0;
};

TEST_F(PrintPdf, SimplePrintFillsTheMarginAreaCentred)
{
    const std::string pdf = UsePdfPrinter("simple.pdf");
    ASSERT_TRUE(Window(photo)->PrintSimple(1));
    EXPECT_TRUE(boxes.empty());

    AMmRect printed{};
    ASSERT_TRUE(PrintedRect(pdf, printed));
    const AMmRect expected = Expected(paperWidth, paperHeight, photo->Width(), photo->Height());
    ExpectNear(printed, expected);
    EXPECT_NEAR(expected.top, 5.0, 0.01); // the landscape photograph, turned, fills the height
    // Simple print hands the picture over at its own size, turned.
    int width = 0, height = 0;
    ASSERT_TRUE(EmbeddedSize(pdf, width, height));
    EXPECT_EQ(width, photo->Height());
    EXPECT_EQ(height, photo->Width());
    EXPECT_EQ(pdftools::Title(pdf), "boats.jpg - Vorenta Glimmerpress");
}

TEST_F(PrintPdf, PrecisePrintHasTenPixelsPerMillimetre)
{
    const std::string pdf = UsePdfPrinter("precise.pdf");
    PMemBitmap small = CreateMemBitmap();
    ResizeGraphicsFast(photo, small, 500, 312);
    ASSERT_TRUE(Window(small)->PrintMinute(1));
    EXPECT_TRUE(boxes.empty());

    AMmRect printed{};
    ASSERT_TRUE(PrintedRect(pdf, printed));
    const AMmRect expected = Expected(paperWidth, paperHeight, 500, 312);
    ExpectNear(printed, expected);
    // The 500-pixel picture reaches the paper resampled to 10 pixels per printed millimetre.
    int width = 0, height = 0;
    ASSERT_TRUE(EmbeddedSize(pdf, width, height));
    EXPECT_NEAR(width / printed.width, 10.0, 0.1);
    EXPECT_NEAR(height / printed.height, 10.0, 0.1);
}

} // namespace
