// RGB and CMY tone adjustment: every channel through a tone curve of its own (gamma, contrast about
// mid-grey, offset), computed once per run into tables of 256 levels.
#pragma once

#include "picture/Blockoperation.h"
#include "picture/Histogram.h"

#include <cstdint>

// The tone curve of one channel at input level i (0 to 255).
double ToneLevel(int i, double gamma, double contrast, double offset);

// The four histograms of a tone adjustment's preview: the mean of the three result bytes and one per
// channel (for CMY of their complements). The bins depend on a byte or on the sum of the three only, so
// they are looked up in tables made once per run.
class AToneHistograms {
public:
    AToneHistograms(AHistogram& mean, AHistogram& first, AHistogram& second, AHistogram& third, bool complement);

    void Count(const ABaseColor& p)
    {
        ++bins[0][meanBin[p.red + p.green + p.blue]];
        ++bins[1][levelBin[1][p.red]];
        ++bins[2][levelBin[2][p.green]];
        ++bins[3][levelBin[3][p.blue]];
    }

private:
    AHistogram* histograms[4];
    double binScales[4];
    unsigned int* bins[4];
    unsigned int meanBin[766]; // by R + G + B of the result
    unsigned int levelBin[4][256];
};

// A tone level is plain when it lies at least 1e-6 inside 0 .. 255 and at least 1e-9 away from a half:
// for a colour of three plain levels the clip's channels, rebuilt from lightness and chroma, differ from
// the levels by less than 1e-11, so the clip gives each level's own byte, floor(level + 0.5). The tables
// hold that byte in its place in a pixel, or kNotPlain; the byte-permute tables hold them by channel
// (blue, green, red): the byte, and whether the level is not plain (all ones) or plain (0).
struct ALevelBytes {
    static constexpr std::uint32_t kNotPlain = 1u << 24;
    std::uint32_t blue[256], green[256], red[256];
    alignas(64) std::uint8_t byte[3][256];
    alignas(64) std::uint8_t notPlain[3][256];

    void Make(const double* blueLevels, const double* greenLevels, const double* redLevels);
};

class ProcConvertRGB : public TBlockOperation1<ABaseColor> {
public:
    static constexpr ABandUse kBandUse = ABandUse::Shared;
    // Parameter arrays in the order blue, green, red.
    ProcConvertRGB(const double* gamma, const double* contrast, const double* offset);

    ABaseColor Convert(const ABaseColor& pixel) override
    {
        return ABaseColor(AColorRGB(blueTable[pixel.blue], greenTable[pixel.green], redTable[pixel.red]));
    }
    // Convert of a whole row, in SIMD lanes.
    void ConvertRow(const ABaseColor* in, ABaseColor* out, int width);

protected:
    double redTable[256];
    double greenTable[256];
    double blueTable[256];

private:
    ALevelBytes bytes;
};

// Also counts the result in four histograms: mean of the three channels, red, green, blue.
class ProcConvertRGBEx final : public ProcConvertRGB {
public:
    static constexpr ABandUse kBandUse = ABandUse::None; // the histograms are shared
    ProcConvertRGBEx(const double* gamma, const double* contrast, const double* offset, AHistogram& mean,
                     AHistogram& red, AHistogram& green, AHistogram& blue);

    ABaseColor Convert(const ABaseColor& pixel) override
    {
        const ABaseColor p = ProcConvertRGB::Convert(pixel);
        histograms.Count(p);
        return p;
    }
    void ConvertRow(const ABaseColor* in, ABaseColor* out, int width)
    {
        ProcConvertRGB::ConvertRow(in, out, width);
        for (int x = 0; x < width; ++x)
            histograms.Count(out[x]);
    }

private:
    AToneHistograms histograms;
};

class ProcConvertCMY : public TBlockOperation1<ABaseColor> {
public:
    static constexpr ABandUse kBandUse = ABandUse::Shared;
    // Parameter arrays in the order cyan, magenta, yellow.
    ProcConvertCMY(const double* gamma, const double* contrast, const double* offset);

    ABaseColor Convert(const ABaseColor& pixel) override
    {
        return ABaseColor(AColorCMY(cyanTable[pixel.red], magentaTable[pixel.green], yellowTable[pixel.blue]));
    }
    // Convert of a whole row, in SIMD lanes.
    void ConvertRow(const ABaseColor* in, ABaseColor* out, int width);

protected:
    // Indexed by the red, green and blue byte; entry 255 - i holds the curve at cyan (magenta, yellow) i.
    double cyanTable[256];
    double magentaTable[256];
    double yellowTable[256];

private:
    // The channels the colour class makes of them, 255 minus each: blue from yellow, and so on.
    double blueLevel[256];
    double greenLevel[256];
    double redLevel[256];
    ALevelBytes bytes;
};

// Also counts the result in four histograms: mean of the complements, cyan, magenta, yellow.
class ProcConvertCMYEx final : public ProcConvertCMY {
public:
    static constexpr ABandUse kBandUse = ABandUse::None; // the histograms are shared
    ProcConvertCMYEx(const double* gamma, const double* contrast, const double* offset, AHistogram& mean,
                     AHistogram& cyan, AHistogram& magenta, AHistogram& yellow);

    ABaseColor Convert(const ABaseColor& pixel) override
    {
        const ABaseColor p = ProcConvertCMY::Convert(pixel);
        histograms.Count(p);
        return p;
    }
    void ConvertRow(const ABaseColor* in, ABaseColor* out, int width)
    {
        ProcConvertCMY::ConvertRow(in, out, width);
        for (int x = 0; x < width; ++x)
            histograms.Count(out[x]);
    }

private:
    AToneHistograms histograms;
};

void ConvertRGB(PMemBitmap source, PMemBitmap destination, const double* gamma, const double* contrast,
                const double* offset);
void ConvertCMY(PMemBitmap source, PMemBitmap destination, const double* gamma, const double* contrast,
                const double* offset);
void ConvertRGBEx(PMemBitmap source, PMemBitmap destination, const double* gamma, const double* contrast,
                  const double* offset, AHistogram& histogramMean, AHistogram& histogram1,
                  AHistogram& histogram2, AHistogram& histogram3);
void ConvertCMYEx(PMemBitmap source, PMemBitmap destination, const double* gamma, const double* contrast,
                  const double* offset, AHistogram& histogramMean, AHistogram& histogram1,
                  AHistogram& histogram2, AHistogram& histogram3);
