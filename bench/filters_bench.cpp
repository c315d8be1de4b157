// The 3 x 3 and 5 x 5 filters, the allocation of the result included. Arguments: picture paths (else
// the shared photographs). "px" is the time per pixel.
#include "bench/support/run.h"
#include "filters/Noisereduction.h"
#include "filters/Sharpsoft.h"
#include "filters/Sobelsmoothing.h"
#include "platform/win32/startup.h"

#include <benchmark/benchmark.h>

int main(int argc, char** argv)
{
    w32::PrepareProcess(); // the program's allocator settings
    benchmark::Initialize(&argc, argv);
    bench::RegisterPictureEntries(bench::PicturePaths(argc, argv),
                                  {
                                      {"Sharp75", [](PMemBitmap a, PMemBitmap b) { ProcessSharp(a, b, 75); }},
                                      {"Soft60", [](PMemBitmap a, PMemBitmap b) { ProcessSoft(a, b, 60); }},
                                      {"SharpEdge", ProcessSharpEdge},
                                      {"SoftEdge", ProcessSoftEdge},
                                      {"SobelSmooth", SobelSmooth},
                                      {"ReduceNoise", ReduceNoise},
                                  });
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
