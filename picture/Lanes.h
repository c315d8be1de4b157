// SIMD lanes for the exact per-pixel passes: N colours at a time, one in each lane of GCC vector types,
// each lane going through the very operations of the scalar code in the same order, so that every path
// gives the same bits (IEEE operations round the same in every lane; no fused multiply-add, which the
// build forbids with -ffp-contract=off).
//
// A pass's lane code is written once, for a lane count N, in a file of its own (Unit_Lanes.inc), and a
// unit compiles it once for each level by defining GP_LANES_BODY as that file's name and including
// Lanes_Levels.inc: that makes the namespaces sse2 (N = 2, which every x86-64 has), avx2 (N = 4) and
// avx512 (N = 8) in an unnamed namespace, each compiled for its level with the helpers of Lanes.inc.
// (Code compiled outside a level and inlined into it keeps the default level's mask types, which GCC
// then takes apart lane by lane: all lane code lies inside the levels.) Choose picks, at each call, the
// function of the widest level the processor has; tests choose a level through SetLevel.
//
// A unit whose lane code also has a form for the byte permutes of the 512-bit level defines
// GP_LANES_BYTE_PERMUTE before including Lanes_Levels.inc: that adds the namespace avx512vbmi (N = 8,
// GP_LANES_VBMI 1, the avx512 helpers), chosen by the four-function Choose where the processor has them.
#pragma once

// A vector argument or result of a lane helper changes no ABI: the helpers are always inlined.
#pragma GCC diagnostic ignored "-Wpsabi"

#include "picture/Acolor.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include <immintrin.h>

namespace lanes {

// avx512vbmi is avx512 with the byte permutes.
enum class ALevel { sse2 = 0, avx2 = 1, avx512 = 2, avx512vbmi = 3 };

// Whether the processor (and the system) can run a level.
bool Supported(ALevel level);
// The level runs use: the widest supported one, or the one a test chose.
ALevel Level();
// For tests: makes runs use level (false, and nothing changed, when the processor lacks it).
bool SetLevel(ALevel level);
// For tests: back to the widest supported level.
void ResetLevel();

// The function of the current level (at avx512vbmi that of avx512).
template <class F>
F Choose(F sse2, F avx2, F avx512)
{
    switch (Level()) {
    case ALevel::avx512vbmi:
    case ALevel::avx512:
        return avx512;
    case ALevel::avx2:
        return avx2;
    default:
        return sse2;
    }
}

// The function of the current level, for lane code with a byte-permute form.
template <class F>
F Choose(F sse2, F avx2, F avx512, F avx512vbmi)
{
    return Level() == ALevel::avx512vbmi ? avx512vbmi : Choose(sse2, avx2, avx512);
}

} // namespace lanes
