// Picture states of one photograph in each memory mode: construction (with the destruction that removes
// the swap file) and GetBitmap. Swap files go to $TMPDIR, else /tmp.
#include "bench/support/photo.h"
#include "picture/Imagebuffer.h"

#include <benchmark/benchmark.h>

namespace {

const PMemBitmap& Photo()
{
    static const PMemBitmap photo(bench::DefaultPhoto().release());
    return photo;
}

void Construct(benchmark::State& state)
{
    TMemoryMode = int(state.range(0));
    const PMemBitmap& photo = Photo();
    for (auto _ : state) {
        PImageBuffer buffer(new AImageBuffer(photo, 1));
        benchmark::DoNotOptimize(buffer.Get());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(photo->ByteSize()));
    TMemoryMode = 0;
}

void GetBitmap(benchmark::State& state)
{
    TMemoryMode = int(state.range(0));
    const PMemBitmap& photo = Photo();
    PImageBuffer buffer(new AImageBuffer(photo, 1));
    for (auto _ : state) {
        PMemBitmap bitmap = buffer->GetBitmap();
        benchmark::DoNotOptimize(bitmap.Get());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(photo->ByteSize()));
    TMemoryMode = 0;
}

// 0 in memory, 1 raw swap file, 2 compressed swap file.
BENCHMARK(Construct)->ArgName("mode")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1);
BENCHMARK(GetBitmap)->ArgName("mode")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1);

} // namespace

BENCHMARK_MAIN();
