// Nega-posi and the colour adjustments, one benchmark per entry and picture. Arguments: picture paths
// (else the shared photographs). Every iteration makes its result bitmap, as a command does. "px" is the
// time per pixel.
#include "bench/support/run.h"
#include "picture/Hlscolor.h"
#include "picture/Negaposi.h"
#include "picture/Rgbcolor.h"
#include "picture/Ycrcbcolor.h"
#include "picture/Yiqcolor.h"
#include "platform/win32/startup.h"

#include <benchmark/benchmark.h>

namespace {

// Per-channel gamma, contrast and offset, shared by the RGB and CMY entries and their Ex forms so
// that each pair runs on the same settings.
const double kGamma[3] = {1.2, 0.9, 1.1};
const double kContrast[3] = {1.1, 0.95, 1.05};
const double kOffset[3] = {5, -3, 8};

} // namespace

int main(int argc, char** argv)
{
    w32::PrepareProcess(); // the program's allocator settings
    // Initialize takes the benchmark flags out of argc and argv, so it comes before PicturePaths
    // reads the remaining arguments as picture paths.
    benchmark::Initialize(&argc, argv);
    // Static so that the capture-less lambdas below can reach the histograms. Each is given 256
    // entries of zero before any benchmark runs. The RGBEx and CMYEx entries take all four; the
    // HLS, YIQ and YCrCb Ex entries take the first three.
    static AHistogram h[4];
    for (auto& x : h)
        x.Resize(256, 0u);
    // YIQGamma1 differs from YIQ only in a gamma of 1 instead of 1.2.
    bench::RegisterPictureEntries(bench::PicturePaths(argc, argv), {
        {"NegaPosi", [](PMemBitmap s, PMemBitmap d) { ConvertNegaPosi(s, d); }},
        {"RGB", [](PMemBitmap s, PMemBitmap d) { ConvertRGB(s, d, kGamma, kContrast, kOffset); }},
        {"RGBEx", [](PMemBitmap s, PMemBitmap d) { ConvertRGBEx(s, d, kGamma, kContrast, kOffset, h[0], h[1], h[2], h[3]); }},
        {"CMY", [](PMemBitmap s, PMemBitmap d) { ConvertCMY(s, d, kGamma, kContrast, kOffset); }},
        {"CMYEx", [](PMemBitmap s, PMemBitmap d) { ConvertCMYEx(s, d, kGamma, kContrast, kOffset, h[0], h[1], h[2], h[3]); }},
        {"HLS", [](PMemBitmap s, PMemBitmap d) { ConvertHLS(s, d, 10, 1.1, 1.3, 1.2, 0.5); }},
        {"HLSEx", [](PMemBitmap s, PMemBitmap d) { ConvertHLSEx(s, d, 10, 1.1, 1.3, 1.2, 0.5, h[0], h[1], h[2]); }},
        {"YIQ", [](PMemBitmap s, PMemBitmap d) { ConvertYIQ(s, d, 1.2, AColorYIQ(1.1, 1.2, 0.9), AColorYIQ(5, 3, -2)); }},
        {"YIQEx", [](PMemBitmap s, PMemBitmap d) { ConvertYIQEx(s, d, 1.2, AColorYIQ(1.1, 1.2, 0.9), AColorYIQ(5, 3, -2), h[0], h[1], h[2]); }},
        {"YCrCb", [](PMemBitmap s, PMemBitmap d) { ConvertYCrCb(s, d, 1.2, AColorYCrCb(1.1, 1.2, 0.9), AColorYCrCb(5, 3, -2)); }},
        {"YCrCbEx", [](PMemBitmap s, PMemBitmap d) { ConvertYCrCbEx(s, d, 1.2, AColorYCrCb(1.1, 1.2, 0.9), AColorYCrCb(5, 3, -2), h[0], h[1], h[2]); }},
        {"YIQGamma1", [](PMemBitmap s, PMemBitmap d) { ConvertYIQ(s, d, 1, AColorYIQ(1.1, 1.2, 0.9), AColorYIQ(5, 3, -2)); }},
    });
    // Runs the registered benchmarks, or those that --benchmark_filter selects.
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
