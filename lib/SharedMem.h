// The hand-over between processes: a small named block of shared memory per receiving window, named
// "VorentaInterProcMem" and the window's handle in eight upper-case hex digits, and one sent
// WM_INTERPROCOPEN per item. The block: users (u32, the parties holding it), size (u32, data bytes
// fixed by its maker; its top bit marks data that a receiver took or its sender withdrew), then the data.
//
// The mark settles who had the data when a sender stops waiting for a receiver that answers late or never:
// whichever of the two sets it first, the receiver taking the data or the sender withdrawing it, wins, so
// the data counts as handed over exactly when a receiver has it.
#pragma once

#include "lib/Containers.h"
#include "platform/win32/filemap.h"
#include "platform/win32/wintypes.h"

#include <atomic>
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

    // Valid while mapped. The header's fields change atomically: a sender that stopped waiting and a
    // late receiver may hold the block at the same time.
    uint32_t Users() { return Field(0).load(); }
    void AddUser() { Field(0).fetch_add(1); }
    void DropUser() { Field(0).fetch_sub(1); }
    uint32_t StoredSize() { return Field(1).load() & ~takenMark; }
    // Sets the mark; true when this call set it, false when it was set already.
    bool Take() { return (Field(1).fetch_or(takenMark) & takenMark) == 0; }
    // Clears the mark for new data in a block that served before.
    void Offer() { Field(1).fetch_and(~takenMark); }
    T* Data() { return reinterpret_cast<T*>(static_cast<unsigned char*>(view_) + headerSize); }
    // The data bytes really there behind the header.
    size_t DataCapacity() const { return viewSize_ - headerSize; }

    // The block name of a window: "VorentaInterProcMem%08X".
    static void BlockName(HWND window, char (&name)[260]);

private:
    static constexpr uint32_t takenMark = 0x80000000u;
    std::atomic_ref<uint32_t> Field(int index) { return std::atomic_ref<uint32_t>(static_cast<uint32_t*>(view_)[index]); }

    char name_[260];
    HKOBJECT mapping_ = nullptr;
    void* view_ = nullptr;
    size_t viewSize_ = 0;
};

} // namespace _TK

// Hands the bytes to the window: true when its receiver took them (ReceiveSharedBlock there), also when
// its answer came too late; false when the block cannot be set up, the window's block is too small for
// them, or the window answered without taking them or not in time (the data is then withdrawn: a late
// receiver finds nothing). Senders to one window take turns, so none overwrites another's data before
// it is read; waiting for the turn and for the answer together take at most w32::SendTimeLeft().
// Throws nothing.
bool SendSharedBlock(HWND target, const _TK::_CVec<unsigned char>& bytes);

// Reads the block named after the window into bytes and marks them taken: true when a sender holds it,
// its data is not taken or withdrawn already, and its size fits both the block really there and the limit
// below; false otherwise or on any failure.
bool ReceiveSharedBlock(HWND window, _TK::_CVec<unsigned char>& bytes);

// The most data bytes a receiver accepts from one block.
constexpr uint32_t maxSharedBlockData = 64 * 1024;
