#include "picture/Lanes.h"

namespace lanes {

namespace {

ALevel Widest()
{
    if (Supported(ALevel::avx512vbmi))
        return ALevel::avx512vbmi;
    if (Supported(ALevel::avx512))
        return ALevel::avx512;
    if (Supported(ALevel::avx2))
        return ALevel::avx2;
    return ALevel::sse2;
}

ALevel current = Widest();

} // namespace

bool Supported(ALevel level)
{
    __builtin_cpu_init(); // may run before the library's own initialisation
    switch (level) {
    case ALevel::avx512vbmi:
        return Supported(ALevel::avx512) && __builtin_cpu_supports("avx512vbmi");
    case ALevel::avx512:
        return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") &&
               __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512dq");
    case ALevel::avx2:
        return __builtin_cpu_supports("avx2");
    default:
        return true;
    }
}

ALevel Level()
{
    return current;
}

bool SetLevel(ALevel level)
{
    if (!Supported(level))
        return false;
    current = level;
    return true;
}

void ResetLevel()
{
    current = Widest();
}

} // namespace lanes
