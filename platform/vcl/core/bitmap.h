// The toolkit's bitmap: pixels are always held as 32 bits per pixel (blue, green, red, spare), rows top
// first, each row Width() * 4 bytes with no padding. PixelFormat() and the colour table remember what the
// bitmap was loaded from (a 1-bit BMP keeps pf1bit and its palette) so that colour modes can be told.
#pragma once

#include "platform/vcl/core/graphic.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Graphics {

enum TPixelFormat { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom };
enum TBitmapHandleType { bmDIB, bmDDB };

class TBitmap : public TGraphic {
public:
    TBitmap() = default;
    TBitmap(int width, int height);
    TBitmap(const TBitmap&) = delete;
    TBitmap& operator=(const TBitmap&) = delete;
    ~TBitmap() override;

    int Width() const override { return width_; }
    int Height() const override { return height_; }
    // Resizing keeps the pixels of the common top-left area and clears the rest to 0.
    void SetWidth(int width) { SetSize(width, height_); }
    void SetHeight(int height) { SetSize(width_, height); }
    void SetSize(int width, int height);
    // Gives the bitmap a size for a drawing that will cover it whole: the pixels are left as they come
    // (the memory is kept where the byte size stays the same, as a quarter turn does). A failure leaves
    // the bitmap as it was.
    void Reshape(int width, int height);

    TPixelFormat PixelFormat() const { return pixelFormat_; }
    void SetPixelFormat(TPixelFormat format) { pixelFormat_ = format; }
    TBitmapHandleType HandleType() const { return handleType_; }
    void SetHandleType(TBitmapHandleType type) { handleType_ = type; }

    // Row y (0 = top). Throws std::out_of_range for a row outside the bitmap.
    void* ScanLine(int y);
    const void* ScanLine(int y) const;
    std::uint8_t* Bits() { return pixels_; }
    const std::uint8_t* Bits() const { return pixels_; }
    std::size_t RowBytes() const { return static_cast<std::size_t>(width_) * 4; }
    std::size_t ByteSize() const { return RowBytes() * static_cast<std::size_t>(height_); }

    // Colour table of the source a palette bitmap was loaded from, as 0x00RRGGBB values.
    const std::vector<std::uint32_t>& ColorTable() const { return colorTable_; }
    void SetColorTable(std::vector<std::uint32_t> table) { colorTable_ = std::move(table); }

    // Copies size, pixels, pixel format and colour table of another bitmap.
    void Assign(const TBitmap& source) override;

    // Decodes a Windows bitmap file (see bmpdecoder.h) from the stream's position to its end.
    void LoadFromStream(Classes::TStream& stream) override;
    void Draw(TBitmap& target) const override;

private:
    void release();
    // Frees the pixels held and takes the given ones (from AllocatePixels) for a width x height bitmap.
    void adopt(std::uint8_t* pixels, std::size_t mapped, int width, int height);
    // Bytes of a width x height bitmap; std::bad_alloc beyond the pixel limit.
    static std::size_t checkedBytes(int width, int height);

    int width_ = 0;
    int height_ = 0;
    std::uint8_t* pixels_ = nullptr;
    std::size_t mapped_ = 0; // bytes of the mapping holding pixels_, 0 when none
    TPixelFormat pixelFormat_ = pf32bit;
    TBitmapHandleType handleType_ = bmDIB;
    std::vector<std::uint32_t> colorTable_;
};

// The most pixels one bitmap may hold. Sizes beyond it throw std::bad_alloc at once, and the decoders
// refuse headers that claim more, so that a lying file cannot make the system run out of memory later.
constexpr std::uint64_t kDefaultPixelLimit = std::uint64_t(1) << 28;
std::uint64_t PixelLimit();
void SetPixelLimit(std::uint64_t pixels);

// Pixel memory: large blocks come from an aligned mapping that asks for transparent huge pages, since the
// first touch of fresh 4 KiB pages costs more than a pass over the picture. The memory is zero-filled
// unless the caller will cover it whole.
std::uint8_t* AllocatePixels(std::size_t bytes, std::size_t& mapped, bool zeroed = true);
void FreePixels(std::uint8_t* pixels, std::size_t mapped);
// With reuse on, the last large block freed is kept (one at a time) and handed out again for the next of
// its size: faster where pictures of one size come and go, at the cost of holding that block (let go when a
// fresh block cannot be mapped). Off by default; turning it off releases the block held.
void SetPixelReuse(bool reuse);

} // namespace Graphics
