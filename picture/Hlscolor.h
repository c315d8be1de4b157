// HLS adjustment: a tone curve on the lightness, a factor on the chroma length (saturation) and a rotation
// of the chroma about the grey axis (hue).
#pragma once

#include "picture/Blockoperation.h"
#include "picture/Histogram.h"

class ProcConvertHLS : public TBlockOperation1<AColorHLS> {
public:
    static constexpr ABandUse kBandUse = ABandUse::Shared;
    ProcConvertHLS(double shiftL, double scaleL, double gammaL, double scaleS, double rotateH);

    ABaseColor Convert(const AColorHLS& color) override
    {
        const double L = color.lightness, c1 = color.chroma1, c2 = color.chroma2;
        const double m = Level(L);
        const double blue = m + c1 * chromaToBlue[0] + c2 * chromaToBlue[1];
        const double red = m + c1 * chromaToRed[0] + c2 * chromaToRed[1];
        const double green = m + c1 * chromaToGreen[0] + c2 * chromaToGreen[1];
        return ABaseColor(AColorRGB(blue, green, red));
    }
    // Convert of a whole row of pixels, in SIMD lanes.
    void ConvertRow(const ABaseColor* in, ABaseColor* out, int width);

protected:
    double offset;
    double contrast;
    double gamma;
    double chromaToBlue[2];
    double chromaToRed[2];
    double chromaToGreen[2];

private:
    // The mean level m of the result at lightness L: the tone curve of the lightness.
    double Level(double L) const
    {
        if (gamma == 0)
            return contrast * 0.5 + offset;
        const double u = L * ColorConstant::InvSqrt3 * (1.0 / 255);
        if (gamma == 1)
            return (u - 0.5) * contrast + offset;
        return (Power(L, u) - 0.5) * contrast + offset;
    }
    // pow(u, gamma). The lightness of a pixel is (B + R + G) / sqrt 3, so for every pixel the power is one
    // of 766 values, taken from a table made with the same expression; other lightness values compute it.
    double Power(double L, double u) const;
    double powers[766];
    // Level of every pixel's lightness, by B + R + G.
    double levels[766];
};

// Also counts the result's lightness, relative saturation and hue (hue only for pixels that are not grey).
class ProcConvertHLSEx final : public ProcConvertHLS {
public:
    static constexpr ABandUse kBandUse = ABandUse::None; // the histograms are shared
    ProcConvertHLSEx(double shiftL, double scaleL, double gammaL, double scaleS, double rotateH,
                     AHistogram& histogramL, AHistogram& histogramS, AHistogram& histogramH);

    ABaseColor Convert(const AColorHLS& color) override;
    void ConvertRow(const ABaseColor* in, ABaseColor* out, int width)
    {
        ProcConvertHLS::ConvertRow(in, out, width);
        for (int x = 0; x < width; ++x)
            Count(out[x]);
    }

private:
    void Count(const ABaseColor& p);

    double binScaleL;
    double binScaleS;
    double binScaleH;
    unsigned int* bins[3];
    std::size_t counts[3];
    unsigned int lightnessBin[766]; // by B + R + G of the result
    // The hue of a result pixel depends only on 2B - R - G and R - G: its bin is remembered per pair in a
    // direct-mapped table (photographs reuse few pairs), so atan2 runs about once per new pair.
    static constexpr int kHueBits = 12;
    struct AHueSlot {
        std::uint32_t key; // the packed pair; kNoPair for an empty slot
        std::uint32_t bin;
    };
    static constexpr std::uint32_t kNoPair = 0xFFFFFFFFu;
    _TK::_CVec<AHueSlot, _TK::_CAl<AHueSlot>> hueBins;
};

void ConvertHLS(PMemBitmap source, PMemBitmap destination, double shiftL, double scaleL, double gammaL,
                double scaleS, double rotateH);
void ConvertHLSEx(PMemBitmap source, PMemBitmap destination, double shiftL, double scaleL, double gammaL,
                  double scaleS, double rotateH, AHistogram& histogramL, AHistogram& histogramS,
                  AHistogram& histogramH);
