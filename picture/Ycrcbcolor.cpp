/*
 * Builds a ProcConvertYCrCb, or its Ex form that also counts Y, Cr and Cb into the given
 * histograms. The operation runs from source into destination as one block operation, and the
 * result is passed to RaiseIfStopped.
 */
#include "picture/Ycrcbcolor.h"

void ConvertYCrCb(PMemBitmap source, PMemBitmap destination, double gamma, const AColorYCrCb& scale, const AColorYCrCb& shift)
{
    ProcConvertYCrCb operation(gamma, scale, shift);
    RaiseIfStopped(ExecuteBlockOperation1(source, destination, operation));
}

void ConvertYCrCbEx(PMemBitmap source, PMemBitmap destination, double gamma, const AColorYCrCb& scale, const AColorYCrCb& shift,
                 AHistogram& histogramY, AHistogram& histogramCr, AHistogram& histogramCb)
{
    ProcConvertYCrCbEx operation(gamma, scale, shift, histogramY, histogramCr, histogramCb);
    RaiseIfStopped(ExecuteBlockOperation1(source, destination, operation));
}
