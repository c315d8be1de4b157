// Grey conversions: 256 grey levels (the level of each pixel, rounded) and 2 grey levels (black or white
// against a threshold that wanders pseudo-randomly between 91.22 and 171.22, with the error diffused).
// The level is 0.2989 red + 0.5866 green + 0.1145 blue, summed in extended precision (AColorGray).
#pragma once

#include "picture/Blockoperation.h"

class ConvertGray256 final : public TBlockOperation1<AColorGray> {
public:
    ABaseColor Convert(const AColorGray& gray) override { return ABaseColor(gray); }
};

class ConvertGray2 final : public TBlockOperation3<AColorGray> {
public:
    static constexpr double Pi = 3.141592653589793;

    ABaseColor operator()(const AColorGray* previous, AColorGray* current, AColorGray* next) override;

    // State of the threshold, in [0, 1): pi - 3 at the start, then frac(pi * jitter) once per pixel, each
    // product a plain double.
    double jitter = Pi - 3.0;
};

// Grey levels of a row into elements margin .. margin + width - 1, mirrored margins on both sides.
inline void LoadGrayRow(const ABaseColor* row, TRowVector<AColorGray>& buffer, unsigned width, unsigned margin)
{
    LoadRowMirrored(row, buffer.begin(), buffer.size(), width, margin);
}

// The loader the three-row frame takes for grey rows.
inline void LoadBlockRow(const ABaseColor* row, TRowVector<AColorGray>& buffer, unsigned width, unsigned margin)
{
    LoadGrayRow(row, buffer, width, margin);
}

// Both fill the destination (sized like the source) and raise std::bad_alloc when the run stops for
// want of memory.
void ConvertToGray256(PMemBitmap source, PMemBitmap destination);
void ConvertToGray2(PMemBitmap source, PMemBitmap destination);

inline ABaseColor ConvertGray2::operator()(const AColorGray* /*previous*/, AColorGray* current, AColorGray* next)
{
    jitter = Pi * jitter;
    jitter = jitter - static_cast<double>(static_cast<long long>(jitter)); // jitter < pi: the cast truncates
    const double threshold = 80 * jitter + 91.22;
    const double v = current->gray;
    double e;
    bool white;
    if (v >= threshold) {
        e = v - 255;
        current->gray = 255;
        white = true;
    } else {
        e = v;
        current->gray = 0;
        white = false;
    }
    e = e / 16;
    current[1].gray += 7 * e;
    next[-1].gray += 3 * e;
    next[0].gray += 5 * e;
    next[1].gray += e;
    // ABaseColor of a grey 0 or 255 is black or white, spare 0.
    return white ? ABaseColor(255, 255, 255) : ABaseColor(0, 0, 0);
}
