/*
 * Decodes a Windows BMP file held in memory into a TBitmap's 32-bit pixels. readHeader checks the
 * headers and finds the palette and the pixel data, refusing malformed or oversized files before
 * any pixel memory is taken. readPalette then builds a 256-entry lookup table, and
 * decodeUncompressed or decodeRle fills the rows. DecodeBmp runs these steps in order and ends by
 * recording the source's pixel format and colour table on the bitmap.
 */
#include "platform/vcl/core/bmpdecoder.h"

#include "platform/win32/exceptions.h"
#include "platform/vcl/core/bitmap.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

namespace Graphics {

namespace {

// Values of the header's compression field.
constexpr std::uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3;

// Every rejection throws the same exception, so a caller sees one exception type for any bad file.
[[noreturn]] void refuse()
{
    throw _TK::ALogicError();
}

// Little-endian reads done byte by byte, so they work at any alignment and on any host byte order.
std::uint16_t u16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

std::uint32_t u32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

// One colour channel held in a bit field: its shift, and a table from field value to 8-bit level when the
// field is narrower than 8 bits (moved to the top bits) or a plain shift when it is 8 bits or wider.
struct Channel {
    unsigned shift = 0;
    unsigned bits = 0;
    std::uint32_t mask = 0;

    // Precondition: m is nonzero, because readHeader refuses zero masks. Example: 0x03E0 gives
    // shift 5, field 0x1F and bits 5. The test is zero only for a single run of ones: 0x1F & 0x20
    // is 0, but 0x05 & 0x06 is 4, so 0x05 is refused.
    void set(std::uint32_t m)
    {
        mask = m;
        shift = static_cast<unsigned>(std::countr_zero(m));
        std::uint32_t field = m >> shift;
        bits = static_cast<unsigned>(std::popcount(field));
        if ((field & (field + 1)) != 0) // not one run of ones
            refuse();
    }
    // A field wider than 8 bits keeps its top 8 bits. A narrower one is moved to the top without
    // filling the low bits, so the 5-bit maximum becomes 248, not 255.
    std::uint8_t level(std::uint32_t pixel) const
    {
        std::uint32_t v = (pixel & mask) >> shift;
        if (bits >= 8)
            return static_cast<std::uint8_t>(v >> (bits - 8));
        return static_cast<std::uint8_t>(v << (8 - bits)); // as the system's own loader: 31 gives 248
    }
};

struct Header {
    std::int64_t width = 0;
    std::int64_t height = 0; // rows, always positive
    bool topDown = false;
    unsigned bits = 0;
    std::uint32_t compression = kRgb;
    std::uint32_t masks[3] = {0, 0, 0};
    bool core = false;
    std::size_t paletteAt = 0;
    std::size_t paletteCount = 0;
    std::size_t pixelsAt = 0;
};

Header readHeader(const std::uint8_t* d, std::size_t size)
{
    Header h;
    // 14 bytes of file header plus the smallest (12-byte) info header.
    if (size < 14 + 12 || d[0] != 'B' || d[1] != 'M')
        refuse();
    std::uint32_t offBits = u32(d + 10);
    std::uint32_t infoSize = u32(d + 14);
    if (infoSize != 12 && infoSize != 40 && infoSize != 52 && infoSize != 56 && infoSize != 108 && infoSize != 124)
        refuse();
    if (size < 14 + std::size_t(infoSize))
        refuse();
    const std::uint8_t* ih = d + 14;
    unsigned planes;
    std::int64_t rawHeight;
    std::uint32_t clrUsed = 0;
    // The 12-byte core header holds 16-bit width and height and has no compression or colour-count
    // fields.
    if (infoSize == 12) {
        h.core = true;
        h.width = u16(ih + 4);
        rawHeight = u16(ih + 6);
        planes = u16(ih + 8);
        h.bits = u16(ih + 10);
    } else {
        h.width = static_cast<std::int32_t>(u32(ih + 4));
        rawHeight = static_cast<std::int32_t>(u32(ih + 8));
        planes = u16(ih + 12);
        h.bits = u16(ih + 14);
        h.compression = u32(ih + 16);
        clrUsed = u32(ih + 32);
    }
    // A negative height marks a top-down file. INT32_MIN is refused because its magnitude does not
    // fit the int row count passed to SetSize.
    if (planes != 1 || h.width <= 0 || rawHeight == 0 || rawHeight == INT32_MIN)
        refuse();
    h.topDown = rawHeight < 0;
    h.height = rawHeight < 0 ? -rawHeight : rawHeight;
    // Core headers allow only 1, 4, 8 and 24 bits per pixel; the longer headers also allow 16 and
    // 32.
    switch (h.bits) {
    case 1: case 4: case 8: case 24: break;
    case 16: case 32: if (!h.core) break; [[fallthrough]];
    default: refuse();
    }
    // Each compression must match its bit depth, and RLE data must be stored bottom-up.
    bool maskOk = (h.compression == kRgb) || (h.compression == kRle8 && h.bits == 8)
                  || (h.compression == kRle4 && h.bits == 4)
                  || (h.compression == kBitFields && (h.bits == 16 || h.bits == 32));
    if (!maskOk || (h.topDown && (h.compression == kRle8 || h.compression == kRle4)))
        refuse();
    // Width and height are each below 2^31, so their product cannot overflow 64 bits. The check
    // runs before anything is allocated.
    if (static_cast<std::uint64_t>(h.width) * static_cast<std::uint64_t>(h.height) > PixelLimit())
        refuse();

    std::size_t afterHeader = 14 + std::size_t(infoSize);
    // The masks sit at byte 40 of the info header. A 40-byte header does not hold them, so they
    // follow it as 12 extra bytes and the palette starts after them.
    if (h.compression == kBitFields) {
        const std::uint8_t* m = ih + 40;
        if (infoSize == 40) { // the masks follow the header
            if (size < afterHeader + 12)
                refuse();
            afterHeader += 12;
        }
        h.masks[0] = u32(m);     // red
        h.masks[1] = u32(m + 4); // green
        h.masks[2] = u32(m + 8); // blue
        // A 16-bit pixel has no bits above 0xFFFF, so a mask that reaches past them is refused, as
        // are overlapping masks below.
        std::uint64_t limit = h.bits == 16 ? 0xFFFFu : 0xFFFFFFFFu;
        for (auto mask : h.masks)
            if (mask == 0 || mask > limit)
                refuse();
        if ((h.masks[0] & h.masks[1]) || (h.masks[0] & h.masks[2]) || (h.masks[1] & h.masks[2]))
            refuse();
    }
    // Keeping offBits within the file lets later code compute size - pixelsAt without underflow.
    if (offBits < afterHeader || offBits > size)
        refuse();
    h.pixelsAt = offBits;
    h.paletteAt = afterHeader;
    // Example: an 8-bit file with clrUsed 0 and 512 bytes between header and pixels gets room 128.
    // Count is cut from 256 to 128, and indices 128 to 255 then read as black.
    if (h.bits <= 8) {
        std::size_t full = std::size_t(1) << h.bits;
        std::size_t count = (clrUsed == 0 || clrUsed > full) ? full : clrUsed;
        std::size_t entry = h.core ? 3 : 4;
        // A table that runs into the pixel data is cut there: the pixels are what the offset says.
        std::size_t room = (offBits - afterHeader) / entry;
        count = std::min(count, room);
        if (count == 0)
            refuse();
        h.paletteCount = count;
    }
    return h;
}

// 256 resolved colours; indices beyond the file's table are black.
void readPalette(const std::uint8_t* d, const Header& h, std::uint32_t (&lut)[256], std::vector<std::uint32_t>& table)
{
    // Zeroing first is what makes indices beyond the file's table black.
    std::fill(std::begin(lut), std::end(lut), 0u);
    std::size_t entry = h.core ? 3 : 4;
    table.resize(h.paletteCount);
    for (std::size_t i = 0; i < h.paletteCount; ++i) {
        const std::uint8_t* p = d + h.paletteAt + i * entry;
        // Entries are stored blue, green, red. Packing them as 0x00RRGGBB puts blue in the lowest
        // byte, matching the bitmap's byte order.
        std::uint32_t c = std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16;
        lut[i] = c;
        table[i] = c;
    }
}

void decodeUncompressed(const std::uint8_t* d, std::size_t size, const Header& h, const std::uint32_t (&lut)[256],
                        TBitmap& bmp)
{
    // Rows are padded to 4 bytes. Example: width 5 at 24 bits gives (120 + 31) / 32 * 4 = 16
    // bytes.
    std::uint64_t stride = (static_cast<std::uint64_t>(h.width) * h.bits + 31) / 32 * 4;
    (void)size; // the caller has checked stride * rows against it
    auto w = static_cast<std::size_t>(h.width);
    Channel ch[3];
    // Without bit fields, 16-bit pixels use 5-5-5 masks and 32-bit pixels use 8-8-8 masks.
    if (h.bits == 16 || h.bits == 32) {
        std::uint32_t r = h.masks[0], g = h.masks[1], b = h.masks[2];
        if (h.compression != kBitFields) {
            if (h.bits == 16) { r = 0x7C00; g = 0x03E0; b = 0x001F; }
            else { r = 0xFF0000; g = 0xFF00; b = 0xFF; }
        }
        ch[0].set(r);
        ch[1].set(g);
        ch[2].set(b);
    }
    // With the default 32-bit masks, the fast path copies each word and clears the spare byte.
    bool plain32 = h.bits == 32 && ch[0].mask == 0xFF0000 && ch[1].mask == 0xFF00 && ch[2].mask == 0xFF;
    for (std::int64_t row = 0; row < h.height; ++row) {
        const std::uint8_t* src = d + h.pixelsAt + static_cast<std::size_t>(row) * stride;
        // In a bottom-up file the first stored row becomes the bitmap's last row.
        int y = static_cast<int>(h.topDown ? row : h.height - 1 - row);
        auto* out = static_cast<std::uint8_t*>(bmp.ScanLine(y));
        auto* px = reinterpret_cast<std::uint32_t*>(out);
        switch (h.bits) {
        case 1:
            for (std::size_t x = 0; x < w; ++x)
                px[x] = lut[(src[x >> 3] >> (7 - (x & 7))) & 1];
            break;
        case 4:
            for (std::size_t x = 0; x < w; ++x)
                px[x] = lut[(src[x >> 1] >> ((x & 1) ? 0 : 4)) & 15];
            break;
        case 8:
            for (std::size_t x = 0; x < w; ++x)
                px[x] = lut[src[x]];
            break;
        case 24:
            for (std::size_t x = 0; x < w; ++x) {
                // The file's triplets are already in blue, green, red order.
                out[4 * x + 0] = src[3 * x + 0];
                out[4 * x + 1] = src[3 * x + 1];
                out[4 * x + 2] = src[3 * x + 2];
                out[4 * x + 3] = 0;
            }
            break;
        case 16:
            for (std::size_t x = 0; x < w; ++x) {
                std::uint32_t p = u16(src + 2 * x);
                out[4 * x + 0] = ch[2].level(p);
                out[4 * x + 1] = ch[1].level(p);
                out[4 * x + 2] = ch[0].level(p);
                out[4 * x + 3] = 0;
            }
            break;
        case 32:
            if (plain32) {
                for (std::size_t x = 0; x < w; ++x) {
                    std::uint32_t p;
                    std::memcpy(&p, src + 4 * x, 4);
                    px[x] = p & 0x00FFFFFFu;
                }
            } else {
                for (std::size_t x = 0; x < w; ++x) {
                    std::uint32_t p = u32(src + 4 * x);
                    out[4 * x + 0] = ch[2].level(p);
                    out[4 * x + 1] = ch[1].level(p);
                    out[4 * x + 2] = ch[0].level(p);
                    out[4 * x + 3] = 0;
                }
            }
            break;
        }
    }
}

// RLE4 and RLE8. Pixels that the data skips (deltas, early ends of line or picture) keep colour index 0.
// Runs or deltas that leave the picture, and data that ends inside a code, are refused.
void decodeRle(const std::uint8_t* d, std::size_t size, const Header& h, const std::uint32_t (&lut)[256], TBitmap& bmp)
{
    const auto w = static_cast<std::uint64_t>(h.width);
    const auto rows = static_cast<std::uint64_t>(h.height);
    // Prefilling every row with colour 0 gives skipped pixels index 0.
    for (std::uint64_t y = 0; y < rows; ++y)
        std::fill_n(static_cast<std::uint32_t*>(bmp.ScanLine(static_cast<int>(y))), w, lut[0]);
    const bool four = h.compression == kRle4;
    std::size_t pos = h.pixelsAt;
    std::uint64_t x = 0, y = 0; // y counts from the bottom row
    // y counts from the bottom, so row y of the data is scan line rows - 1 - y.
    auto rowOut = [&]() -> std::uint32_t* {
        return static_cast<std::uint32_t*>(bmp.ScanLine(static_cast<int>(rows - 1 - y)));
    };
    // Codes are byte pairs; a trailing single byte is ignored.
    while (pos + 2 <= size) {
        unsigned count = d[pos], value = d[pos + 1];
        pos += 2;
        if (count > 0) {
            if (y >= rows || x + count > w)
                refuse();
            std::uint32_t* out = rowOut();
            for (unsigned i = 0; i < count; ++i)
                out[x + i] = four ? lut[(i & 1) ? (value & 15) : (value >> 4)] : lut[value];
            x += count;
            continue;
        }
        if (value == 0) { // end of line
            x = 0;
            ++y;
        } else if (value == 1) { // end of picture
            return;
        } else if (value == 2) { // delta
            if (pos + 2 > size)
                refuse();
            x += d[pos];
            y += d[pos + 1];
            pos += 2;
            // A delta may stop just past the picture (x equal to w, or the start of the row past
            // the last). Any pixel code after that is refused by the run checks.
            if (x > w || y > rows || (y == rows && x > 0))
                refuse();
        } else { // absolute run of value pixels, padded to a 16-bit boundary
            // Example: RLE4 with value 5 takes 3 bytes, padded to 4.
            std::size_t bytes = four ? (value + 1) / 2 : value;
            std::size_t padded = (bytes + 1) & ~std::size_t(1);
            // The loop keeps pos at or below size, so size - pos cannot underflow.
            if (y >= rows || x + value > w || padded > size - pos)
                refuse();
            std::uint32_t* out = rowOut();
            for (unsigned i = 0; i < value; ++i) {
                unsigned index = four ? ((d[pos + i / 2] >> ((i & 1) ? 0 : 4)) & 15) : d[pos + i];
                out[x + i] = lut[index];
            }
            x += value;
            pos += padded;
        }
    }
    // Data that ends without its end-of-picture code keeps what was decoded.
}

} // namespace

// An exception from the header, palette or size checks leaves the bitmap untouched. An RLE refusal
// after allocation leaves the bitmap resized, holding the rows decoded so far.
void DecodeBmp(const std::uint8_t* data, std::size_t size, TBitmap& bitmap)
{
    Header h = readHeader(data, size);
    std::uint32_t lut[256];
    std::vector<std::uint32_t> table;
    if (h.bits <= 8)
        readPalette(data, h, lut, table);
    if (h.compression == kRgb || h.compression == kBitFields) {
        // offBits was checked to be at most size, so this subtraction is valid. The check makes
        // every row read by decodeUncompressed lie inside the data.
        std::uint64_t stride = (static_cast<std::uint64_t>(h.width) * h.bits + 31) / 32 * 4;
        if (stride * static_cast<std::uint64_t>(h.height) > size - h.pixelsAt)
            refuse(); // checked before the pixels are allocated
    }
    // Emptying first frees the old pixels before the new block is taken. It also makes SetSize
    // allocate fresh zeroed memory even when the size is unchanged, instead of keeping the old
    // pixels.
    bitmap.SetSize(0, 0);
    bitmap.SetSize(static_cast<int>(h.width), static_cast<int>(h.height));
    if (h.compression == kRle8 || h.compression == kRle4)
        decodeRle(data, size, h, lut, bitmap);
    else
        decodeUncompressed(data, size, h, lut, bitmap);

    TPixelFormat format = pf32bit;
    switch (h.bits) {
    case 1: format = pf1bit; break;
    case 4: format = pf4bit; break;
    case 8: format = pf8bit; break;
    case 24: format = pf24bit; break;
    case 32: format = pf32bit; break;
    case 16:
        // 16-bit data without bit fields is 5-5-5 (pf15bit), 5-6-5 masks give pf16bit, and any
        // other masks give pfCustom.
        if (h.compression != kBitFields || (h.masks[0] == 0x7C00 && h.masks[1] == 0x03E0 && h.masks[2] == 0x001F))
            format = pf15bit;
        else if (h.masks[0] == 0xF800 && h.masks[1] == 0x07E0 && h.masks[2] == 0x001F)
            format = pf16bit;
        else
            format = pfCustom;
        break;
    }
    bitmap.SetPixelFormat(format);
    // The table is empty for depths above 8 bits, so a reused bitmap loses any earlier palette.
    bitmap.SetColorTable(std::move(table));
}

} // namespace Graphics
