// The graph frame's drawing rules on small images.
#include "ui/adjust/Frame2D.h"
#include "ui/adjust/HLSDialog.h"
#include "ui/adjust/RGBDialog.h"
#include "ui/adjust/YTypeDialog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr TColor kNavy = 0x800000;
constexpr TColor kAqua = 0xFFFF00;

struct ADiscrete : ABaseDiscrete2DGraph {
    std::vector<double> values;
    bool point = false;
    double yMin = 0, yMax = 10;
    bool IsPointMode() const override { return point; }
    TColor GetColor() const override { return kAqua; }
    double GetYMin() const override { return yMin; }
    double GetYMax() const override { return yMax; }
    double GetValue(int i) const override { return values.at(static_cast<std::size_t>(i)); }
};

struct AContinuous : ABaseContinuous2DGraph {
    double xMin = 0, xMax = 255;
    mutable std::vector<double> asked;
    bool IsPointMode() const override { return true; }
    TColor GetColor() const override { return kAqua; }
    double GetXMin() const override { return xMin; }
    double GetXMax() const override { return xMax; }
    double GetYMin() const override { return 0; }
    double GetYMax() const override { return 255; }
    double GetValue(double x) const override
    {
        asked.push_back(x);
        return x;
    }
};

// The image as text, one string per column from the top row down: '#' for the plot colour, '.' for the
// background.
std::vector<std::string> Columns(TFrame2DGraph& f)
{
    const Graphics::TBitmap& b = f.Image->Picture();
    std::vector<std::string> cols(static_cast<std::size_t>(b.Width()));
    for (int x = 0; x < b.Width(); ++x)
        for (int y = 0; y < b.Height(); ++y) {
            std::uint32_t v;
            std::memcpy(&v, static_cast<const std::uint8_t*>(b.ScanLine(y)) + 4 * x, 4);
            cols[static_cast<std::size_t>(x)] += v == 0x00FFFF ? '#' : v == 0x000080 ? '.' : '?';
        }
    return cols;
}

struct Graph : ::testing::Test {
    TFrame2DGraph frame{nullptr};
    void SetUp() override { frame.SetBackColor(kNavy); }
    void Size(int w, int h) { frame.SetBounds(0, 0, w, h); }
};

TEST_F(Graph, ValuesLandOnRowsByTheRoundingAndClampingRules)
{
    // Height 11 over 0 .. 10: one row per unit, the bottom row 10 for the value 0.
    struct Case {
        double value;
        const char* point; // the column in point mode
        const char* bar;   // and in bar mode
    } cases[] = {
        {0.0, "..........#", "..........#"},  {10.0, "#..........", "###########"},
        {4.49, "......#....", "......#####"}, {4.5, ".....#.....", ".....######"},
        {-0.5, "..........#", "..........#"}, // half a step below still rounds into the bottom row
        {-0.51, "...........", "..........#"}, {10.5, "...........", "###########"},
        {-1e300, "...........", "..........#"}, {1e300, "...........", "###########"},
        {std::nan(""), "...........", "..........."},
        {std::numeric_limits<double>::infinity(), "...........", "..........."},
    };
    Size(1, 11);
    for (const Case& c : cases) {
        ADiscrete g;
        g.values = {c.value};
        for (bool point : {true, false}) {
            g.point = point;
            frame.DrawDiscrete(g);
            EXPECT_EQ(Columns(frame)[0], point ? c.point : c.bar) << c.value << (point ? " point" : " bar");
        }
    }
}

TEST_F(Graph, HistogramScaleAndReversedAxis)
{
    // A share of 0.025 on an axis from 0 to 0.05 in an image 115 rows high: ky = 2280, row 57.
    Size(2, 115);
    ADiscrete g;
    g.values = {0.025, 0.0};
    g.yMin = 0;
    g.yMax = 0.05;
    frame.DrawDiscrete(g);
    const std::vector<std::string> c = Columns(frame);
    EXPECT_EQ(c[0], std::string(57, '.') + std::string(58, '#'));
    EXPECT_EQ(c[1], std::string(114, '.') + "#");

    // YMax below YMin turns the axis round: larger values lie lower, bars still rise from the bottom.
    Size(2, 11);
    g.values = {8, 2};
    g.yMin = 10;
    g.yMax = 0;
    frame.DrawDiscrete(g);
    EXPECT_EQ(Columns(frame)[0], "........###");
    EXPECT_EQ(Columns(frame)[1], "..#########");
}

