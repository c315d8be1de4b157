// The fixed colour lists of the colour picker: 16 basic colours and 416 named colours, constant data of
// the program in the order the picker lists them.
#pragma once

#include <cstdint>

// A colour as 0x00BBGGRR (red in the low byte).
using TColor = std::int32_t;

struct AColorTableRow {
    const char8_t* name; // UTF-8; the picker keeps it as Shift-JIS
    std::uint8_t red;
    std::uint8_t green;
    std::uint8_t blue;

    constexpr TColor Value() const { return red | green << 8 | blue << 16; }
};

constexpr int BasicColorCount = 16;
constexpr int NamedColorCount = 416;

extern const AColorTableRow BasicColorTable[BasicColorCount];
extern const AColorTableRow NamedColorTable[NamedColorCount];
