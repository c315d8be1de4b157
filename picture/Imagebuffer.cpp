#include "picture/Imagebuffer.h"

#include "lib/Files.h"

#include <new>

int TMemoryMode = 0;

namespace {

bool SwapMode()
{
    return TMemoryMode == 1 || TMemoryMode == 2;
}

} // namespace

void SetMemoryMode(int mode)
{
    TMemoryMode = mode;
    Graphics::SetPixelReuse(!SwapMode());
}

AImageBuffer::AImageBuffer(const PMemBitmap& source, std::uint8_t mode)
    : width(source->Width()), height(source->Height()), colorMode(mode)
{
    if (!SwapMode()) {
        bitmap = source;
        return;
    }
    try {
        // Written through the handle that made the file: its name is never opened again for writing.
        _TK::AFilePtr file;
        swapFileName = CreateTempFile(GetTempDirectory(), "KVZ", file);
        WriteKrdFile(file, source, mode, TMemoryMode == 2);
    } catch (const std::bad_alloc&) {
        RemoveSwapFile();
        throw;
    } catch (...) {
        RemoveSwapFile();
        throw AKrdError();
    }
}

AImageBuffer::~AImageBuffer()
{
    // The state's own name decides, not the mode: a file made once is always removed.
    RemoveSwapFile();
}

void AImageBuffer::RemoveSwapFile() noexcept
{
    if (!swapFileName.Empty()) {
        RemovePath(swapFileName);
        swapFileName = AFileName();
    }
}

PMemBitmap AImageBuffer::GetBitmap()
{
    if (swapFileName.Empty())
        return bitmap;
    PMemBitmap result = CreateMemBitmap();
    std::uint8_t mode = colorMode;
    try {
        ReadKrdFile(swapFileName, result, &mode);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (...) {
        throw AKrdError();
    }
    colorMode = mode;
    return result;
}
