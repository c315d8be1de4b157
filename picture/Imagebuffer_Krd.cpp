// The swap file format: "KRD", the colour mode, the compressed flag, width and height (little-endian
// signed 32-bit), then the pixels: raw, 4 bytes a pixel, top row first; or one SLE block of three planes
// (red, green, blue) whose rows hold the first pixel's channel and then each channel minus its left
// neighbour's, modulo 256.
#include "picture/Imagebuffer.h"

#include "lib/Files.h"
#include "lib/Sle.h"
#include "platform/win32/exceptions.h"

#include <cstring>
#include <limits>
#include <memory>
#include <new>

namespace {

// A large scratch buffer from the pixel allocator (huge pages: its first touch is cheap).
class AScratch {
public:
    explicit AScratch(std::size_t bytes) : bytes_(Graphics::AllocatePixels(bytes, mapped_)) {}
    ~AScratch() { Graphics::FreePixels(bytes_, mapped_); }
    AScratch(const AScratch&) = delete;
    AScratch& operator=(const AScratch&) = delete;
    unsigned char* Get() const { return bytes_; }

private:
    std::size_t mapped_ = 0;
    unsigned char* bytes_;
};

void PutInt32(unsigned char* p, std::int32_t value)
{
    const auto v = static_cast<std::uint32_t>(value);
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
    p[2] = static_cast<unsigned char>(v >> 16);
    p[3] = static_cast<unsigned char>(v >> 24);
}

std::int32_t GetInt32(const unsigned char* p)
{
    return static_cast<std::int32_t>(std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
                                     std::uint32_t(p[3]) << 24);
}

// The three delta planes of the rows (each plane n bytes: red at 0, green at n, blue at 2n).
void MakePlanes(const AScanLines& lines, std::uint32_t w, std::uint32_t h, unsigned char* planes)
{
    const std::size_t n = std::size_t(w) * h;
    for (std::uint32_t y = 0; y < h; ++y) {
        const auto* src = reinterpret_cast<const unsigned char*>(lines[y]);
        unsigned char* red = planes + std::size_t(y) * w;
        unsigned char* green = red + n;
        unsigned char* blue = green + n;
        unsigned char lb = 0, lg = 0, lr = 0;
        for (std::uint32_t x = 0; x < w; ++x, src += 4) {
            blue[x] = static_cast<unsigned char>(src[0] - lb);
            green[x] = static_cast<unsigned char>(src[1] - lg);
            red[x] = static_cast<unsigned char>(src[2] - lr);
            lb = src[0];
            lg = src[1];
            lr = src[2];
        }
    }
}

// Rebuilds the rows from the delta planes; every pixel gets spare 0.
void RebuildRows(const unsigned char* planes, std::uint32_t w, std::uint32_t h, const AScanLines& lines)
{
    const std::size_t n = std::size_t(w) * h;
    for (std::uint32_t y = 0; y < h; ++y) {
        auto* dst = reinterpret_cast<unsigned char*>(lines[y]);
        const unsigned char* red = planes + std::size_t(y) * w;
        const unsigned char* green = red + n;
        const unsigned char* blue = green + n;
        unsigned char b = 0, g = 0, r = 0;
        for (std::uint32_t x = 0; x < w; ++x, dst += 4) {
            b = static_cast<unsigned char>(b + blue[x]);
            g = static_cast<unsigned char>(g + green[x]);
            r = static_cast<unsigned char>(r + red[x]);
            dst[0] = b;
            dst[1] = g;
            dst[2] = r;
            dst[3] = 0;
        }
    }
}

void WriteAll(_TK::AFilePtr& file, const void* data, std::uint64_t count)
{
    const auto* p = static_cast<const unsigned char*>(data);
    constexpr std::uint32_t chunk = 1u << 30;
    while (count > 0) {
        const auto part = static_cast<std::uint32_t>(count < chunk ? count : chunk);
        if (file.Write(p, 1, part) != part)
            throw _TK::AIOError();
        p += part;
        count -= part;
    }
}

void ReadAll(_TK::AFilePtr& file, void* data, std::uint64_t count)
{
    auto* p = static_cast<unsigned char*>(data);
    constexpr std::uint32_t chunk = 1u << 30;
    while (count > 0) {
        const auto part = static_cast<std::uint32_t>(count < chunk ? count : chunk);
        if (file.Read(p, 1, part) != part)
            throw _TK::AIOError();
        p += part;
        count -= part;
    }
}

// Sizes the bitmap for the file's pixels as the other picture readers size theirs (DrawGraphicToBitmap):
// width first, then height.
void SizeBitmap(Graphics::TBitmap& bitmap, std::int32_t w, std::int32_t h)
{
    bitmap.SetWidth(w);
    bitmap.SetHeight(h);
}

// The most output an LZSS payload byte can stand for: a group of one flag byte and eight matches of
// two bytes gives 8 x 18 = 144 bytes from 17, under 9 a byte.
constexpr std::uint64_t kLzssMaxRatio = 9;

} // namespace

