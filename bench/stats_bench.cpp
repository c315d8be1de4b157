// Colour count, statistics, both matchings, the grey conversions and the reduction to 256 colours over
// the photographs. Every iteration makes its result bitmap, as a command does. "px" is the time per pixel.
#include "bench/support/photo.h"
#include "bench/support/run.h"
#include "picture/Colormatching.h"
#include "picture/Convertgraphics.h"
#include "picture/Grayconvert.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <functional>
#include <memory>

namespace {

using Entry = bench::PictureEntry;

} // namespace

int main(int argc, char** argv)
{
    auto paths = bench::Photos();
    if (paths.empty())
        paths.push_back(std::string()); // the synthetic picture
    // The reference of the matchings: the statistics of another photograph.
    auto reference = std::make_shared<ColorStatistics>();
    {
        PMemBitmap other(bench::LoadPhoto(paths.back()).release());
        ComputeColorStatistics(other, *reference);
    }
    const std::pair<const char*, Entry> entries[] = {
        {"ColorCount", [](PMemBitmap s, PMemBitmap) { ColorDistribution d; ExecuteSearchOperation1(s, d); benchmark::DoNotOptimize(d.Count()); }},
        {"Statistics", [](PMemBitmap s, PMemBitmap) { ColorStatistics st; ComputeColorStatistics(s, st); benchmark::DoNotOptimize(st.mean[0]); }},
        {"MatchByChannel", [reference](PMemBitmap s, PMemBitmap d) { MatchColorByChannel(s, *reference, d); }},
        {"MatchByAxis", [reference](PMemBitmap s, PMemBitmap d) { MatchColorByAxis(s, *reference, d); }},
        {"TransformRGB", [reference](PMemBitmap s, PMemBitmap d) {
             TransformRGB(s, d, AColorRGB(-5, 3, 2), reference->eigenvectors, AColorRGB(1.1, 0.9, 1.2), reference->eigenvectors, AColorRGB(1, 2, 3)); }},
        {"Gray256", [](PMemBitmap s, PMemBitmap d) { ConvertToGray256(s, d); }},
        {"Gray2", [](PMemBitmap s, PMemBitmap d) { ConvertToGray2(s, d); }},
        {"Color256", [](PMemBitmap s, PMemBitmap d) { ConvertToColor256(s, d); }},
    };
    for (const auto& path : paths) {
        PMemBitmap photo(bench::LoadPhoto(path).release());
        const std::string label = path.empty() ? "synthetic" : std::filesystem::path(path).stem().string();
        for (const auto& [name, entry] : entries)
            benchmark::RegisterBenchmark((std::string(name) + "/" + label).c_str(),
                                         [photo, entry = entry](benchmark::State& s) { bench::RunPictureEntry(s, photo, entry); })
                ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
