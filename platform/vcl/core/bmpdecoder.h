// Our own reader of Windows bitmap files: core (12-byte), info (40), 52- and 56-byte info, V4 (108) and V5
// (124) headers; 1, 4, 8, 16, 24 and 32 bits per pixel; RLE4 and RLE8; bit fields; top-down rows; colour
// tables shorter than the depth allows. Every header field, size and offset is checked against the data
// before use; anything damaged or unsupported throws _TK::ALogicError.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Graphics {

class TBitmap;

// Decodes size bytes at data into bitmap: 32-bit pixels with spare 0, top row first. The bitmap's pixel
// format tells the file's depth (pf1bit, pf4bit, pf8bit for palette and RLE files; pf15bit, pf16bit or
// pfCustom for 16 bits; pf24bit, pf32bit) and its colour table holds the file's palette as it stands.
void DecodeBmp(const std::uint8_t* data, std::size_t size, TBitmap& bitmap);

} // namespace Graphics
