// Sharpen and soften at a fixed strength.
#include "filters/Sharpsoft.h"

#include "filters/Planarrows.h"
#include "filters/Sharpsoft_Window.h"
#include "picture/Lanes.h"

#define GP_LANES_BODY "filters/Sharpsoft_Lanes.inc"
#include "picture/Lanes_Levels.inc"

ABaseColor ProcedureSharp::operator()(const AColorRGB* previous, AColorRGB* current, AColorRGB* next)
{
    return sharpsoft::Window(previous, current, next).Sharpen(k_, divisor_);
}

ABaseColor ProcedureSoft::operator()(const AColorRGB* previous, AColorRGB* current, AColorRGB* next)
{
    return sharpsoft::Window(previous, current, next).Soften(k_, divisor_);
}

namespace {

// k = 12 p / (1 - p) for the clamped share p of the centre.
double CentreWeight(double percent, double low)
{
    double v = percent < 95 ? percent : 95;
    v = v >= low ? v : low;
    const double p = v * 0.01;
    return 12 * p / (1 - p);
}

} // namespace

void ProcessSharp(PMemBitmap source, PMemBitmap destination, double percent)
{
    const double k = CentreWeight(percent, 55);
    ProcedureSharp operation(k, k - 12);
    RaiseIfStopped(ExecuteLaneRows<1>(source, destination, operation,
                                      lanes::Choose(sse2::LoadPlanes, avx2::LoadPlanes, avx512::LoadPlanes),
                                      lanes::Choose(sse2::SharpRow, avx2::SharpRow, avx512::SharpRow), k, k - 12));
}

void ProcessSoft(PMemBitmap source, PMemBitmap destination, double percent)
{
    const double k = CentreWeight(percent, 25);
    ProcedureSoft operation(k, k + 12);
    RaiseIfStopped(ExecuteLaneRows<1>(source, destination, operation,
                                      lanes::Choose(sse2::LoadPlanes, avx2::LoadPlanes, avx512::LoadPlanes),
                                      lanes::Choose(sse2::SoftRow, avx2::SoftRow, avx512::SoftRow), k, k + 12));
}
