#include "picture/Yiqcolor.h"

void ConvertYIQ(PMemBitmap source, PMemBitmap destination, double gamma, const AColorYIQ& scale, const AColorYIQ& shift)
{
    ProcConvertYIQ operation(gamma, scale, shift);
    RaiseIfStopped(ExecuteBlockOperation1(source, destination, operation));
}

void ConvertYIQEx(PMemBitmap source, PMemBitmap destination, double gamma, const AColorYIQ& scale, const AColorYIQ& shift,
                 AHistogram& histogramY, AHistogram& histogramI, AHistogram& histogramQ)
{
    ProcConvertYIQEx operation(gamma, scale, shift, histogramY, histogramI, histogramQ);
    RaiseIfStopped(ExecuteBlockOperation1(source, destination, operation));
}
