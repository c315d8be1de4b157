// Builds small Windows bitmap files in memory for the decoder tests.
#pragma once

#include <cstdint>
#include <vector>

namespace testbmp {

using Bytes = std::vector<std::uint8_t>;

// Little-endian, low byte first; bits above 16 are dropped.
inline void put16(Bytes& b, unsigned v)
{
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}

inline void put32(Bytes& b, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// The defaults describe an 8 × 8, 24-bit, uncompressed picture with a 40-byte header; the height
// is written as given, sign included.
struct BmpLayout {
    std::int32_t width = 8, height = 8;
    unsigned bits = 24;
    std::uint32_t compression = 0;
    unsigned infoSize = 40;
    std::uint32_t colorsUsed = 0;
    Bytes palette; // as stored (4 or 3 bytes per entry)
    Bytes masks;   // bit-field masks following a 40-byte header
    Bytes pixels;
};

inline Bytes Build(const BmpLayout& s)
{
    Bytes info;
    put32(info, s.infoSize);
    // A 12-byte header stores 16-bit width and height and has no compression, size or colour-count
    // fields.
    if (s.infoSize == 12) {
        put16(info, static_cast<unsigned>(s.width));
        put16(info, static_cast<unsigned>(s.height));
        put16(info, 1);
        put16(info, s.bits);
    } else {
        put32(info, static_cast<std::uint32_t>(s.width));
        put32(info, static_cast<std::uint32_t>(s.height));
        put16(info, 1);
        put16(info, s.bits);
        put32(info, s.compression);
        // The image-size field is the byte count of the pixel data.
        put32(info, static_cast<std::uint32_t>(s.pixels.size()));
        put32(info, 0);
        put32(info, 0);
        put32(info, s.colorsUsed);
        put32(info, 0);
        // Pads a larger header with zeros (a 108-byte size gives 68 zero bytes after the 40
        // written); a size under 40 cuts the fields short.
        info.resize(s.infoSize, 0);
    }
    Bytes out{'B', 'M'};
    // 14 bytes of file header come first; with a 40-byte header and a two-entry palette of 8
    // bytes, the pixels start at 62.
    std::uint32_t offset = static_cast<std::uint32_t>(14 + info.size() + s.masks.size() + s.palette.size());
    put32(out, static_cast<std::uint32_t>(offset + s.pixels.size()));
    put32(out, 0);
    put32(out, offset);
    out.insert(out.end(), info.begin(), info.end());
    out.insert(out.end(), s.masks.begin(), s.masks.end());
    out.insert(out.end(), s.palette.begin(), s.palette.end());
    out.insert(out.end(), s.pixels.begin(), s.pixels.end());
    return out;
}

} // namespace testbmp
