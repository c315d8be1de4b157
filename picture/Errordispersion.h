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
    AColorRGB FindNearestSample(const AColorRGB& value) const { return AColorRGB(samples[FindSampleIndex(value)].color); }

    ABaseColor operator()(const AColorRGB* previous, AColorRGB* current, AColorRGB* next) override;

    // The palette by count, largest first, with squared radii.
    TVSamples samples;

private:
    std::size_t FindSampleIndex(const AColorRGB& value) const;
    void Prepare();

    // The samples laid out by component for the search, padded to whole blocks.
    _TK::_CVec<double, _TK::_CAl<double>> blue_, green_, red_, radius2_;
};

// One entry per counted colour, buckets in order and each bucket in its stored order, with the largest
// double as radius, appended to the list.
void AppendDistributionToSamples(ColorDistribution::THash& hash, TLSamples& list);

// Orders the list by count, largest first, by relinking its nodes (the library list sort; among equal
// counts its own tie order).
void SortSampleListByCount(TLSamples& list);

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
