#include "platform/vcl/core/bitmap.h"

#include "platform/vcl/core/bmpdecoder.h"
#include "platform/vcl/core/stream.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <mutex>
#include <new>
#include <stdexcept>
#include <utility>

namespace Graphics {

namespace {
constexpr std::size_t kHugePage = std::size_t(2) << 20;
std::uint64_t pixelLimit = kDefaultPixelLimit;
} // namespace

std::uint64_t PixelLimit()
{
    return pixelLimit;
}

void SetPixelLimit(std::uint64_t pixels)
{
    pixelLimit = pixels;
}

namespace {

// One released mapping kept for the next block of its size, while reuse is on: a command's result would
// otherwise land in fresh pages, whose first touch costs more than the command's own pass, while the
// history releases a state of that size in the same step.
class AReleasedMapping {
public:
    std::uint8_t* Take(std::size_t rounded)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!pixels_ || mapped_ != rounded)
            return nullptr;
        mapped_ = 0;
        return std::exchange(pixels_, nullptr);
    }

    // Keeps the mapping when reuse is on (releasing the one kept before), else releases it.
    void Keep(std::uint8_t* pixels, std::size_t mapped)
    {
        std::uint8_t* old = pixels;
        std::size_t oldMapped = mapped;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (reuse_) {
                old = std::exchange(pixels_, pixels);
                oldMapped = std::exchange(mapped_, mapped);
            }
        }
        if (old)
            ::munmap(old, oldMapped);
    }

    // Releases the mapping kept; false when none was.
    bool Drop()
    {
        std::uint8_t* old = nullptr;
        std::size_t oldMapped = 0;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            old = std::exchange(pixels_, nullptr);
            oldMapped = std::exchange(mapped_, 0);
        }
        if (old)
            ::munmap(old, oldMapped);
        return old != nullptr;
    }

    void SetReuse(bool reuse)
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            reuse_ = reuse;
        }
        if (!reuse)
            Drop();
    }

private:
    std::mutex mutex_;
    bool reuse_ = false;
    std::uint8_t* pixels_ = nullptr;
    std::size_t mapped_ = 0;
};

// Never destroyed: bitmaps held by other statics may still be freed while the program ends.
AReleasedMapping& Released()
{
    static AReleasedMapping* const released = new AReleasedMapping;
    return *released;
}

std::uint8_t* MapPixels(std::size_t rounded)
{
    // Map one huge page more than needed and trim both ends to a huge-page boundary.
    std::size_t total = rounded + kHugePage;
    void* raw = ::mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        throw std::bad_alloc();
    auto base = reinterpret_cast<std::uintptr_t>(raw);
    auto aligned = (base + kHugePage - 1) & ~(kHugePage - 1);
    if (aligned > base)
        ::munmap(raw, aligned - base);
    std::size_t tail = (base + total) - (aligned + rounded);
    if (tail > 0)
        ::munmap(reinterpret_cast<void*>(aligned + rounded), tail);
    ::madvise(reinterpret_cast<void*>(aligned), rounded, MADV_HUGEPAGE);
    return reinterpret_cast<std::uint8_t*>(aligned);
}

} // namespace

void SetPixelReuse(bool reuse)
{
    Released().SetReuse(reuse);
}

std::uint8_t* AllocatePixels(std::size_t bytes, std::size_t& mapped, bool zeroed)
{
    mapped = 0;
    if (bytes == 0)
        return nullptr;
    if (bytes < kHugePage) {
        auto* p = static_cast<std::uint8_t*>(::operator new(bytes, std::align_val_t(64)));
        if (zeroed)
            std::memset(p, 0, bytes);
        return p;
    }
    const std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    std::uint8_t* pixels = Released().Take(rounded);
    if (!pixels) {
        try {
            pixels = MapPixels(rounded); // fresh pages read as zero
        } catch (const std::bad_alloc&) {
            // The kept block may be what stands in the way (under a memory limit, the result of a command
            // that failed after it): let it go and try once more.
            if (!Released().Drop())
                throw;
            pixels = MapPixels(rounded);
        }
    } else if (zeroed)
        std::memset(pixels, 0, bytes);
    mapped = rounded;
    return pixels;
}

