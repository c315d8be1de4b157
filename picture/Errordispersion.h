// Reduction of a picture to a palette of its own colours with error diffusion: every pixel becomes the
// colour of one sample, and the difference is shared out to the right (7/16), below left (3/16), below
// (5/16) and below right (1/16), over the three-row frame.
#pragma once

#include "picture/Colordistribution.h"
#include "picture/Colorsamples.h"

class ErrorDispersion final : public TBlockOperation3<AColorRGB> {
public:
    // Chooses at most n samples from the distribution's colours (which empties its hash) and squares
    // their radii. Failure: std::bad_alloc.
    ErrorDispersion(ColorDistribution& distribution, unsigned n);

    // The colour of the first sample whose sphere strictly holds the value, else of the nearest sample
    // (the earliest of equally near ones). Needs at least one sample.
    AColorRGB FindNearestSample(const AColorRGB& value) { return AColorRGB(samples[FindSampleIndex(value)].color); }

    ABaseColor operator()(const AColorRGB* previous, AColorRGB* current, AColorRGB* next) override;

    // The palette by count, largest first, with squared radii.
    TVSamples samples;

    // Index of the sample FindNearestSample chooses.
    std::size_t FindSampleIndex(const AColorRGB& value);

private:
    // The search over every sample in order: the rule itself.
    std::size_t ScanAll(const AColorRGB& value) const;
    // The samples the rule can choose for a value inside a cell of the search grid, in sample order.
    void BuildCell(std::size_t cell, int blue, int green, int red);
    void Prepare();

    _TK::_CVec<double, _TK::_CAl<double>> blue_, green_, red_, radius2_;
    // Search grid over values from GridLow to GridLow + GridCells * GridStep per channel: per cell the
    // start and length of its sample list in pool_ (built on first use; length kUnbuilt before).
    static constexpr int GridLow = -64, GridStep = 8, GridCells = 48;
    static constexpr std::uint32_t kUnbuilt = 0xFFFFFFFFu;
    _TK::_CVec<std::uint32_t, _TK::_CAl<std::uint32_t>> cellStart_, cellLength_;
    _TK::_CVec<std::uint16_t, _TK::_CAl<std::uint16_t>> pool_;
};

// The candidates of the palette as an array: AppendDistributionToSamples and SortSampleListByCount
// without the list.
void SortedSampleCandidates(ColorDistribution::THash& hash, TVSamples& candidates);

// One entry per counted colour, buckets in order and each bucket in its stored order, with the largest
// double as radius, appended to the list.
void AppendDistributionToSamples(ColorDistribution::THash& hash, TLSamples& list);

// Orders the list by count, largest first, by relinking its nodes (the library list sort; among equal
// counts its own tie order).
void SortSampleListByCount(TLSamples& list);

inline std::size_t ErrorDispersion::FindSampleIndex(const AColorRGB& value)
{
    const double scale = 1.0 / GridStep;
    const double fb = (value.blue - GridLow) * scale, fg = (value.green - GridLow) * scale,
                 fr = (value.red - GridLow) * scale;
    // Outside the grid (or not a number): every sample in order.
    if (!(fb >= 0 && fb < GridCells && fg >= 0 && fg < GridCells && fr >= 0 && fr < GridCells))
        return ScanAll(value);
    const int cb = int(fb), cg = int(fg), cr = int(fr);
    const std::size_t cell = (std::size_t(cr) * GridCells + std::size_t(cg)) * GridCells + std::size_t(cb);
    if (cellLength_[cell] == kUnbuilt)
        BuildCell(cell, cb, cg, cr);
    const std::uint16_t* list = pool_.data() + cellStart_[cell];
    const std::uint32_t length = cellLength_[cell];
    const double* b = blue_.data();
    const double* g = green_.data();
    const double* r = red_.data();
    const double* r2 = radius2_.data();
    std::size_t best = 0;
    double bestD2 = 0;
    for (std::uint32_t n = 0; n < length; ++n) {
        const std::size_t i = list[n];
        const double db = value.blue - b[i], dg = value.green - g[i], dr = value.red - r[i];
        const double d2 = db * db + dg * dg + dr * dr;
        if (d2 < r2[i])
            return i;
        if (n == 0 || d2 < bestD2) {
            best = i;
            bestD2 = d2;
        }
    }
    return best;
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
