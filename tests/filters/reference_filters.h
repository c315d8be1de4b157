// Plain re-implementations of the filter formulas on a small picture held as a vector of pixels, with
// mirrored neighbours taken by index: the yardstick the filters are compared with.
#pragma once

#include "picture/Acolor.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

namespace reference {

// Pixels are stored row by row, pixel (x, y) at index y w + x; at does no bounds check, so callers
// keep x in 0 .. w-1 and y in 0 .. h-1.
struct Picture {
    int w = 0;
    int h = 0;
    std::vector<ABaseColor> px;

    Picture() = default;
    // The width is widened to std::size_t before the multiply, so the product cannot overflow int;
    // a zero side gives an empty vector.
    Picture(int width, int height, ABaseColor fill = ABaseColor(0, 0, 0))
        : w(width), h(height), px(static_cast<std::size_t>(width) * height, fill) {}
    ABaseColor& at(int x, int y) { return px[static_cast<std::size_t>(y) * w + x]; }
    const ABaseColor& at(int x, int y) const { return px[static_cast<std::size_t>(y) * w + x]; }
};

// Values outside 0 .. 255 wrap through the uint8_t cast, 256 giving 0.
inline ABaseColor Grey(int v) { return ABaseColor(std::uint8_t(v), std::uint8_t(v), std::uint8_t(v)); }

// Index i of a line of n, mirrored about both ends without repeating them, then limited to the line.
inline int Mirror(int i, int n)
{
    // Worked values for n = 5: -1 gives 1, -2 gives 2, 5 gives 3. The final limit covers lines
    // shorter than the reach: for n = 1, index 1 becomes -1 after the second step and is held at
    // 0; for n = 2, index 3 also ends at 0.
    if (i < 0)
        i = -i;
    if (i > n - 1)
        i = 2 * (n - 1) - i;
    return i < 0 ? 0 : (i > n - 1 ? n - 1 : i);
}

// Channel c (0 blue, 1 green, 2 red) of the pixel at offset (i rows, j columns) from (x, y).
struct Window {
    const Picture& pic;
    int x, y;
    double operator()(int i, int j, int c) const
    {
        // i moves along y and j along x, so P(-1, 1, c) is the pixel one row up and one column
        // right.
        const ABaseColor& p = pic.at(Mirror(x + j, pic.w), Mirror(y + i, pic.h));
        return c == 0 ? p.blue : c == 1 ? p.green : p.red;
    }
};

using PixelRule = std::function<ABaseColor(const Window&)>;

inline Picture Apply(const Picture& src, const PixelRule& rule)
{
    // Each rule reads only src, so a result never depends on neighbours already filtered.
    Picture out(src.w, src.h);
    for (int y = 0; y < src.h; ++y)
        for (int x = 0; x < src.w; ++x)
            out.at(x, y) = rule(Window{src, x, y});
    return out;
}

inline ABaseColor FromChannels(const double v[3]) { return ABaseColor(AColorRGB(v[0], v[1], v[2])); }

// k from the percent as the entries clamp it.
inline double Weight(double percent, double low)
{
    // The percent is capped at 95, then raised to low, then k = 12 p / (1 - p): 60 gives 18, 40
    // with low 55 becomes 55 and about 14.67, and anything over 95 gives 228.
    double v = std::min(percent, 95.0);
    v = std::max(v, low);
    double p = v * 0.01;
    return 12 * p / (1 - p);
}

inline ABaseColor Sharp(const Window& P, double k)
{
    double r[3];
    // Centre weight k, sides -2, corners -1; the weights sum to k - 12, so a flat patch of value v
    // gives (k - 12) v / (k - 12) = v. k must stay above 12, which Weight with low 55 and
    // EdgeWeight with floor 36 keep.
    for (int c = 0; c < 3; ++c) {
        double s = -P(-1, -1, c);
        s -= 2 * P(-1, 0, c);
        s -= P(-1, 1, c);
        s -= 2 * P(0, -1, c);
        s += k * P(0, 0, c);
        s -= 2 * P(0, 1, c);
        s -= P(1, -1, c);
        s -= 2 * P(1, 0, c);
        s -= P(1, 1, c);
        r[c] = s / (k - 12);
    }
    return FromChannels(r);
}

inline ABaseColor Soft(const Window& P, double k)
{
    double r[3];
    // Sides 2, corners 1, centre k, divided by their sum k + 12: with k = 18 a lone 240 in a field
    // of 0 keeps 18 · 240 / 30 = 144.
    for (int c = 0; c < 3; ++c) {
        double s = 2 * P(-1, 0, c) + P(-1, -1, c);
        s += P(-1, 1, c);
        s += 2 * P(0, -1, c);
        s += k * P(0, 0, c);
        s += 2 * P(0, 1, c);
        s += P(1, -1, c);
        s += 2 * P(1, 0, c);
        s += P(1, 1, c);
        r[c] = s / (k + 12);
    }
    return FromChannels(r);
}

inline double EdgeWeight(const Window& P, double floor)
{
    double hh[3], vv[3];
    for (int c = 0; c < 3; ++c) {
        // h is the left column less the right and v the top row less the bottom, each weighted 1,
        // 2, 1. The grouping fixes the order of the floating-point additions, on which the rounded
        // byte can depend.
        double h = ((((P(-1, -1, c) - P(-1, 1, c)) + 2 * P(0, -1, c)) - 2 * P(0, 1, c)) + P(1, -1, c)) - P(1, 1, c);
        double v = ((((2 * P(-1, 0, c) + P(-1, -1, c)) + P(-1, 1, c)) - P(1, -1, c)) - 2 * P(1, 0, c)) - P(1, 1, c);
        hh[c] = h * h;
        vv[c] = v * v;
    }
    double g = std::sqrt((hh[2] + hh[1] + hh[0]) + (vv[2] + vv[1] + vv[0]));
    // The weight falls from 255 at g = 0 to 0 at g = 200 and stays 0 beyond; g = 100 gives 255 ·
    // 0.5² = 63.75. Below the floor the floor is used, so strong outlines get the smallest k.
    double t = std::max(200 - g, 0.0);
    double u = 0.005 * t;
    double w = 255 * (u * u);
    return w <= floor ? floor : w;
}

inline ABaseColor SharpEdge(const Window& P) { return Sharp(P, EdgeWeight(P, 36)); }
inline ABaseColor SoftEdge(const Window& P) { return Soft(P, EdgeWeight(P, 18)); }

const double kA = std::sqrt(60.0) * 255.0;
const double kB = 510.0 / kA;

// Sobel blend factor of the 3 x 3 window centred at offset (i, j).
inline double SobelFactor(const Window& P, int i = 0, int j = 0)
{
    double sum = 0;
    for (int c = 0; c < 3; ++c) {
        auto Q = [&](int di, int dj) { return P(i + di, j + dj, c); };
        double gx = (Q(-1, 1) + 2 * Q(0, 1) + Q(1, 1)) - (Q(-1, -1) + 2 * Q(0, -1) + Q(1, -1));
        double gy = (Q(1, -1) + 2 * Q(1, 0) + Q(1, 1)) - (Q(-1, -1) + 2 * Q(-1, 0) + Q(-1, 1));
        sum += gx * gx + gy * gy;
    }
    double d = kB - std::sqrt(sum) / kA;
    return d > 0 ? d / kB : 0;
}

inline double Mean(const Window& P, int i, int j, int c)
{
    // Corners count once and sides twice, 12 in all; the centre is left out.
    auto Q = [&](int di, int dj) { return P(i + di, j + dj, c); };
    return (Q(-1, -1) + Q(-1, 1) + Q(1, -1) + Q(1, 1) + 2 * (Q(-1, 0) + Q(0, -1) + Q(0, 1) + Q(1, 0))) / 12;
}

inline ABaseColor Smooth(const Window& P)
{
    double f = SobelFactor(P);
    double r[3];
    for (int c = 0; c < 3; ++c) {
        double s = 0.3 * f;
        r[c] = f == 0 ? P(0, 0, c) : (1 - s) * P(0, 0, c) + s * Mean(P, 0, 0, c);
    }
    return FromChannels(r);
}

// 1 / (1 + iso) of the element at offset (i, j).
inline double Reliability(const Window& P, int i, int j)
{
    auto D = [&](const double a[3], const double b[3]) {
        double s = 0;
        for (int c = 0; c < 3; ++c)
            s += (a[c] - b[c]) * (a[c] - b[c]);
        return s;
    };
    double u[3], m[3];
    for (int c = 0; c < 3; ++c) {
        u[c] = P(i, j, c);
        m[c] = Mean(P, i, j, c);
    }
    double least = 1e8;
    for (int di = -1; di <= 1; ++di)
        for (int dj = -1; dj <= 1; ++dj)
            if (di || dj) {
                double v[3] = {P(i + di, j + dj, 0), P(i + di, j + dj, 1), P(i + di, j + dj, 2)};
                least = std::min(least, D(u, v));
            }
    least = std::min(least, D(u, m));
    return 1 / (1 + std::sqrt(least));
}

inline ABaseColor Denoise(const Window& P)
{
    const double t = 0.2;
    double centre[3] = {P(0, 0, 0), P(0, 0, 1), P(0, 0, 2)};
    double r = Reliability(P, 0, 0);
    // r is at least 0.2 exactly when the nearest distance is at most 4, and then the pixel comes
    // back as it was; the negated test also returns it for a NaN r.
    if (!(r < t))
        return FromChannels(centre);
    // f1 grows from 0 at r = 0.2 to 1 at r = 0, and f2 falls to 0 on strong outlines, so the
    // centre moves toward its neighbours only when it is isolated and off an outline.
    double f1 = (t - r) / t;
    double f2 = SobelFactor(P);
    if (f2 == 0)
        return FromChannels(centre);
    const int off[8][2] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, -1}, {0, 1}, {1, -1}, {1, 0}, {1, 1}};
    double w[8], total = 0;
    for (int k = 0; k < 8; ++k) {
        bool side = off[k][0] == 0 || off[k][1] == 0;
        // Each neighbour is weighted by its own reliability, sides twice, so a neighbour that is
        // itself isolated pulls little; dividing by total makes the target their weighted mean.
        w[k] = (side ? 2 : 1) * Reliability(P, off[k][0], off[k][1]);
        total += w[k];
    }
    double f = f1 * f2, out[3];
    for (int c = 0; c < 3; ++c) {
        double s = 0;
        for (int k = 0; k < 8; ++k)
            s += w[k] * P(off[k][0], off[k][1], c);
        out[c] = (1 - f) * centre[c] + f * (s / total);
    }
    return FromChannels(out);
}

} // namespace reference
