// The whole-picture operations split into row bands give the one-thread result bit for bit, and a band
// that fails ends the operation as a one-thread run would.
#include "filters/Blockoperation5.h"
#include "filters/Noisereduction.h"
#include "filters/Rotategraphics.h"
#include "filters/Sharpsoft.h"
#include "filters/Sobelsmoothing.h"
#include "picture/Colorstatistics.h"
#include "picture/Grayconvert.h"
#include "picture/Hlscolor.h"
#include "picture/Negaposi.h"
#include "picture/Rgbcolor.h"
#include "picture/Ycrcbcolor.h"
#include "picture/Yiqcolor.h"
#include "platform/win32/exceptions.h"
#include "support/thread_count.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <new>
#include <cmath>
#include <vector>

using fixture::ThreadCount;

namespace {

PMemBitmap NewBitmap(int w, int h)
{
    return PMemBitmap(new Graphics::TBitmap(w, h));
}

// Noise over smooth gradients with flat patches and hard edges, so that every branch of the filters
// (flat, edge, isolated pixel) is taken somewhere; spare bytes 0.
PMemBitmap TestPicture(int w, int h)
{
    PMemBitmap b = NewBitmap(w, h);
    // The seed depends on the size, so each shape gets its own noise.
    std::uint32_t state = 12345u + static_cast<std::uint32_t>(w * 31 + h);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<ABaseColor*>(b->ScanLine(y));
        for (int x = 0; x < w; ++x) {
            state = state * 1664525u + 1013904223u;
            // The top five bits give 0 to 31, so the noise runs from -16 to 15.
            const int noise = static_cast<int>(state >> 27) - 16;
            // Blocks 13 wide and 11 high take one fixed colour wherever (x / 13 + y / 11) % 3 is
            // 0. For example, x 0 to 12 with y 0 to 10 is flat.
            const bool flat = (x / 13 + y / 11) % 3 == 0;
            const int base = (x * 7 + y * 3) % 256;
            // Clamps to 0 to 255, so the noise cannot wrap a byte around.
            auto level = [&](int v) { return std::uint8_t(v < 0 ? 0 : (v > 255 ? 255 : v)); };
            row[x] = flat ? ABaseColor(200, 40, 90)
                          : ABaseColor(level(base + noise), level(255 - base + noise / 2), level((x ^ y) + noise));
        }
    }
    return b;
}

bool SamePixels(const PMemBitmap& a, const PMemBitmap& b)
{
    // The sizes are compared first, because the operations must set the destination's size
    // themselves.
    if (a->Width() != b->Width() || a->Height() != b->Height())
        return false;
    for (int y = 0; y < a->Height(); ++y)
        if (std::memcmp(a->ScanLine(y), b->ScanLine(y), static_cast<std::size_t>(a->Width()) * 4) != 0)
            return false;
    return true;
}

using AOperation = std::function<void(PMemBitmap, PMemBitmap)>;

// Per-channel gamma, contrast and offset, shared by the RGB and CMY conversions.
const double kGamma[3] = {0.8, 1.0, 1.3}, kContrast[3] = {1.2, 0.9, 1.0}, kOffset[3] = {10, -5, 0};

struct ABandedOperation {
    const char* name;
    AOperation run;
};

std::vector<ABandedOperation> BandedOperations()
{
    // Static, so the lambdas below can use these two objects without captures and the objects are
    // built only once. RaiseIfStopped turns their Execute's false result into an exception.
    static ProcedureSharp sharp(27, 15);
    static NoiseReduction noise(std::sqrt(60.0) * 255.0, 510.0 / (std::sqrt(60.0) * 255.0), 0.2);
    return {
        {"sharpen", [](PMemBitmap s, PMemBitmap d) { ProcessSharp(s, d, 75); }},
        {"soften", [](PMemBitmap s, PMemBitmap d) { ProcessSoft(s, d, 60); }},
        {"sharpen edges", ProcessSharpEdge},
        {"soften edges", ProcessSoftEdge},
        {"smoothing", SobelSmooth},
        {"noise removal", ReduceNoise},
        {"sharpen pixel by pixel", [](PMemBitmap s, PMemBitmap d) { RaiseIfStopped(ExecuteBlockOperation3(s, d, sharp)); }},
        {"noise pixel by pixel", [](PMemBitmap s, PMemBitmap d) { RaiseIfStopped(ExecuteBlockOperation5(s, d, noise)); }},
        {"RGB", [](PMemBitmap s, PMemBitmap d) { ConvertRGB(s, d, kGamma, kContrast, kOffset); }},
        {"CMY", [](PMemBitmap s, PMemBitmap d) { ConvertCMY(s, d, kGamma, kContrast, kOffset); }},
        {"HLS", [](PMemBitmap s, PMemBitmap d) { ConvertHLS(s, d, 5, 1.1, 0.9, 1.2, 30); }},
        {"YIQ", [](PMemBitmap s, PMemBitmap d) { ConvertYIQ(s, d, 0.9, AColorYIQ(1.1, 0.8, 1.2), AColorYIQ(3, -2, 1)); }},
        {"YCrCb",
         [](PMemBitmap s, PMemBitmap d) { ConvertYCrCb(s, d, 1.2, AColorYCrCb(0.9, 1.1, 1), AColorYCrCb(-4, 2, 0)); }},
        {"nega-posi", ConvertNegaPosi},
        {"grey 256", ConvertToGray256},
        {"grey 2", ConvertToGray2},
        {"turn left", [](PMemBitmap s, PMemBitmap d) { RotateGraphics(s, d, Rotation::TurnLeft); }},
        {"turn half", [](PMemBitmap s, PMemBitmap d) { RotateGraphics(s, d, Rotation::TurnHalf); }},
        {"turn right", [](PMemBitmap s, PMemBitmap d) { RotateGraphics(s, d, Rotation::TurnRight); }},
        {"mirror", [](PMemBitmap s, PMemBitmap d) { RotateGraphics(s, d, Rotation::MirrorLeftRight); }},
    };
}

