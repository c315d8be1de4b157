/*
 * Runs the HLS adjustment over pictures, and a variant that also fills histograms of the result.
 * The constructor folds the saturation factor and the hue rotation into six weights, which carry
 * the two chroma components onto each channel's offset from the mean level. It also tabulates the
 * tone curve for all 766 sums B + R + G. ConvertRow hands these tables to one of three SIMD row
 * routines picked by lanes::Choose. The counting variant then passes every result pixel to Count.
 */
#include "picture/Hlscolor.h"

#include "picture/Lanes.h"

#include <algorithm>
#include <cmath>

namespace {

// The weights that turn chroma 1 and 2 into each channel's offset from the level.
struct AChromaWeights {
    double blue1, blue2, green1, green2, red1, red2;
};

} // namespace

#define GP_LANES_BODY "picture/Hlscolor_Lanes.inc"
#include "picture/Lanes_Levels.inc"

namespace {
constexpr double kA = ColorConstant::InvSqrt6;
constexpr double kB = ColorConstant::InvSqrt2;
constexpr double kPi = 3.141592653589793;
} // namespace

ProcConvertHLS::ProcConvertHLS(double shiftL, double scaleL, double gammaL, double scaleS, double rotateH)
    : offset(127.5 + shiftL), contrast(255 * scaleL), gamma(gammaL)
{
    // Rotates the chroma by rotateH, scales it by scaleS and maps it back to channels: with
    // rotateH 0 and scaleS 1, blue gets (2/sqrt 6, 0), red (-1/sqrt 6, 1/sqrt 2) and green
    // (-1/sqrt 6, -1/sqrt 2).
    const double k = scaleS;
    const double co = std::cos(rotateH);
    const double si = std::sin(rotateH);
    chromaToBlue[0] = 2 * kA * k * co;
    chromaToBlue[1] = -2 * kA * k * si;
    chromaToRed[0] = k * (kB * si - kA * co);
    chromaToRed[1] = k * (kA * si + kB * co);
    chromaToGreen[0] = -k * (kA * co + kB * si);
    chromaToGreen[1] = -k * (kB * co - kA * si);
    // Level returns before calling Power for gamma 0 and 1, so only other gammas need the table.
    if (gamma != 0 && gamma != 1)
        for (int sum = 0; sum <= 765; ++sum) {
            const double L = sum * ColorConstant::InvSqrt3;
            powers[sum] = std::pow(L * ColorConstant::InvSqrt3 * (1.0 / 255), gamma);
        }
    // Built after the powers table, which Level reads through Power.
    for (int sum = 0; sum <= 765; ++sum)
        levels[sum] = Level(sum * ColorConstant::InvSqrt3);
}

void ProcConvertHLS::ConvertRow(const ABaseColor* in, ABaseColor* out, int width)
{
    const AChromaWeights weights{chromaToBlue[0], chromaToBlue[1], chromaToGreen[0],
                                 chromaToGreen[1], chromaToRed[0],  chromaToRed[1]};
    lanes::Choose(sse2::ConvertHLSRow, avx2::ConvertHLSRow, avx512::ConvertHLSRow)(levels, weights, in, out, width);
}

double ProcConvertHLS::Power(double L, double u) const
{
    // Recovers B + R + G from L. The table is used only when that sum gives back exactly L; its
    // entry was then made from the same u, so it equals pow.
    const double s = L * ColorConstant::Sqrt3 + 0.5;
    if (s >= 0 && s < 766) {
        const int sum = static_cast<int>(s);
        if (sum * ColorConstant::InvSqrt3 == L)
            return powers[sum];
    }
    return std::pow(u, gamma);
}

