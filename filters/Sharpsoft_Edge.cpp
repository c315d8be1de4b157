// Sharpen and soften along edges only: the centre weight follows the Sobel gradient at each pixel.
#include "filters/Sharpsoft.h"

#include "filters/Planarrows.h"
#include "filters/Sharpsoft_Window.h"
#include "picture/Lanes.h"

#define GP_LANES_BODY "filters/Sharpsoft_Edge_Lanes.inc"
#include "picture/Lanes_Levels.inc"

ABaseColor ProcedureSharpEdge::operator()(const AColorRGB* previous, AColorRGB* current, AColorRGB* next)
{
    const sharpsoft::Window window(previous, current, next);
    const double w = window.EdgeWeight(36);
    return window.Sharpen(w, w - 12);
}

ABaseColor ProcedureSoftEdge::operator()(const AColorRGB* previous, AColorRGB* current, AColorRGB* next)
{
    const sharpsoft::Window window(previous, current, next);
    const double w = window.EdgeWeight(18);
    return window.Soften(w, w + 12);
}

void ProcessSharpEdge(PMemBitmap source, PMemBitmap destination)
{
    ProcedureSharpEdge operation;
    RaiseIfStopped(ExecuteLaneRows<1>(source, destination, operation,
                                      lanes::Choose(sse2::LoadPlanes, avx2::LoadPlanes, avx512::LoadPlanes),
                                      lanes::Choose(sse2::SharpEdgeRow, avx2::SharpEdgeRow, avx512::SharpEdgeRow)));
}

void ProcessSoftEdge(PMemBitmap source, PMemBitmap destination)
{
    ProcedureSoftEdge operation;
    RaiseIfStopped(ExecuteLaneRows<1>(source, destination, operation,
                                      lanes::Choose(sse2::LoadPlanes, avx2::LoadPlanes, avx512::LoadPlanes),
                                      lanes::Choose(sse2::SoftEdgeRow, avx2::SoftEdgeRow, avx512::SoftEdgeRow)));
}
