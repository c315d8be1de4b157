// Colours for the tests of the colour clip in lanes: the kinds the colour passes and the resampler make.
#pragma once

#include "picture/Acolor.h"

#include <random>
#include <vector>

// Four colours a round, drawn from a fixed seed: inside the cube, far outside it, on halves (where a rebuilt
// channel may land a hair below and round down), and weighted means of bytes.
inline std::vector<AColorRGB> RandomClipColours(int rounds)
{
    std::mt19937_64 random(11);
    std::uniform_real_distribution<double> inside(-0.5, 255.5), wide(-200, 460), weight(0.5, 1);
    std::uniform_int_distribution<int> byte(0, 255);
    std::vector<AColorRGB> v;
    for (int i = 0; i < rounds; ++i) {
        v.emplace_back(inside(random), inside(random), inside(random));
        v.emplace_back(wide(random), wide(random), wide(random));
        v.emplace_back(byte(random) + 0.5, byte(random) + 0.5, byte(random));
        const double w = weight(random);
        v.emplace_back((w * byte(random) + byte(random)) / (1 + w), (w * byte(random) + byte(random)) / (1 + w),
                       (w * byte(random) + byte(random)) / (1 + w));
    }
    return v;
}
