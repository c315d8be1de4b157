// SLE compression of the swap planes of a picture: red, green and blue planes of per-row deltas, as the
// compressed swap file holds them. Arguments: picture paths (else the shared photographs).
#include "bench/support/photo.h"
#include "lib/Sle.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// Each row of a plane: the first pixel's channel, then every channel minus its left neighbour's (mod 256).
std::vector<unsigned char> SwapPlanes(const Graphics::TBitmap& bmp)
{
    const std::size_t w = std::size_t(bmp.Width()), h = std::size_t(bmp.Height()), n = w * h;
    std::vector<unsigned char> planes(3 * n);
    for (std::size_t y = 0; y < h; ++y) {
        const auto* row = static_cast<const unsigned char*>(bmp.ScanLine(int(y)));
        for (int c = 0; c < 3; ++c) {
            const int channel = 2 - c; // red, green, blue from blue, green, red
            unsigned char* out = planes.data() + c * n + y * w;
            unsigned char left = 0;
            for (std::size_t x = 0; x < w; ++x) {
                unsigned char v = row[4 * x + channel];
                out[x] = static_cast<unsigned char>(v - left);
                left = v;
            }
        }
    }
    return planes;
}

struct Input {
    std::vector<unsigned char> planes;
    std::vector<unsigned char> block;
};

// The planes of the picture at path and their compressed block, made when first asked for and kept until
// another path is asked for.
const Input& InputOf(const std::string& path)
{
    static std::string made;
    static std::unique_ptr<Input> input;
    if (!input || path != made) {
        input.reset();
        auto in = std::make_unique<Input>();
        in->planes = SwapPlanes(*bench::LoadPicture(path));
        in->block.resize(in->planes.size() + 12);
        std::uint32_t size = 0;
        SleCompress(in->planes.data(), std::uint32_t(in->planes.size()), in->block.data(), size);
        in->block.resize(size);
        input = std::move(in);
        made = path;
    }
    return *input;
}

void Compress(benchmark::State& state, const std::string& path)
{
    const Input& in = InputOf(path);
    std::vector<unsigned char> out(in.planes.size() + 12);
    std::uint32_t size = 0;
    for (auto _ : state) {
        SleCompress(in.planes.data(), std::uint32_t(in.planes.size()), out.data(), size);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(in.planes.size()));
    state.counters["ratio"] = double(size) / double(in.planes.size());
}

void Decompress(benchmark::State& state, const std::string& path)
{
    const Input& in = InputOf(path);
    std::vector<unsigned char> out(in.planes.size());
    for (auto _ : state) {
        bool ok = SleDecompress(in.block.data(), std::uint32_t(in.block.size()), out.data());
        benchmark::DoNotOptimize(ok);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(in.planes.size()));
    if (out != in.planes)
        state.SkipWithError("round trip differs");
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    for (const std::string& path : bench::PicturePaths(argc, argv)) {
        benchmark::RegisterBenchmark(bench::BenchmarkName("SleCompress", path).c_str(), Compress, path)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(bench::BenchmarkName("SleDecompress", path).c_str(), Decompress, path)->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