void FreePixels(std::uint8_t* pixels, std::size_t mapped)
{
    if (!pixels)
        return;
    if (mapped)
        Released().Keep(pixels, mapped);
    else
        ::operator delete(pixels, std::align_val_t(64));
}

TBitmap::TBitmap(int width, int height)
{
    SetSize(width, height);
}

TBitmap::~TBitmap()
{
    release();
}

void TBitmap::release()
{
    FreePixels(pixels_, mapped_);
    pixels_ = nullptr;
    mapped_ = 0;
    width_ = height_ = 0;
}

void TBitmap::SetSize(int width, int height)
{
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width == width_ && height == height_)
        return;
    if (width == 0 || height == 0) {
        adopt(nullptr, 0, width, height);
        return;
    }
    auto w = static_cast<std::size_t>(width);
    std::size_t mapped = 0;
    std::uint8_t* fresh = AllocatePixels(checkedBytes(width, height), mapped);
    int keepW = std::min(width, width_);
    int keepH = std::min(height, height_);
    for (int y = 0; keepW > 0 && y < keepH; ++y) // an empty bitmap has no rows to copy
        std::memcpy(fresh + static_cast<std::size_t>(y) * w * 4, ScanLine(y), static_cast<std::size_t>(keepW) * 4);
    adopt(fresh, mapped, width, height);
}

void TBitmap::adopt(std::uint8_t* pixels, std::size_t mapped, int width, int height)
{
    release();
    pixels_ = pixels;
    mapped_ = mapped;
    width_ = width;
    height_ = height;
}

std::size_t TBitmap::checkedBytes(int width, int height)
{
    auto w = static_cast<std::size_t>(width);
    auto h = static_cast<std::size_t>(height);
    if (w > std::numeric_limits<std::size_t>::max() / 4 / h || std::uint64_t(w) * h > pixelLimit)
        throw std::bad_alloc();
    return w * h * 4;
}

void TBitmap::Reshape(int width, int height)
{
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width == width_ && height == height_)
        return;
    if (width == 0 || height == 0) {
        SetSize(width, height);
        return;
    }
    const std::size_t bytes = checkedBytes(width, height);
    if (pixels_ && bytes == ByteSize()) { // the memory serves as it is
        width_ = width;
        height_ = height;
        return;
    }
    std::size_t mapped = 0;
    std::uint8_t* fresh = AllocatePixels(bytes, mapped, false);
    adopt(fresh, mapped, width, height);
}

void* TBitmap::ScanLine(int y)
{
    if (y < 0 || y >= height_)
        throw std::out_of_range("Scan line index out of range");
    return pixels_ + static_cast<std::size_t>(y) * RowBytes();
}

const void* TBitmap::ScanLine(int y) const
{
    return const_cast<TBitmap*>(this)->ScanLine(y);
}

void TBitmap::Assign(const TBitmap& source)
{
    if (&source == this)
        return;
    SetSize(0, 0);
    SetSize(source.width_, source.height_);
    if (source.pixels_)
        std::memcpy(pixels_, source.pixels_, source.ByteSize());
    pixelFormat_ = source.pixelFormat_;
    handleType_ = source.handleType_;
    colorTable_ = source.colorTable_;
}

void TBitmap::LoadFromStream(Classes::TStream& stream)
{
    std::vector<std::uint8_t> data = stream.ReadRest();
    DecodeBmp(data.data(), data.size(), *this);
}

void TBitmap::Draw(TBitmap& target) const
{
    if (&target == this)
        return;
    int w = std::min(width_, target.Width());
    int h = std::min(height_, target.Height());
    for (int y = 0; y < h; ++y)
        std::memcpy(target.ScanLine(y), ScanLine(y), static_cast<std::size_t>(w) * 4);
}

} // namespace Graphics
