// Reduction of a picture to a palette of its own colours with error diffusion: every pixel becomes the
// colour of one sample, and the difference is shared out to the right (7/16), below left (3/16), below
// (5/16) and below right (1/16), over the three-row frame.
#pragma once

#include "picture/Colordistribution.h"
#include "picture/Colorsamples.h"

#include <bit>
#include <cstdint>
#include <limits>

class ErrorDispersion final : public TBlockOperation3<AColorRGB> {
public:
    // Chooses at most n samples from the distribution's colours (which empties its hash) and squares
    // their radii. Failure: std::bad_alloc.
    ErrorDispersion(ColorDistribution& distribution, unsigned n);

    // The colour of the first sample whose sphere strictly holds the value, else of the nearest sample
    // (the earliest of equally near ones). Needs at least one sample.
    AColorRGB FindNearestSample(const AColorRGB& value) { return AColorRGB(samples[FindSampleIndex(value)].color); }

    ABaseColor operator()(const AColorRGB* previous, AColorRGB* current, AColorRGB* next) override;

    // operator() for columns 0 .. width - 1 of a row in order, results into out, with the value of the
    // pixel to the right carried in registers. The current row is left as loaded: the pass never reads it
    // again (it becomes the previous row, then is loaded afresh).
    void Row(AColorRGB* current, AColorRGB* next, ABaseColor* out, unsigned width);

    // The palette by count, largest first, with squared radii.
    TVSamples samples;

    // Index of the sample FindNearestSample chooses.
    std::size_t FindSampleIndex(const AColorRGB& value);

private:
    // A sample as the search reads it.
    struct TEntry {
        double blue, green, red, radius2;
    };

    // The chosen sample, as the search reads it and as its index.
    struct TChoice {
        const TEntry* entry;
        std::size_t sample;
    };
    TChoice Find(const AColorRGB& value);

    // The search over every sample in order: the rule itself.
    std::size_t ScanAll(const AColorRGB& value) const;
    // Position in a list of the entry the rule chooses: the first whose sphere strictly holds the value,
    // else the first of the nearest. Every entry is looked at, so that no branch depends on distances.
    static std::uint32_t Choose(const TEntry* list, std::uint32_t length, const AColorRGB& value);
    static std::uint32_t ChooseInLongList(const TEntry* list, std::uint32_t length, const AColorRGB& value);
    // The samples the rule can choose for a value inside a cell of the search grid, in sample order;
    // returns the cell's packed start and length.
    std::uint64_t BuildCell(std::size_t cell, int blue, int green, int red);
    void Prepare();

    _TK::_CVec<TEntry, _TK::_CAl<TEntry>> all_;
    _TK::_CVec<double, _TK::_CAl<double>> near_; // scratch of BuildCell, one per sample
    // Search grid over values from GridLow to GridLow + GridCells * GridStep per channel: per cell the start
    // of its list in entries_ (high 32 bits) and its length (low 32 bits); kUnbuilt before first use.
    static constexpr int GridLow = -64, GridStep = 8, GridCells = 48;
    static constexpr std::uint64_t kUnbuilt = ~std::uint64_t(0);
    _TK::_CVec<std::uint64_t, _TK::_CAl<std::uint64_t>> cells_;
    _TK::_CVec<TEntry, _TK::_CAl<TEntry>> entries_;
    _TK::_CVec<std::uint16_t, _TK::_CAl<std::uint16_t>> entrySample_; // sample index of each entry
};

// The candidates of the palette as an array: AppendDistributionToSamples and SortSampleListByCount
// without the list.
void SortedSampleCandidates(ColorDistribution::THash& hash, TVSamples& candidates);

// One entry per counted colour, buckets in order and each bucket in its stored order, with the largest
// double as radius, appended to the list.
void AppendDistributionToSamples(ColorDistribution::THash& hash, TLSamples& list);

// The reduction pass: ExecuteBlockOperation3 with the operation, a row at a time.
bool ExecuteErrorDispersion(PMemBitmap source, PMemBitmap destination, ErrorDispersion& operation);

// Orders the list by count, largest first, by relinking its nodes (the library list sort; among equal
// counts its own tie order).
void SortSampleListByCount(TLSamples& list);

inline std::uint32_t ErrorDispersion::Choose(const TEntry* list, std::uint32_t length, const AColorRGB& value)
{
    if (length > 64)
        return ChooseInLongList(list, length, value);
    // Which spheres hold the value, as bits, and the first nearest entry.
    std::uint64_t inside = 0;
    std::uint32_t nearest = 0;
    double bestD2 = std::numeric_limits<double>::infinity(); // above every distance in the grid
    for (std::uint32_t n = 0; n < length; ++n) {
        const double db = value.blue - list[n].blue, dg = value.green - list[n].green,
                     dr = value.red - list[n].red;
        const double d2 = db * db + dg * dg + dr * dr;
        inside |= std::uint64_t(d2 < list[n].radius2) << n;
        nearest = d2 < bestD2 ? n : nearest;
        bestD2 = d2 < bestD2 ? d2 : bestD2;
    }
    const std::uint32_t first = std::uint32_t(std::countr_zero(inside));
    return inside != 0 ? first : nearest;
}

inline ErrorDispersion::TChoice ErrorDispersion::Find(const AColorRGB& value)
{
    const double scale = 1.0 / GridStep;
    const double fb = (value.blue - GridLow) * scale, fg = (value.green - GridLow) * scale,
                 fr = (value.red - GridLow) * scale;
    // Outside the grid (or not a number): every sample in order.
    if (!(fb >= 0 && fb < GridCells && fg >= 0 && fg < GridCells && fr >= 0 && fr < GridCells)) {
        const std::size_t i = ScanAll(value);
        return TChoice{&all_[i], i};
    }
    const int cb = int(fb), cg = int(fg), cr = int(fr);
    const std::size_t cell = (std::size_t(cr) * GridCells + std::size_t(cg)) * GridCells + std::size_t(cb);
    std::uint64_t packed = cells_[cell];
    if (packed == kUnbuilt)
        packed = BuildCell(cell, cb, cg, cr);
    const std::size_t at = std::size_t(packed >> 32) + Choose(entries_.data() + (packed >> 32), std::uint32_t(packed), value);
    return TChoice{&entries_[at], entrySample_[at]};
}

inline std::size_t ErrorDispersion::FindSampleIndex(const AColorRGB& value)
{
    return Find(value).sample;
}

inline ABaseColor ErrorDispersion::operator()(const AColorRGB* /*previous*/, AColorRGB* current, AColorRGB* next)
{
    const TColorSample& chosen = samples[FindSampleIndex(current[0])];
    const AColorRGB s(chosen.color);
    const AColorRGB e((current[0].blue - s.blue) / 16.0, (current[0].green - s.green) / 16.0,
                      (current[0].red - s.red) / 16.0);
    current[1].blue += e.blue * 7.0;
    current[1].green += e.green * 7.0;
    current[1].red += e.red * 7.0;
    next[-1].blue += e.blue * 3.0;
    next[-1].green += e.green * 3.0;
    next[-1].red += e.red * 3.0;
    next[0].blue += e.blue * 5.0;
    next[0].green += e.green * 5.0;
    next[0].red += e.red * 5.0;
    next[1].blue += e.blue;
    next[1].green += e.green;
    next[1].red += e.red;
    // The gamut clip gives a colour inside the cube back unchanged: the sample's bytes, spare 0.
    return ABaseColor(chosen.color.red, chosen.color.green, chosen.color.blue);
}