TEST_F(Graph, ContinuousGraphsSampleEveryColumnFromXMinToXMax)
{
    Size(121, 121);
    AContinuous g;
    frame.DrawContinuous(g);
    ASSERT_EQ(g.asked.size(), 121u);
    EXPECT_EQ(g.asked[0], 0.0);
    EXPECT_EQ(g.asked[1], 2.125);
    EXPECT_EQ(g.asked[2], 4.25);
    EXPECT_EQ(g.asked[120], 255.0);
    // y = x: the diagonal from the bottom-left to the top-right corner.
    const std::vector<std::string> c = Columns(frame);
    EXPECT_EQ(c[0], std::string(120, '.') + "#");
    EXPECT_EQ(c[120], "#" + std::string(120, '.'));
    EXPECT_EQ(c[60].find('#'), 60u);
}

TEST_F(Graph, EveryDrawingStartsFromTheBackgroundAndTheLimitsThatGiveNoScaleDrawNothing)
{
    Size(3, 5);
    ADiscrete bars;
    bars.values = {10, 10, 10};
    frame.DrawDiscrete(bars);
    EXPECT_EQ(frame.Image->Canvas()->PenColor, static_cast<std::uint32_t>(kAqua));
    AContinuous curve;
    curve.xMax = 0; // every column samples 0: one point in the bottom row
    frame.DrawContinuous(curve);
    EXPECT_EQ(Columns(frame), (std::vector<std::string>{"....#", "....#", "....#"}));
    // The pen keeps the bar colour; a point drawing does not use it.
    EXPECT_EQ(frame.Image->Canvas()->PenColor, static_cast<std::uint32_t>(kAqua));

    bars.yMax = bars.yMin; // no scale
    frame.DrawDiscrete(bars);
    EXPECT_EQ(Columns(frame), (std::vector<std::string>{".....", ".....", "....."}));
    Size(1, 5); // a continuous graph needs two columns
    frame.DrawContinuous(curve);
    EXPECT_EQ(Columns(frame), (std::vector<std::string>{"....."}));
    EXPECT_TRUE(curve.asked.size() == 3u);
    Size(0, 0);
    frame.DrawDiscrete(bars);
    EXPECT_EQ(frame.Image->Picture().Width(), 0);
}

TEST_F(Graph, StraightToneCurvesKeepEachDialogsArithmetic)
{
    // Scale 14 %, shift -119, gamma 1: column 35 samples x = 74.375. The lightness and luminance curves take
    // 2 x / 255 in double and reach exactly 1.0625, half a row above the bottom, so the point rounds up a
    // row; the channel curve takes x times 1/255 held in extended precision, a hair less, the bottom row.
    const double S = Percent(14) * 127.5, T = -119 + 127.5;
    Size(121, 121);
    frame.DrawContinuous(SpaceHLSDialog::AGraphTransL(1, S, T));
    EXPECT_EQ(Columns(frame)[35].find('#'), 119u);
    frame.DrawContinuous(SpaceColorModifyDialog::AGraphTrans0(1, S, T));
    EXPECT_EQ(Columns(frame)[35].find('#'), 119u);
    frame.DrawContinuous(SpaceRGBDialog::AGraphTrans(1, S, T));
    EXPECT_EQ(Columns(frame)[35].find('#'), 120u);
}

TEST(DialogGraphs, ReadOnlyTheBinsTheirHistogramsHave)
{
    // A histogram of 10 bins (what the conversions grow an empty one to) with 100 pixels in bin 9, and one
    // of 300 bins: every graph reads within its histogram, and columns past 127 or without pixels are 0.
    AHistogram shortOne(10, 0u), longOne(300, 1u);
    shortOne[9] = 100;
    const SpaceHLSDialog::AGraphDistS s(shortOne, 100);
    EXPECT_DOUBLE_EQ(s.GetValue(9), 9.0 / 127);
    EXPECT_EQ(s.GetValue(10), 0.0);
    EXPECT_DOUBLE_EQ(s.Sum(), 9.0 / 127);
    const SpaceHLSDialog::AGraphDistH h(shortOne, 100);
    EXPECT_DOUBLE_EQ(h.GetValue(8), 0.25);
    EXPECT_DOUBLE_EQ(h.GetValue(9), 0.5);
    EXPECT_EQ(h.GetValue(127), 0.0);
    EXPECT_EQ(AGraphBinPairs(shortOne, 100).GetValue(4), 1.0);
    EXPECT_EQ(AGraphBinPairs(shortOne, 100).GetValue(5), 0.0);
    EXPECT_EQ(SpaceColorModifyDialog::AGraphDistX(longOne, 300).GetValue(128), 0.0);
    EXPECT_DOUBLE_EQ(SpaceColorModifyDialog::AGraphDistX(longOne, 300).GetValue(127), 1.0 / 300);
    EXPECT_EQ(SpaceColorModifyDialog::AGraphDistX(longOne, 0).GetValue(0), 0.0); // no pixels
    EXPECT_EQ(AGraphBinPairs(longOne, 300).GetValue(-1), 0.0);
}

} // namespace
