/*
 * Tone adjustment of RGB and CMY pictures. Each constructor fills one table of 256 doubles per
 * channel from ToneLevel, then ALevelBytes::Make turns those tables into byte codes. Convert looks
 * a single pixel up in the tables, and ConvertRow hands the tables and the byte codes to the row
 * function of the level in use. The Ex operations run the same conversion and then count every
 * result pixel through AToneHistograms. Each public function builds one operation on the stack and
 * runs it from source into destination.
 */
#include "picture/Rgbcolor.h"

#include "picture/Lanes.h"

#include <cmath>

#define GP_LANES_BODY "picture/Rgbcolor_Lanes.inc"
#define GP_LANES_BYTE_PERMUTE
#include "picture/Lanes_Levels.inc"

namespace {

// The row function of the level in use.
auto ConvertTablesRow()
{
    return lanes::Choose(sse2::ConvertTables, avx2::ConvertTables, avx512::ConvertTables, avx512vbmi::ConvertTables);
}

} // namespace

// The result is not clipped to 0 .. 255, and a gamma of 0 gives 255 for every i. Example: i = 255,
// gamma 1, contrast 2, offset 0 gives v = 255 and (255 - 127.5) * 2 + 127.5 = 382.5. Example: i =
// 0, gamma 2, contrast 1, offset 10 gives v = 0 and -127.5 + 137.5 = 10.
double ToneLevel(int i, double gamma, double contrast, double offset)
{
    const double x = i * (1.0 / 255);
    const double v = gamma == 0 ? 255.0 : 255 * std::pow(x, gamma);
    const double shifted = offset + 127.5;
    return (v - 127.5) * contrast + shifted;
}

AToneHistograms::AToneHistograms(AHistogram& mean, AHistogram& first, AHistogram& second, AHistogram& third,
                                 bool complement)
    : histograms{&mean, &first, &second, &third}
{
    // Each histogram is grown and emptied, and its scale is (bins - 1) / 255 in extended precision
    // rounded to a double.
    for (int k = 0; k < 4; ++k) {
        PrepareHistogram(*histograms[k]);
        const long double size = static_cast<long double>(histograms[k]->size() - 1);
        binScales[k] = static_cast<double>(size * static_cast<long double>(1.0 / 255));
    }
    for (int sum = 0; sum <= 765; ++sum) {
        const double t = (complement ? 765 - sum : sum) * (1.0 / 3);
        // The mean is the sum of the three bytes over 3, so one table of 766 entries covers every
        // pixel. With complement, sum 0 maps to 255, the mean of the complements. Example with 256
        // bins: the scale is 1, and sum 382 gives 127.33 + 0.5 before BinIndex.
        meanBin[sum] = static_cast<unsigned int>(BinIndex(t * binScales[0] + 0.5, histograms[0]->size()));
    }
    for (int k = 1; k < 4; ++k)
        for (int level = 0; level < 256; ++level) {
            const double t = complement ? 255 - level : level;
            levelBin[k][level] = static_cast<unsigned int>(BinIndex(t * binScales[k] + 0.5, histograms[k]->size()));
        }
    // The bin pointers are taken only after every histogram has been prepared. Count writes
    // through them, so no histogram may be resized while this object is in use.
    for (int k = 0; k < 4; ++k)
        bins[k] = histograms[k]->begin();
}

void ALevelBytes::Make(const double* blueLevels, const double* greenLevels, const double* redLevels)
{
    const double* levels[3] = {blueLevels, greenLevels, redLevels};
    std::uint32_t* codes[3] = {blue, green, red};
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 256; ++i) {
            const double level = levels[c][i];
            const double half = level + 0.5;
            // Example: level 100.3 gives half 100.8 and byte 100. Level 100.5 gives half 101.0,
            // which lies within 1e-9 of a whole number, so it is not plain. Level 255.0 lies
            // outside the 1e-6 margin and is not plain either. Both not-plain cases get byte 0 and
            // code kNotPlain.
            const bool plain = level >= 1e-6 && level <= 255 - 1e-6 && std::fabs(half - std::floor(half)) >= 1e-9 &&
                               std::fabs(half - std::floor(half) - 1) >= 1e-9;
            byte[c][i] = plain ? static_cast<std::uint8_t>(std::floor(half)) : 0;
            notPlain[c][i] = plain ? 0 : 0xFF;
            // Blue's byte sits in bits 0 to 7, green's in bits 8 to 15 and red's in bits 16 to 23.
            // The three codes of a pixel therefore never overlap, and kNotPlain lies above all of
            // them.
            codes[c][i] = plain ? static_cast<std::uint32_t>(byte[c][i]) << (8 * c) : kNotPlain;
        }
}

