// Small pictures for the colour tests.
#pragma once

#include "picture/Adib.h"

#include <cstdint>
#include <functional>
#include <set>

namespace fixture {

inline PMemBitmap Picture(int width, int height)
{
    return PMemBitmap(new Graphics::TBitmap(width, height));
}

inline ABaseColor& Pixel(const PMemBitmap& b, int x, int y)
{
    // Treats each row as an array of ABaseColor, one 32-bit pixel per element.
    return static_cast<ABaseColor*>(b->ScanLine(y))[x];
}

// A picture whose pixel (x, y) is colour(x, y).
inline PMemBitmap Painted(int width, int height, const std::function<ABaseColor(int, int)>& colour)
{
    PMemBitmap b = Picture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            Pixel(b, x, y) = colour(x, y);
    return b;
}

inline ABaseColor WithSpare(ABaseColor c, std::uint8_t spare)
{
    c.spare = spare;
    return c;
}

inline bool SamePixels(const PMemBitmap& a, const PMemBitmap& b)
{
    if (a->Width() != b->Width() || a->Height() != b->Height())
        return false;
    for (int y = 0; y < a->Height(); ++y)
        for (int x = 0; x < a->Width(); ++x)
            if (!(Pixel(a, x, y) == Pixel(b, x, y)))
                return false;
    return true;
}

inline std::set<std::uint32_t> Colours(const PMemBitmap& b)
{
    std::set<std::uint32_t> s;
    for (int y = 0; y < b->Height(); ++y)
        for (int x = 0; x < b->Width(); ++x)
            s.insert(Pixel(b, x, y).Value());
    return s;
}

// A varied picture: smooth colour gradients with a little hashed noise, many distinct colours.
inline PMemBitmap Varied(int width, int height)
{
    return Painted(width, height, [](int x, int y) {
        // Example: at (1, 0) h & 7 is 1 and h >> 3 & 15 is 6, so the colour is (8, 6, 43); each
        // sum wraps within a byte.
        const unsigned h = (unsigned(x) * 2654435761u) ^ (unsigned(y) * 40503u);
        return ABaseColor(std::uint8_t(x * 7 + (h & 7)), std::uint8_t(y * 5 + (h >> 3 & 15)),
                          std::uint8_t((x + y) * 3 + 40));
    });
}

} // namespace fixture