// Heights 1, 2 and 7 on a picture wide enough for bands of one row; 1601 rows on a narrow one.
struct AShape {
    int width;
    int height;
};
// Width 4099 with 1, 2 or 7 rows gives fewer rows than some thread counts. In the 37 x 1601 shape,
// 1601 is a multiple of none of 2, 3 and 8, so the bands cannot all be equal.
constexpr AShape kShapes[] = {{4099, 1}, {4099, 2}, {4099, 7}, {37, 1601}};
// Each count is handed as a string to a scoped ThreadCount around the runs.
const char* const kThreadCounts[] = {"2", "3", "8"};

} // namespace

TEST(RowbandOperations, EveryThreadCountGivesTheOneThreadResult)
{
    for (const AShape& shape : kShapes) {
        const PMemBitmap source = TestPicture(shape.width, shape.height);
        for (const ABandedOperation& operation : BandedOperations()) {
            PMemBitmap single = NewBitmap(1, 1);
            {
                const ThreadCount one("1");
                operation.run(source, single);
            }
            for (const char* threads : kThreadCounts) {
                const ThreadCount count(threads);
                // A 3 x 3 destination differs from both the reference's starting 1 x 1 and the
                // result's size, so a match shows the run set the size itself.
                PMemBitmap banded = NewBitmap(3, 3);
                operation.run(source, banded);
                EXPECT_TRUE(SamePixels(single, banded))
                    << operation.name << ", " << shape.width << " x " << shape.height << ", " << threads << " threads";
            }
        }
    }
}

TEST(RowbandOperations, StatisticsAreTheOneThreadStatistics)
{
    const PMemBitmap picture = TestPicture(211, 1601);
    ColorStatistics single;
    {
        const ThreadCount one("1");
        ComputeColorStatistics(picture, single);
    }
    // A nonzero mean shows that statistics were computed at all. The comparisons below demand
    // exact equality, not closeness.
    EXPECT_NE(single.mean[0], 0.0);
    for (const char* threads : kThreadCounts) {
        const ThreadCount count(threads);
        ColorStatistics banded;
        ComputeColorStatistics(picture, banded);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(banded.mean[i], single.mean[i]) << threads;
            EXPECT_EQ(banded.eigenvalues[i], single.eigenvalues[i]) << threads;
            for (int j = 0; j < 3; ++j) {
                EXPECT_EQ(banded.covariance(i, j), single.covariance(i, j)) << threads;
                EXPECT_EQ(banded.eigenvectors(i, j), single.eigenvectors(i, j)) << threads;
            }
        }
    }
}

namespace {

// A three-row operation that fails on one row: by running out of memory, or by another error.
template <class Failure>
class FailOnRow final : public TBlockOperation3<AColorRGB> {
public:
    static constexpr ABandUse kBandUse = ABandUse::Shared;

    explicit FailOnRow(int row) : row_(row) {}
    // current points at the pixel under the window's centre. Only a pixel whose red is the failing
    // row and whose green is 1 throws, and RowNumbered gives only that row's first pixel this
    // colour. Every other pixel comes back unchanged.
    ABaseColor operator()(const AColorRGB*, AColorRGB* current, AColorRGB*) override
    {
        if (current[0].red == row_ && current[0].green == 1)
            throw Failure();
        return ABaseColor(current[0]);
    }

private:
    int row_;
};

// Red is the row number, green 1 on the failing row's first pixel only.
PMemBitmap RowNumbered(int w, int h, int failingRow)
{
    // The row number is cast to one byte, so rows would repeat past 255; 200 rows stay below that.
    PMemBitmap b = NewBitmap(w, h);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<ABaseColor*>(b->ScanLine(y));
        for (int x = 0; x < w; ++x)
            row[x] = ABaseColor(std::uint8_t(y), 0, 0);
        if (y == failingRow)
            row[0] = ABaseColor(std::uint8_t(y), 1, 0);
    }
    return b;
}

} // namespace

TEST(RowbandOperations, AFailingBandEndsTheOperation)
{
    // Eight threads over 200 rows of 4096 pixels, with row 3 the one that fails.
    const ThreadCount count("8");
    constexpr int kWidth = 4096, kHeight = 200, kFailing = 3;
    const PMemBitmap source = RowNumbered(kWidth, kHeight, kFailing);

    // Out of memory in one band: false, which the entry functions raise as std::bad_alloc.
    FailOnRow<std::bad_alloc> oom(kFailing);
    PMemBitmap destination = NewBitmap(1, 1);
    // Running out of memory inside a band comes back as false instead of an exception.
    EXPECT_FALSE(ExecuteBlockOperation3(source, destination, oom));

    // Another error reaches the caller once every band has ended.
    FailOnRow<_TK::AIOError> broken(kFailing);
    EXPECT_THROW(ExecuteBlockOperation3(source, destination, broken), _TK::AIOError);

    // The pool runs the next operation whole.
    PMemBitmap sharpened = NewBitmap(1, 1);
    // After the two failed runs, a normal operation under the same thread count still fills every
    // row.
    ProcessSharp(source, sharpened, 75);
    EXPECT_EQ(sharpened->Height(), kHeight);
}
