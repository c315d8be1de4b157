// The operations that run in row bands, on a picture of about 40 megapixels made by tiling each picture
// named on the command line (else the shared photographs), at one thread and at every processor: wall
// time, the result bitmap made in each iteration as a command makes it. "px" is the time per pixel.
#include "bench/support/run.h"
#include "filters/Noisereduction.h"
#include "filters/Resizegraphics.h"
#include "filters/Rotategraphics.h"
#include "filters/Sharpsoft.h"
#include "filters/Sobelsmoothing.h"
#include "lib/Rowbands.h"
#include "picture/Colorstatistics.h"
#include "picture/Grayconvert.h"
#include "picture/Hlscolor.h"
#include "picture/Negaposi.h"
#include "picture/Rgbcolor.h"
#include "picture/Ycrcbcolor.h"
#include "picture/Yiqcolor.h"
#include "platform/win32/startup.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kTiledWidth = 8000;
constexpr int kTiledHeight = 5000;

const double kGamma[3] = {1.2, 0.9, 1.1};
const double kContrast[3] = {1.1, 0.95, 1.05};
const double kOffset[3] = {5, -3, 8};

// The picture repeated over kTiledWidth x kTiledHeight, every other copy mirrored so that the seams do
// not make edges the photograph does not have.
const PMemBitmap& Tiled(const std::string& path)
{
    static std::string made;
    static PMemBitmap tiled;
    if (!tiled || made != path) {
        tiled = PMemBitmap();
        const PMemBitmap photo = bench::Picture(path);
        const int w = photo->Width(), h = photo->Height();
        tiled = PMemBitmap(new Graphics::TBitmap(kTiledWidth, kTiledHeight));
        for (int y = 0; y < kTiledHeight; ++y) {
            const int copyY = y / h, inY = y % h;
            const auto* from = static_cast<const std::uint32_t*>(photo->ScanLine(copyY % 2 ? h - 1 - inY : inY));
            auto* to = static_cast<std::uint32_t*>(tiled->ScanLine(y));
            for (int x = 0; x < kTiledWidth; ++x) {
                const int copyX = x / w, inX = x % w;
                to[x] = from[copyX % 2 ? w - 1 - inX : inX];
            }
        }
        made = path;
    }
    return tiled;
}

} // namespace

int main(int argc, char** argv)
{
    w32::PrepareProcess(); // the program's allocator settings
    benchmark::Initialize(&argc, argv);
    const std::vector<bench::NamedEntry> entries = {
        {"Sharp75", [](PMemBitmap s, PMemBitmap d) { ProcessSharp(s, d, 75); }},
        {"Soft60", [](PMemBitmap s, PMemBitmap d) { ProcessSoft(s, d, 60); }},
        {"SharpEdge", ProcessSharpEdge},
        {"SoftEdge", ProcessSoftEdge},
        {"SobelSmooth", SobelSmooth},
        {"ReduceNoise", ReduceNoise},
        {"RGB", [](PMemBitmap s, PMemBitmap d) { ConvertRGB(s, d, kGamma, kContrast, kOffset); }},
        {"CMY", [](PMemBitmap s, PMemBitmap d) { ConvertCMY(s, d, kGamma, kContrast, kOffset); }},
        {"HLS", [](PMemBitmap s, PMemBitmap d) { ConvertHLS(s, d, 10, 1.1, 1.3, 1.2, 0.5); }},
        {"YIQ", [](PMemBitmap s, PMemBitmap d) { ConvertYIQ(s, d, 1.2, AColorYIQ(1.1, 1.2, 0.9), AColorYIQ(5, 3, -2)); }},
        {"YCrCb", [](PMemBitmap s, PMemBitmap d) { ConvertYCrCb(s, d, 1.2, AColorYCrCb(1.1, 1.2, 0.9), AColorYCrCb(5, 3, -2)); }},
        {"NegaPosi", ConvertNegaPosi},
        {"Gray256", ConvertToGray256},
        {"TurnLeft", [](PMemBitmap s, PMemBitmap d) { RotateGraphics(s, d, Rotation::TurnLeft); }},
        {"TurnRight", [](PMemBitmap s, PMemBitmap d) { RotateGraphics(s, d, Rotation::TurnRight); }},
        {"TurnHalf", [](PMemBitmap s, PMemBitmap d) { RotateGraphics(s, d, Rotation::TurnHalf); }},
        {"Mirror", [](PMemBitmap s, PMemBitmap d) { RotateGraphics(s, d, Rotation::MirrorLeftRight); }},
        {"Statistics", [](PMemBitmap s, PMemBitmap) { ColorStatistics statistics; ComputeColorStatistics(s, statistics); }},
        {"ColorCount", [](PMemBitmap s, PMemBitmap) { ColorDistribution d; ExecuteSearchOperation1(s, d); }},
        {"Resize150", [](PMemBitmap s, PMemBitmap d) { ResizeGraphics(s, d, s->Width() * 3 / 2, s->Height() * 3 / 2); }},
        {"Resize50", [](PMemBitmap s, PMemBitmap d) { ResizeGraphics(s, d, s->Width() / 2, s->Height() / 2); }},
    };
    // The processor count as the pool sees it without the variable.
    unsetenv(_TK::kRowBandThreadsVariable);
    const int processors = _TK::RowBandThreads();
    for (const std::string& path : bench::PicturePaths(argc, argv))
        for (const bench::NamedEntry& e : entries)
            for (const int threads : {1, processors}) {
                const std::string name = e.name + "/t" + std::to_string(threads) + "/" + bench::PictureLabel(path);
                benchmark::RegisterBenchmark(name.c_str(), [path, e, threads](benchmark::State& state) {
                    setenv(_TK::kRowBandThreadsVariable, std::to_string(threads).c_str(), 1);
                    bench::RunPictureEntry(state, Tiled(path), e.entry);
                    unsetenv(_TK::kRowBandThreadsVariable);
                })->Unit(benchmark::kMillisecond)->UseRealTime();
            }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
