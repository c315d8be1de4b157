// Loading and saving: the picture file loaded as the editor loads it, JPEG encode at quality 90, BMP
// 24-bit write and read; a small file saved over an existing one on tmpfs (/dev/shm) and on the disk of the
// temporary folder; and one saved beside 10,000 names spelt like its temporaries, which anyone may plant in a
// shared folder. Arguments: picture paths (else the shared photographs).
#include "bench/support/run.h"
#include "picture/Loadgraphics.h"
#include "picture/Picturefile.h"
#include "picture/Savegraphics.h"
#include "platform/win32/drives.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The drive-letter form of a POSIX path (Z: is the root by default).
APictureFileName PictureName(const std::string& posix)
{
    std::string windows;
    w32::PosixToWindows(std::filesystem::absolute(posix).string(), windows);
    return APictureFileName(windows.c_str());
}

std::string Temp(const char* leaf)
{
    return (std::filesystem::temp_directory_path() / ("gp-bench-" + std::to_string(::getpid()) + leaf)).string();
}

void Load(benchmark::State& state, const std::string& path)
{
    if (path.empty()) {
        state.SkipWithError("no picture file");
        return;
    }
    const APictureFileName name = PictureName(path);
    for (auto _ : state) {
        PMemBitmap b = CreateMemBitmap();
        TColorMode mode = 0;
        LoadGraphicsFile(name, b, &mode);
        benchmark::DoNotOptimize(b->Bits());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::filesystem::file_size(path)));
}

void JpegEncodeQ90(benchmark::State& state, const std::string& path)
{
    PMemBitmap b = bench::Picture(path);
    std::string out = Temp(".jpg");
    for (auto _ : state) {
        TColorMode mode = 1;
        benchmark::DoNotOptimize(SaveGraphicsFile(PictureName(out), b, &mode, 90, false));
    }
    std::filesystem::remove(out);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(b->Width()) * b->Height() * 3);
}

void BmpWrite24(benchmark::State& state, const std::string& path)
{
    PMemBitmap b = bench::Picture(path);
    std::string out = Temp(".bmp");
    for (auto _ : state) {
        TColorMode mode = 1;
        SaveGraphicsFile(PictureName(out), b, &mode, 100, false);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::filesystem::file_size(out)));
    std::filesystem::remove(out);
}

void BmpRead24(benchmark::State& state, const std::string& path)
{
    PMemBitmap b = bench::Picture(path);
    std::string out = Temp("-read.bmp");
    TColorMode mode = 1;
    SaveGraphicsFile(PictureName(out), b, &mode, 100, false);
    for (auto _ : state) {
        PMemBitmap back = CreateMemBitmap();
        LoadGraphicsFile(PictureName(out), back, &mode);
        benchmark::DoNotOptimize(back->Bits());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::filesystem::file_size(out)));
    std::filesystem::remove(out);
}

// A save of 4 KiB into a folder beside state.range(0) names spelt like the file's temporaries.
void SaveBesidePlantedNames(benchmark::State& state)
{
    const std::filesystem::path folder = Temp("-planted");
    std::filesystem::create_directory(folder);
    for (long i = 0; i < state.range(0); ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "p.bmp.~glimmerpress-%012ld", i);
        ::close(::open((folder / name).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
    }
    const std::vector<char> data(4096, 'p');
    const APictureFileName name = PictureName((folder / "p.bmp").string());
    for (auto _ : state)
        SavePictureFile(name, data.data(), data.size());
    std::filesystem::remove_all(folder);
}

// A save of 4 KiB over the file it saved before, in a folder of its own under `base`.
void SaveOverAFile(benchmark::State& state, const std::string& base)
{
    const std::filesystem::path folder = base + "/gp-bench-" + std::to_string(::getpid()) + "-over";
    std::error_code ec;
    if (!std::filesystem::create_directory(folder, ec)) {
        state.SkipWithError(("no folder under " + base).c_str());
        return;
    }
    const std::vector<char> data(4096, 'p');
    const APictureFileName name = PictureName((folder / "p.bmp").string());
    SavePictureFile(name, data.data(), data.size());
    for (auto _ : state)
        SavePictureFile(name, data.data(), data.size());
    std::filesystem::remove_all(folder);
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    for (const auto& path : bench::PicturePaths(argc, argv)) {
        benchmark::RegisterBenchmark(bench::BenchmarkName("Load", path).c_str(), Load, path)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(bench::BenchmarkName("JpegEncodeQ90", path).c_str(), JpegEncodeQ90, path)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(bench::BenchmarkName("BmpWrite24", path).c_str(), BmpWrite24, path)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(bench::BenchmarkName("BmpRead24", path).c_str(), BmpRead24, path)->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("SaveOverAFile/tmpfs", SaveOverAFile, std::string("/dev/shm"))
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("SaveOverAFile/tempfolder", SaveOverAFile,
                                 std::filesystem::temp_directory_path().string())
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("SaveBesidePlantedNames", SaveBesidePlantedNames)
        ->Arg(0)
        ->Arg(10000)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
