// Colour count, statistics, both matchings, the grey conversions and the reduction to 256 colours.
// Arguments: picture paths (else the shared photographs). Every iteration makes its result bitmap, as a
// command does. "px" is the time per pixel.
#include "bench/support/run.h"
#include "picture/Colormatching.h"
#include "picture/Convertgraphics.h"
#include "picture/Grayconvert.h"
#include "platform/win32/startup.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

std::vector<std::string> paths;

// The reference of the matchings: the statistics of the last picture, made before a matching first runs.
const ColorStatistics& Reference()
{
    static const std::unique_ptr<ColorStatistics> reference = [] {
        auto st = std::make_unique<ColorStatistics>();
        ComputeColorStatistics(bench::Picture(paths.back()), *st);
        return st;
    }();
    return *reference;
}

} // namespace

int main(int argc, char** argv)
{
    w32::PrepareProcess(); // the program's allocator settings
    benchmark::Initialize(&argc, argv);
    paths = bench::PicturePaths(argc, argv);
    bench::RegisterPictureEntries(paths, {
        {"ColorCount", [](PMemBitmap s, PMemBitmap) { ColorDistribution d; ExecuteSearchOperation1(s, d); benchmark::DoNotOptimize(d.Count()); }},
        {"Statistics", [](PMemBitmap s, PMemBitmap) { ColorStatistics st; ComputeColorStatistics(s, st); benchmark::DoNotOptimize(st.mean[0]); }},
        {"MatchByChannel", [](PMemBitmap s, PMemBitmap d) { MatchColorByChannel(s, Reference(), d); }, Reference},
        {"MatchByAxis", [](PMemBitmap s, PMemBitmap d) { MatchColorByAxis(s, Reference(), d); }, Reference},
        {"TransformRGB", [](PMemBitmap s, PMemBitmap d) {
             TransformRGB(s, d, AColorRGB(-5, 3, 2), Reference().eigenvectors, AColorRGB(1.1, 0.9, 1.2), Reference().eigenvectors, AColorRGB(1, 2, 3)); }, Reference},
        {"Gray256", [](PMemBitmap s, PMemBitmap d) { ConvertToGray256(s, d); }},
        {"Gray2", [](PMemBitmap s, PMemBitmap d) { ConvertToGray2(s, d); }},
        {"Color256", [](PMemBitmap s, PMemBitmap d) { ConvertToColor256(s, d); }},
    });
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
