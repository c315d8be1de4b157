// Sharpen and soften along edges only: the centre weight follows the Sobel gradient at each pixel.
#include "filters/Sharpsoft.h"

#include "filters/Sharpsoft_Window.h"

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

[[gnu::flatten]] void ProcessSharpEdge(PMemBitmap source, PMemBitmap destination)
{
    ProcedureSharpEdge operation;
    RaiseIfStopped(ExecuteBlockOperation3(source, destination, operation));
}

[[gnu::flatten]] void ProcessSoftEdge(PMemBitmap source, PMemBitmap destination)
{
    ProcedureSoftEdge operation;
    RaiseIfStopped(ExecuteBlockOperation3(source, destination, operation));
}
