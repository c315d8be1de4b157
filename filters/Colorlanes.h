// Blue, green and red of a colour as lanes of vectors, so that one instruction treats blue and green alike
// (red rides alone, as the picture's build targets have 16-byte vectors). Each lane is rounded exactly as
// the same scalar operation on that channel would be, so formulas written on lanes keep their results bit
// for bit.
#pragma once

#include "picture/Acolor.h"

struct ColorLanes {
    typedef double Pair __attribute__((vector_size(16)));
    Pair bg; // blue, green
    double r;

    double blue() const { return bg[0]; }
    double green() const { return bg[1]; }
    double red() const { return r; }
};

inline ColorLanes LanesOf(const AColorRGB& c)
{
    return ColorLanes{ColorLanes::Pair{c.blue, c.green}, c.red};
}

inline AColorRGB ColorOf(const ColorLanes& v)
{
    return AColorRGB(v.bg[0], v.bg[1], v.r);
}

inline ColorLanes operator+(const ColorLanes& x, const ColorLanes& y) { return {x.bg + y.bg, x.r + y.r}; }
inline ColorLanes operator-(const ColorLanes& x, const ColorLanes& y) { return {x.bg - y.bg, x.r - y.r}; }
inline ColorLanes operator*(const ColorLanes& x, const ColorLanes& y) { return {x.bg * y.bg, x.r * y.r}; }
inline ColorLanes operator*(double k, const ColorLanes& x) { return {k * x.bg, k * x.r}; }
inline ColorLanes operator/(const ColorLanes& x, double k) { return {x.bg / k, x.r / k}; }
inline ColorLanes operator-(const ColorLanes& x) { return {-x.bg, -x.r}; }

// The sum over the channels, in the order blue, green, red.
inline double SumBGR(const ColorLanes& v)
{
    return v.bg[0] + v.bg[1] + v.r;
}
