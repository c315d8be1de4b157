// The loop of a picture operation's benchmark and the picture it runs on: every iteration makes its
// result bitmap, as a command does, and the counter "px" is the time per source pixel.
#pragma once

#include "bench/support/photo.h"
#include "picture/Adib.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <string>
#include <vector>

namespace bench {

// The picture at path (see LoadPicture), loaded when first asked for and kept until another path is
// asked for: a program holds one picture at a time and loads only those its chosen benchmarks measure.
inline const PMemBitmap& Picture(const std::string& path)
{
    static std::string loaded;
    static PMemBitmap picture;
    if (!picture || path != loaded) {
        picture = PMemBitmap(); // the one held goes first
        picture = PMemBitmap(LoadPicture(path).release());
        loaded = path;
    }
    return picture;
}

// The counter "px": the time per pixel of one iteration over pixels pixels.
inline void SetPerPixel(benchmark::State& state, double pixels)
{
    state.counters["px"] = benchmark::Counter(pixels, benchmark::Counter::kIsIterationInvariantRate |
                                                          benchmark::Counter::kInvert);
}

using PictureEntry = std::function<void(PMemBitmap, PMemBitmap)>;

inline void RunPictureEntry(benchmark::State& state, PMemBitmap source, const PictureEntry& entry)
{
    for (auto _ : state) {
        PMemBitmap destination(new Graphics::TBitmap);
        entry(source, destination);
        benchmark::DoNotOptimize(destination->Bits());
    }
    SetPerPixel(state, double(source->Width()) * source->Height());
}

// A benchmark's name and entry; prepare, when given, runs untimed before the picture is fetched (to make
// what the entry needs besides the picture).
struct NamedEntry {
    std::string name;
    PictureEntry entry;
    std::function<void()> prepare = nullptr;
};

// Registers <name>/<label> for every picture path and entry, the entries of one picture together so that
// each picture is loaded once.
inline void RegisterPictureEntries(const std::vector<std::string>& paths, const std::vector<NamedEntry>& entries)
{
    for (const auto& path : paths)
        for (const auto& e : entries)
            benchmark::RegisterBenchmark(BenchmarkName(e.name, path).c_str(), [path, e](benchmark::State& s) {
                if (e.prepare)
                    e.prepare();
                RunPictureEntry(s, Picture(path), e.entry);
            })->Unit(benchmark::kMillisecond);
}

} // namespace bench
