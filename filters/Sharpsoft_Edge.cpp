// Sharpen and soften along edges only: the centre weight follows the Sobel gradient at each pixel.
#include "filters/Sharpsoft.h"

#include "filters/Sharpsoft_Window.h"


ABaseColor ProcedureSharpEdge::operator()(const AColorRGB* previous, AColorRGB* current, AColorRGB* next)
{
    const double w = sharpsoft::EdgeWeight(previous, current, next, 36, sharpsoft::Weights());
    return sharpsoft::Sharpen(previous, current, next, w, w - 12);
}

ABaseColor ProcedureSoftEdge::operator()(const AColorRGB* previous, AColorRGB* current, AColorRGB* next)
{
    const double w = sharpsoft::EdgeWeight(previous, current, next, 18, sharpsoft::Weights());
    return sharpsoft::Soften(previous, current, next, w, w + 12);
}

void ProcessSharpEdge(PMemBitmap source, PMemBitmap destination)
{
    ProcedureSharpEdge operation;
    RaiseIfStopped(ExecuteBlockOperation3(source, destination, operation));
}

void ProcessSoftEdge(PMemBitmap source, PMemBitmap destination)
{
    ProcedureSoftEdge operation;
    RaiseIfStopped(ExecuteBlockOperation3(source, destination, operation));
}