ProcConvertHLSEx::ProcConvertHLSEx(double shiftL, double scaleL, double gammaL, double scaleS, double rotateH,
                                   AHistogram& hL, AHistogram& hS, AHistogram& hH)
    : ProcConvertHLS(shiftL, scaleL, gammaL, scaleS, rotateH), hueBins(std::size_t(1) << kHueBits, AHueSlot{kNoPair, 0})
{
    PrepareHistogram(hL);
    PrepareHistogram(hS);
    PrepareHistogram(hH);
    // Maps each range onto its bins with rounding: lightness 0 .. MaxLightness, saturation 0 .. 1
    // and hue -pi .. pi shifted by pi. With 10 bins, half the maximum lightness gives 4.5 + 0.5
    // and lands in bin 5.
    binScaleL = double(hL.size() - 1) * (1.0 / ColorConstant::MaxLightness);
    binScaleS = double(hS.size() - 1);
    binScaleH = double(hH.size() - 1) * 0.5 * (1.0 / kPi);
    AHistogram* all[3] = {&hL, &hS, &hH};
    for (int k = 0; k < 3; ++k) {
        bins[k] = all[k]->begin();
        counts[k] = all[k]->size();
    }
    for (int sum = 0; sum <= 765; ++sum) {
        const double L = sum * ColorConstant::InvSqrt3;
        lightnessBin[sum] = static_cast<unsigned int>(BinIndex(L * binScaleL + 0.5, counts[0]));
    }
}

ABaseColor ProcConvertHLSEx::Convert(const AColorHLS& color)
{
    const ABaseColor p = ProcConvertHLS::Convert(color);
    Count(p);
    return p;
}

void ProcConvertHLSEx::Count(const ABaseColor& p)
{
    const AColorHLS result(p);
    const double L = result.lightness, c1 = result.chroma1, c2 = result.chroma2;
    // The result's lightness is (B + R + G) / sqrt 3, so the sum indexes the precomputed bin
    // table.
    ++bins[0][lightnessBin[p.blue + p.red + p.green]];

    // Relative saturation: the largest share of the room from the mean level to the cube's face. Every
    // channel above the mean shares one room and every channel below the other, and division keeps the
    // order of its numerators, so the largest share is the larger of the two extreme quotients.
    double sat = 0;
    const bool grey = c1 == 0 && c2 == 0;
    if (!(L <= 0 || L >= ColorConstant::MaxLightness || grey)) {
        // Each channel's offset from the mean, scaled by sqrt 3 to match L: dRed works out to (2R
        // - G - B) / sqrt 3.
        const double x = c1 * ColorConstant::InvSqrt2;
        const double y = c2 * ColorConstant::InvSqrt2 * ColorConstant::Sqrt3;
        const double dRed = y - x, dGreen = -y - x, dBlue = x + x;
        const double high = std::max(std::max(dRed, dGreen), dBlue);
        const double low = std::min(std::min(dRed, dGreen), dBlue);
        if (high >= 0)
            sat = std::max(sat, high / (ColorConstant::MaxLightness - L));
        if (low < 0)
            sat = std::max(sat, low / (0 - L));
    }
    ++bins[1][BinIndex(sat * binScaleS + 0.5, counts[1])];

    if (!grey) {
        const int d1 = 2 * p.blue - p.red - p.green; // chroma1 / (1 / sqrt 6)
        const int d2 = p.red - p.green;              // chroma2 / (1 / sqrt 2)
        // d1 + 510 lies in 0 .. 1020 and d2 + 255 in 0 .. 510, so the key stays below 2^20 and
        // never equals kNoPair. The top 12 bits of the multiplicative hash pick the slot, and a
        // colliding pair only overwrites it.
        const std::uint32_t key = std::uint32_t(d1 + 510) << 10 | std::uint32_t(d2 + 255);
        AHueSlot& slot = hueBins[(key * 2654435761u) >> (32 - kHueBits)];
        if (slot.key != key) {
            const double h = std::atan2(c2, c1);
            slot.key = key;
            slot.bin = static_cast<std::uint32_t>(BinIndex((h + kPi) * binScaleH + 0.5, counts[2]));
        }
        ++bins[2][slot.bin];
    }
}

void ConvertHLS(PMemBitmap source, PMemBitmap destination, double shiftL, double scaleL, double gammaL,
                double scaleS, double rotateH)
{
    ProcConvertHLS operation(shiftL, scaleL, gammaL, scaleS, rotateH);
    RaiseIfStopped(ExecuteBlockOperation1(source, destination, operation));
}

void ConvertHLSEx(PMemBitmap source, PMemBitmap destination, double shiftL, double scaleL, double gammaL,
                  double scaleS, double rotateH, AHistogram& histogramL, AHistogram& histogramS,
                  AHistogram& histogramH)
{
    ProcConvertHLSEx operation(shiftL, scaleL, gammaL, scaleS, rotateH, histogramL, histogramS, histogramH);
    RaiseIfStopped(ExecuteBlockOperation1(source, destination, operation));
}
