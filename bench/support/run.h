// The loop of a picture operation's benchmark: every iteration makes its result bitmap, as a command
// does, and the counter "px" is the time per source pixel.
#pragma once

#include "picture/Adib.h"

#include <benchmark/benchmark.h>

#include <functional>

namespace bench {

using PictureEntry = std::function<void(PMemBitmap, PMemBitmap)>;

inline void RunPictureEntry(benchmark::State& state, PMemBitmap source, const PictureEntry& entry)
{
    for (auto _ : state) {
        PMemBitmap destination(new Graphics::TBitmap);
        entry(source, destination);
        benchmark::DoNotOptimize(destination->Bits());
    }
    const double pixels = double(source->Width()) * source->Height();
    state.counters["px"] = benchmark::Counter(pixels, benchmark::Counter::kIsIterationInvariantRate |
                                                          benchmark::Counter::kInvert);
}

} // namespace bench
