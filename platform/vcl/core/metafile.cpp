/*
 * Reads only the header of a metafile stream to set its size and kind. Up to 88 bytes are read,
 * then tested in turn as an enhanced header record, as a placeable header followed by a plain
 * Windows one, and as a plain Windows header alone. The little-endian readers below pull fixed
 * fields out of that buffer. Drawing does nothing, and taking a bitmap throws.
 */
#include "platform/vcl/core/metafile.h"

#include "platform/win32/exceptions.h"
#include "platform/vcl/core/stream.h"

#include <cstdint>
#include <vector>

namespace Graphics {

namespace {

std::uint32_t u32(const std::uint8_t* p)
{
    // Little-endian: bytes 01 02 00 00 give 0x201 = 513.
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

std::int32_t i32(const std::uint8_t* p)
{
    return static_cast<std::int32_t>(u32(p));
}

std::uint16_t u16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

std::int16_t i16(const std::uint8_t* p)
{
    return static_cast<std::int16_t>(u16(p));
}

int clampSize(std::int64_t v)
{
    // Reversed bounds give a negative result, which becomes 0; anything past INT32_MAX stops
    // there.
    return v < 0 ? 0 : v > INT32_MAX ? INT32_MAX : static_cast<int>(v);
}

} // namespace

void TMetafile::LoadFromStream(Classes::TStream& stream)
{
    std::uint8_t h[88] = {};
    std::size_t got = 0;
    // A stream may return fewer bytes than asked. A short stream leaves the rest of h zero, so
    // each test below first checks how many bytes came.
    while (got < sizeof h) {
        std::size_t n = stream.Read(h + got, sizeof h - got);
        if (n == 0)
            break;
        got += n;
    }
    constexpr std::uint32_t kEmfHeader = 1, kEmfSignature = 0x464D4520, kPlaceableKey = 0x9AC6CDD7;
    // A record size of at least 88 ensures the bounds fields lie inside the record.
    if (got >= 88 && u32(h) == kEmfHeader && u32(h + 40) == kEmfSignature && u32(h + 4) >= 88) {
        // Device bounds, inclusive.
        std::int64_t left = i32(h + 8), top = i32(h + 12), right = i32(h + 16), bottom = i32(h + 20);
        // Inclusive bounds: left 0 and right 99 give width 100.
        width_ = clampSize(right - left + 1);
        height_ = clampSize(bottom - top + 1);
        enhanced_ = true;
        return;
    }
    if (got >= 22 + 18 && u32(h) == kPlaceableKey) {
        std::int64_t left = i16(h + 6), top = i16(h + 8), right = i16(h + 10), bottom = i16(h + 12);
        unsigned inch = u16(h + 14);
        const std::uint8_t* m = h + 22; // the plain header follows
        // A zero units-per-inch would divide by zero below.
        if (inch == 0 || (u16(m) != 1 && u16(m) != 2) || u16(m + 2) != 9)
            throw _TK::ALogicError();
        // Rounded to the nearest pixel at 96 per inch: bounds 0..1440 at 1440 units per inch give
        // (1440*96+720)/1440 = 96.
        width_ = clampSize(((right - left) * 96 + inch / 2) / inch);
        height_ = clampSize(((bottom - top) * 96 + inch / 2) / inch);
        enhanced_ = false;
        return;
    }
    if (got >= 18 && (u16(h) == 1 || u16(h) == 2) && u16(h + 2) == 9) {
        width_ = height_ = 0;
        enhanced_ = false;
        return;
    }
    throw _TK::ALogicError();
}

void TMetafile::Draw(TBitmap&) const {}

void TMetafile::Assign(const TBitmap&)
{
    throw _TK::ALogicError();
}

} // namespace Graphics