ProcConvertRGB::ProcConvertRGB(const double* gamma, const double* contrast, const double* offset)
{
    for (int i = 0; i < 256; ++i) {
        // The parameter arrays run blue, green, red, so index 2 feeds the red table.
        redTable[i] = ToneLevel(i, gamma[2], contrast[2], offset[2]);
        greenTable[i] = ToneLevel(i, gamma[1], contrast[1], offset[1]);
        blueTable[i] = ToneLevel(i, gamma[0], contrast[0], offset[0]);
    }
    bytes.Make(blueTable, greenTable, redTable);
}

void ProcConvertRGB::ConvertRow(const ABaseColor* in, ABaseColor* out, int width)
{
    ConvertTablesRow()(blueTable, greenTable, redTable, bytes, in, out, width);
}

ProcConvertRGBEx::ProcConvertRGBEx(const double* gamma, const double* contrast, const double* offset,
                                   AHistogram& mean, AHistogram& red, AHistogram& green, AHistogram& blue)
    : ProcConvertRGB(gamma, contrast, offset), histograms(mean, red, green, blue, false)
{
}

ProcConvertCMY::ProcConvertCMY(const double* gamma, const double* contrast, const double* offset)
{
    for (int i = 0; i < 256; ++i) {
        // Cyan level i belongs to red byte 255 - i. For example, red byte 0 looks up cyanTable[0],
        // which is the curve at cyan 255.
        cyanTable[255 - i] = ToneLevel(i, gamma[0], contrast[0], offset[0]);
        magentaTable[255 - i] = ToneLevel(i, gamma[1], contrast[1], offset[1]);
        yellowTable[255 - i] = ToneLevel(i, gamma[2], contrast[2], offset[2]);
    }
    for (int i = 0; i < 256; ++i) {
        blueLevel[i] = 255 - yellowTable[i];
        greenLevel[i] = 255 - magentaTable[i];
        redLevel[i] = 255 - cyanTable[i];
    }
    bytes.Make(blueLevel, greenLevel, redLevel);
}

void ProcConvertCMY::ConvertRow(const ABaseColor* in, ABaseColor* out, int width)
{
    ConvertTablesRow()(blueLevel, greenLevel, redLevel, bytes, in, out, width);
}

ProcConvertCMYEx::ProcConvertCMYEx(const double* gamma, const double* contrast, const double* offset,
                                   AHistogram& mean, AHistogram& cyan, AHistogram& magenta, AHistogram& yellow)
    : ProcConvertCMY(gamma, contrast, offset), histograms(mean, cyan, magenta, yellow, true)
{
}

void ConvertRGB(PMemBitmap source, PMemBitmap destination, const double* gamma, const double* contrast,
                const double* offset)
{
    ProcConvertRGB operation(gamma, contrast, offset);
    RaiseIfStopped(ExecuteBlockOperation1(source, destination, operation));
}

void ConvertCMY(PMemBitmap source, PMemBitmap destination, const double* gamma, const double* contrast,
                const double* offset)
{
    ProcConvertCMY operation(gamma, contrast, offset);
    RaiseIfStopped(ExecuteBlockOperation1(source, destination, operation));
}

void ConvertRGBEx(PMemBitmap source, PMemBitmap destination, const double* gamma, const double* contrast,
                  const double* offset, AHistogram& histogramMean, AHistogram& histogram1,
                  AHistogram& histogram2, AHistogram& histogram3)
{
    ProcConvertRGBEx operation(gamma, contrast, offset, histogramMean, histogram1, histogram2, histogram3);
    RaiseIfStopped(ExecuteBlockOperation1(source, destination, operation));
}

void ConvertCMYEx(PMemBitmap source, PMemBitmap destination, const double* gamma, const double* contrast,
                  const double* offset, AHistogram& histogramMean, AHistogram& histogram1,
                  AHistogram& histogram2, AHistogram& histogram3)
{
    ProcConvertCMYEx operation(gamma, contrast, offset, histogramMean, histogram1, histogram2, histogram3);
    RaiseIfStopped(ExecuteBlockOperation1(source, destination, operation));
}
