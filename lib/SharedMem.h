// The hand-over between processes: a small named block of shared memory per receiving window, named
// "VorentaInterProcMem" and the window's handle in eight upper-case hex digits, and one sent
// WM_INTERPROCOPEN per item. The block: users (u32, the parties holding it), size (u32, data bytes
// fixed by its maker), then the data.
#pragma once

#include "lib/Containers.h"
#include "platform/win32/filemap.h"
#include "platform/win32/wintypes.h"

#include <cstdint>

constexpr UINT WM_INTERPROCOPEN = 0x9000;

namespace _TK {

// One named file mapping held open. Failures to open, make or map raise ASystemError.
template <class T>
class ASharedMem {
public:
    static constexpr size_t headerSize = 8;

    explicit ASharedMem(const char* name);
    ~ASharedMem() { Close(); }
    ASharedMem(const ASharedMem&) = delete;
    ASharedMem& operator=(const ASharedMem&) = delete;

    // Opens the existing block; false when there is none.
    bool Open();
    // Makes a block for that many data bytes; a new one gets users 0, the size and zero data.
    void Create(uint32_t dataSize);
    // Maps the whole block.
    void Map();
    void Unmap();
    void Close();

    // Valid while mapped.
    uint32_t& Users() { return Header()[0]; }
    uint32_t StoredSize() { return Header()[1]; }
    T* Data() { return reinterpret_cast<T*>(static_cast<unsigned char*>(view_) + headerSize); }
    // The data bytes really there behind the header.
    size_t DataCapacity() const { return viewSize_ - headerSize; }

    // The block name of a window: "VorentaInterProcMem%08X".
    static void BlockName(HWND window, char (&name)[260]);

private:
    uint32_t* Header() { return static_cast<uint32_t*>(view_); }

    char name_[260];
    HKOBJECT mapping_ = nullptr;
    void* view_ = nullptr;
    size_t viewSize_ = 0;
};

} // namespace _TK

// Hands the bytes to the window: result of SendMessageA, or 0 when the block cannot be set up or the
// window's block is too small for them. Senders to one window take turns, so none overwrites
// another's data before it is read. Throws nothing.
LRESULT SendSharedBlock(HWND target, const _TK::_CVec<unsigned char>& bytes);

// Reads the block named after the window into bytes: true when a sender holds it and its size fits
// both the block really there and the limit below; false otherwise or on any failure.
bool ReceiveSharedBlock(HWND window, _TK::_CVec<unsigned char>& bytes);

// The most data bytes a receiver accepts from one block.
constexpr uint32_t maxSharedBlockData = 64 * 1024;
