// YIQ adjustment: gamma, factor and shift on the luminance, factor about the range centre and shift on I and Q.
#pragma once

#include "picture/Ytypecolor.h"

class ProcConvertYIQ : public TProcConvertYType<AColorYIQ> {
public:
    using TProcConvertYType::TProcConvertYType;
};

// Also counts the result's Y, I and Q.
class ProcConvertYIQEx final : public TProcConvertYTypeEx<ProcConvertYIQ, AColorYIQ> {
public:
    using TProcConvertYTypeEx::TProcConvertYTypeEx;
};

void ConvertYIQ(PMemBitmap source, PMemBitmap destination, double gamma, const AColorYIQ& scale, const AColorYIQ& shift);
void ConvertYIQEx(PMemBitmap source, PMemBitmap destination, double gamma, const AColorYIQ& scale, const AColorYIQ& shift,
                 AHistogram& histogramY, AHistogram& histogramI, AHistogram& histogramQ);
