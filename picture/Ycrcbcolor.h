// YCrCb adjustment: gamma, factor and shift on the luminance, factor about the range centre and shift on Cr and Cb.
#pragma once

#include "picture/Ytypecolor.h"

class ProcConvertYCrCb : public TProcConvertYType<AColorYCrCb> {
public:
    using TProcConvertYType::TProcConvertYType;
};

// Also counts the result's Y, Cr and Cb.
class ProcConvertYCrCbEx final : public TProcConvertYTypeEx<ProcConvertYCrCb, AColorYCrCb> {
public:
    using TProcConvertYTypeEx::TProcConvertYTypeEx;
};

void ConvertYCrCb(PMemBitmap source, PMemBitmap destination, double gamma, const AColorYCrCb& scale, const AColorYCrCb& shift);
void ConvertYCrCbEx(PMemBitmap source, PMemBitmap destination, double gamma, const AColorYCrCb& scale, const AColorYCrCb& shift,
                 AHistogram& histogramY, AHistogram& histogramCr, AHistogram& histogramCb);
