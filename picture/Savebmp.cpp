/*
 * Writes an uncompressed BMP. Below 24 bits, the picture's distinct pixel values are first
 * gathered into a sorted palette, and a value past the depth's limit stops the save before the
 * file is opened. The header, the palette (four bytes per entry) and the padded rows follow,
 * written bottom row first. Each palette pixel is stored as its palette index, found by binary
 * search in the same sorted palette.
 */
#include "picture/Savebmp.h"

#include "platform/win32/exceptions.h"

#include <cstring>
#include <vector>

namespace {

using APalette = _TK::_CVec<ABaseColor, _TK::_CAl<ABaseColor>>;

// First position whose value is not below value, by halving.
const ABaseColor* LowerBound(const ABaseColor* first, const ABaseColor* last, ABaseColor value)
{
    std::size_t count = static_cast<std::size_t>(last - first);
    while (count > 0) {
        std::size_t half = count / 2;
        // The search relies on ABaseColor's operator< giving the same order in which BuildPalette
        // kept the palette.
        if (first[half] < value) {
            first += half + 1;
            count -= half + 1;
        } else {
            count = half;
        }
    }
    return first;
}

// Each new value is inserted at its lower bound, so the palette stays ascending and free of
// duplicates. For 1 bit the limit is 2, so a third distinct value throws.
void BuildPalette(const AScanLines& lines, std::size_t width, APalette& palette, std::size_t limit)
{
    for (std::size_t y = 0; y < lines.size(); ++y) {
        const ABaseColor* row = lines[y];
        for (std::size_t x = 0; x < width; ++x) {
            const ABaseColor* at = LowerBound(palette.begin(), palette.end(), row[x]);
            if (at == palette.end() || !(*at == row[x])) {
                palette.Insert(const_cast<ABaseColor*>(at), 1, row[x]);
                if (palette.size() > limit)
                    throw _TK::ALogicError(); // more are never needed to know the answer
            }
        }
    }
}

void Put16(std::uint8_t*& p, unsigned v)
{
    *p++ = static_cast<std::uint8_t>(v);
    *p++ = static_cast<std::uint8_t>(v >> 8);
}

void Put32(std::uint8_t*& p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        *p++ = static_cast<std::uint8_t>(v >> (8 * i));
}

void SaveBmp(const APictureFileName& name, PMemBitmap bitmap, unsigned bits)
{
    const auto width = static_cast<std::size_t>(bitmap->Width());
    const auto height = static_cast<std::size_t>(bitmap->Height());
    AScanLines lines;
    GetScanLines(bitmap, lines);

    APalette palette;
    if (bits < 24)
        BuildPalette(lines, width, palette, std::size_t(1) << bits);
    // Example: width 10 at 4 bits is 40 bits, giving 5 bytes, padded to a stride of 8. Width 5 at
    // 24 bits is 15 bytes, padded to 16.
    const std::uint64_t rowBytes = (std::uint64_t(width) * bits + 7) / 8;
    const std::uint64_t stride = (rowBytes + 3) / 4 * 4;
    // The pixel data starts after the 54-byte header and 4 bytes per palette entry. At 24 bits the
    // palette is empty, so the offset is 54.
    const std::uint64_t offset = 54 + 4 * std::uint64_t(palette.size());
    const std::uint64_t fileSize = offset + stride * height;
    if (fileSize > 0xFFFFFFFFu)
        throw _TK::ALogicError(); // the header's size fields are 32 bits

    APictureFileWriter file;
    if (!file.Open(name))
        file.ThrowFailure();
    if (!file.Reserve(fileSize))
        file.ThrowFailure();

    std::uint8_t header[54];
    std::uint8_t* p = header;
    *p++ = 'B';
    *p++ = 'M';
    Put32(p, static_cast<std::uint32_t>(fileSize));
    Put16(p, 0);
    Put16(p, 0);
    Put32(p, static_cast<std::uint32_t>(offset));
    Put32(p, 40);
    Put32(p, static_cast<std::uint32_t>(width));
    // A positive height marks the rows as stored bottom-up, which is why the loop below starts at
    // the last row.
    Put32(p, static_cast<std::uint32_t>(height));
    Put16(p, 1);
    Put16(p, bits);
    Put32(p, 0); // no compression
    Put32(p, 0); // pixel data size
    Put32(p, 0);
    Put32(p, 0);
    Put32(p, static_cast<std::uint32_t>(palette.size()));
    Put32(p, 0);
    if (!file.Write(header, sizeof header) || !file.Write(palette.begin(), 4 * palette.size()))
        file.ThrowFailure();

    // The buffer is zeroed once. No row ever writes past rowBytes, so the padding bytes stay zero
    // for every row.
    std::vector<std::uint8_t> row(static_cast<std::size_t>(stride), 0);
    for (std::size_t y = height; y-- > 0;) {
        const ABaseColor* src = lines[y];
        std::uint8_t* out = row.data();
        if (bits == 24) {
            for (std::size_t x = 0; x < width; ++x) {
                out[3 * x + 0] = src[x].blue;
                out[3 * x + 1] = src[x].green;
                out[3 * x + 2] = src[x].red;
            }
        } else {
            const ABaseColor* first = palette.begin();
            const ABaseColor* last = palette.end();
            // Every pixel is found in the palette, since the palette was built from these same
            // rows.
            auto index = [&](std::size_t x) {
                return static_cast<unsigned>(LowerBound(first, last, src[x]) - first);
            };
            if (bits == 8) {
                for (std::size_t x = 0; x < width; ++x)
                    out[x] = static_cast<std::uint8_t>(index(x));
            } else {
                // The first pixel goes into the high bits. Example at 4 bits with indices a, b, c:
                // out[0] = (a << 4) + b, and the leftover c is shifted up to give out[1] = c << 4.
                const unsigned perByte = 8 / bits;
                unsigned byte = 0, filled = 0;
                std::size_t o = 0;
                for (std::size_t x = 0; x < width; ++x) {
                    byte = (byte << bits) + index(x);
                    if (++filled == perByte) {
                        out[o++] = static_cast<std::uint8_t>(byte);
                        byte = filled = 0;
                    }
                }
                if (filled > 0)
                    out[o] = static_cast<std::uint8_t>(byte << (bits * (perByte - filled)));
            }
        }
        if (!file.Write(out, row.size()))
            file.ThrowFailure();
    }
    if (!file.Commit())
        file.ThrowFailure();
}

} // namespace

void SaveBmp24(const APictureFileName& name, PMemBitmap bitmap)
{
    SaveBmp(name, bitmap, 24);
}

void SaveBmp8(const APictureFileName& name, PMemBitmap bitmap)
{
    SaveBmp(name, bitmap, 8);
}

void SaveBmp4(const APictureFileName& name, PMemBitmap bitmap)
{
    SaveBmp(name, bitmap, 4);
}

void SaveBmp1(const APictureFileName& name, PMemBitmap bitmap)
{
    SaveBmp(name, bitmap, 1);
}