void WriteKrdFile(_TK::AFilePtr& file, const PMemBitmap& source, std::uint8_t mode, bool compressed)
{
    if (!file.IsOpen() || !file.writeFlag)
        throw _TK::AIOError();
    AScanLines lines;
    GetScanLines(source, lines);
    const std::int32_t width = source->Width(), height = source->Height();
    const std::uint64_t n = std::uint64_t(width) * std::uint64_t(height);

    AScratch* planes = nullptr;
    std::unique_ptr<AScratch> planeHolder, blockHolder;
    std::uint32_t blockSize = 0;
    std::uint64_t dataSize = 4 * n;
    if (compressed) {
        if (3 * n > std::numeric_limits<std::uint32_t>::max() - SleHeaderSize)
            throw std::bad_alloc();
        planeHolder = std::make_unique<AScratch>(std::size_t(3 * n));
        planes = planeHolder.get();
        MakePlanes(lines, std::uint32_t(width), std::uint32_t(height), planes->Get());
        blockHolder = std::make_unique<AScratch>(std::size_t(3 * n + SleHeaderSize));
        // Without a callback the coder cannot abort.
        SleCompress(planes->Get(), std::uint32_t(3 * n), blockHolder->Get(), blockSize);
        planeHolder.reset();
        dataSize = blockSize;
    }
    const std::uint64_t fileSize = KrdHeaderSize + dataSize;
    if (fileSize > std::uint64_t(std::numeric_limits<std::int32_t>::max()))
        throw _TK::AIOError();

    if (!file.Truncate(std::int32_t(fileSize)) || !file.Rewind())
        throw _TK::AIOError();
    unsigned char header[KrdHeaderSize] = {'K', 'R', 'D', mode, static_cast<unsigned char>(compressed ? 1 : 0)};
    PutInt32(header + 5, width);
    PutInt32(header + 9, height);
    WriteAll(file, header, KrdHeaderSize);
    if (compressed) {
        WriteAll(file, blockHolder->Get(), blockSize);
    } else if (n > 0) {
        // The rows of a memory bitmap lie one after another without padding, top row first.
        WriteAll(file, source->Bits(), 4 * n);
    }
    if (!file.Flush())
        throw _TK::AIOError();
    file.Close();
}

void ReadKrdFile(const AFileName& name, PMemBitmap& destination, std::uint8_t* mode)
{
    _TK::AFilePtr file;
    AUInt128 size128;
    if (!file.Open(name, 0, false) || !file.GetSize(size128))
        throw _TK::AIOError();
    const std::uint64_t fileSize = std::uint64_t(size128.words[0]) | std::uint64_t(size128.words[1]) << 32;
    if (size128.words[2] || size128.words[3] || fileSize < KrdHeaderSize)
        throw _TK::ALogicError();
    unsigned char header[KrdHeaderSize];
    ReadAll(file, header, KrdHeaderSize);
    if (header[0] != 'K' || header[1] != 'R' || header[2] != 'D')
        throw _TK::ALogicError();
    if (header[3] < 1 || header[3] > 8)
        throw _TK::ALogicError();
    const bool compressed = header[4] != 0;
    const std::int32_t width = GetInt32(header + 5), height = GetInt32(header + 9);
    if (width < 0 || height < 0)
        throw _TK::ALogicError();
    const std::uint64_t n = std::uint64_t(width) * std::uint64_t(height);
    if (n > Graphics::PixelLimit())
        throw _TK::ALogicError();
    const std::uint64_t dataSize = fileSize - KrdHeaderSize;
    *mode = header[3];

    if (!compressed) {
        if (dataSize != 4 * n)
            throw _TK::ALogicError();
        SizeBitmap(*destination, width, height);
        if (n > 0)
            ReadAll(file, destination->Bits(), 4 * n);
        return;
    }

    // The writer's block is never longer than the planes and the block header.
    if (dataSize > 3 * n + SleHeaderSize)
        throw _TK::ALogicError();
    const auto blockSize = static_cast<std::uint32_t>(dataSize);
    AScratch block(blockSize);
    ReadAll(file, block.Get(), blockSize);
    file.Close();
    std::uint32_t unpacked = 0;
    if (!SleReadHeader(block.Get(), blockSize, unpacked) || unpacked != 3 * n)
        throw _TK::ALogicError();
    // A packed stream cannot stand for more than a fixed multiple of its length: refuse before allocating.
    if (block.Get()[7] != 0 && unpacked > kLzssMaxRatio * (blockSize - SleHeaderSize))
        throw _TK::ALogicError();
    AScratch planes(unpacked);
    if (unpacked > 0 && !SleDecompress(block.Get(), blockSize, planes.Get()))
        throw _TK::ALogicError();
    SizeBitmap(*destination, width, height);
    AScanLines lines;
    GetScanLines(destination, lines);
    RebuildRows(planes.Get(), std::uint32_t(width), std::uint32_t(height), lines);
}
