#include "ui/services/Interproc.h"

#include "lib/Commandline.h"
#include "lib/SharedMem.h"

#include <cstring>

namespace {

constexpr size_t nameBlockSize = 260;

} // namespace

AEnsureUnique::AEnsureUnique(const char* className) : AEnsureUniqueProcess(className)
{
    _TK::ACommandLine commandLine;
    commandLine.GetFileNames(names_);
    names_.Sort();
}

bool AEnsureUnique::OnAlreadyRunning(HWND window)
{
    return TransferCommandLine(window);
}

bool AEnsureUnique::TransferCommandLine(HWND window)
{
    _TK::_CVec<unsigned char> block(nameBlockSize, 0);
    while (!names_.empty()) {
        const AFileName& name = names_.front();
        // A file name holds at most 258 bytes, so it and its zero always fit.
        std::memcpy(block.data(), name.CStr(), name.Length() + 1);
        if (!SendSharedBlock(window, block))
            return false;
        names_.pop_front();
    }
    return true;
}

AFileName ReceiveFileName(HWND window)
{
    _TK::_CVec<unsigned char> bytes;
    if (!ReceiveSharedBlock(window, bytes))
        return AFileName();
    // The zero is looked for only inside the bytes received: a block without one names nothing.
    const void* zero = bytes.empty() ? nullptr : std::memchr(bytes.data(), 0, bytes.size());
    if (!zero)
        return AFileName();
    const char* text = reinterpret_cast<const char*>(bytes.data());
    return AFileName(text, static_cast<size_t>(static_cast<const unsigned char*>(zero) - bytes.data()));
}
