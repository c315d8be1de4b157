// Sharpen and soften with a 3 x 3 window: at a fixed strength in percent, and the edge-only variants whose
// centre weight follows the colour gradient at each pixel. Each filter writes the source into a destination
// of the source's size; source and destination are different bitmaps.
#pragma once

#include "picture/Acolor.h"
#include "picture/Blockoperation.h"

// Sharpening with centre weight k: (k c - S) / (k - 12), S the neighbour sum (sides 2, corners 1).
class ProcedureSharp final : public TBlockOperation3<AColorRGB> {
public:
    static constexpr ABandUse kBandUse = ABandUse::Shared;
    ProcedureSharp(double k, double divisor) : k_(k), divisor_(divisor) {}
    ABaseColor operator()(const AColorRGB* previous, AColorRGB* current, AColorRGB* next) override;

private:
    double k_;
    double divisor_; // k - 12
};

// Softening with centre weight k: (k c + S) / (k + 12).
class ProcedureSoft final : public TBlockOperation3<AColorRGB> {
public:
    static constexpr ABandUse kBandUse = ABandUse::Shared;
    ProcedureSoft(double k, double divisor) : k_(k), divisor_(divisor) {}
    ABaseColor operator()(const AColorRGB* previous, AColorRGB* current, AColorRGB* next) override;

private:
    double k_;
    double divisor_; // k + 12
};

// Sharpening whose centre weight falls from 255 on flat areas to a floor of 36 along edges.
class ProcedureSharpEdge final : public TBlockOperation3<AColorRGB> {
public:
    static constexpr ABandUse kBandUse = ABandUse::Shared;
    ABaseColor operator()(const AColorRGB* previous, AColorRGB* current, AColorRGB* next) override;
};

// Softening whose centre weight falls from 255 on flat areas to a floor of 18 along edges.
class ProcedureSoftEdge final : public TBlockOperation3<AColorRGB> {
public:
    static constexpr ABandUse kBandUse = ABandUse::Shared;
    ABaseColor operator()(const AColorRGB* previous, AColorRGB* current, AColorRGB* next) override;
};

// The percent is the centre's share: clamped to 55 .. 95 for sharpening and 25 .. 95 for softening.
// Running out of memory raises std::bad_alloc; the destination is then not a finished picture.
void ProcessSharp(PMemBitmap source, PMemBitmap destination, double percent);
void ProcessSoft(PMemBitmap source, PMemBitmap destination, double percent);
void ProcessSharpEdge(PMemBitmap source, PMemBitmap destination);
void ProcessSoftEdge(PMemBitmap source, PMemBitmap destination);
