// Loading and saving of the photographs: JPEG decode, JPEG encode at quality 90, BMP 24-bit write and read.
#include "bench/support/photo.h"
#include "picture/Loadgraphics.h"
#include "picture/Savegraphics.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace {

std::string Temp(const char* leaf)
{
    return (std::filesystem::temp_directory_path() / ("gp-bench-" + std::to_string(::getpid()) + leaf)).string();
}

std::string PhotoPath()
{
    auto photos = bench::Photos();
    return photos.empty() ? std::string() : photos.front();
}

PMemBitmap Photo()
{
    auto src = bench::DefaultPhoto();
    PMemBitmap b = CreateMemBitmap();
    b->Assign(*src);
    b->SetPixelFormat(Graphics::pf32bit);
    return b;
}

void BM_JpegDecode(benchmark::State& state)
{
    std::string path = PhotoPath();
    if (path.empty()) {
        state.SkipWithError("no photographs");
        return;
    }
    for (auto _ : state) {
        PMemBitmap b = CreateMemBitmap();
        TColorMode mode = 0;
        LoadGraphicsFile(APictureFileName(path.c_str()), b, &mode);
        benchmark::DoNotOptimize(b->Bits());
    }
    state.SetBytesProcessed(state.iterations() * 2560 * 1600 * 3);
}

void BM_JpegEncodeQ90(benchmark::State& state)
{
    PMemBitmap b = Photo();
    std::string path = Temp(".jpg");
    for (auto _ : state) {
        TColorMode mode = 1;
        benchmark::DoNotOptimize(SaveGraphicsFile(APictureFileName(path.c_str()), b, &mode, 90, false));
    }
    std::filesystem::remove(path);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(b->Width()) * b->Height() * 3);
}

void BM_BmpWrite24(benchmark::State& state)
{
    PMemBitmap b = Photo();
    std::string path = Temp(".bmp");
    for (auto _ : state) {
        TColorMode mode = 1;
        SaveGraphicsFile(APictureFileName(path.c_str()), b, &mode, 100, false);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::filesystem::file_size(path)));
    std::filesystem::remove(path);
}

void BM_BmpRead24(benchmark::State& state)
{
    PMemBitmap b = Photo();
    std::string path = Temp("-read.bmp");
    TColorMode mode = 1;
    SaveGraphicsFile(APictureFileName(path.c_str()), b, &mode, 100, false);
    for (auto _ : state) {
        PMemBitmap back = CreateMemBitmap();
        LoadGraphicsFile(APictureFileName(path.c_str()), back, &mode);
        benchmark::DoNotOptimize(back->Bits());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::filesystem::file_size(path)));
    std::filesystem::remove(path);
}

} // namespace

BENCHMARK(BM_JpegDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegEncodeQ90)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BmpWrite24)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BmpRead24)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
