// The hand-over between processes: a small named block of shared memory per receiving window, named
// "VorentaInterProcMem" and the window's handle in eight upper-case hex digits, and one sent
// WM_INTERPROCOPEN per item. The block: its header (ASharedBlockHeader), then the data bytes.
//
// The header's offer word settles who has the data when a sender stops waiting for a receiver that
// answers late or never. A sender writes its data and offers it under a new generation; the receiver
// copies the data and then changes (generation, offered) to (generation, taken), the sender that stops
// waiting changes it to (generation, withdrawn), both by compare-exchange: whichever comes first wins,
// so the data counts as handed over exactly when a receiver has it. A receiver whose mark fails holds a
// copy that may be torn (the next sender may have written over it) and throws it away.
#pragma once

#include "lib/Containers.h"
#include "platform/win32/filemap.h"
#include "platform/win32/wintypes.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

constexpr UINT WM_INTERPROCOPEN = 0x9000;

namespace _TK {

// The block's header as it lies in memory (machine order), the data right behind it.
struct ASharedBlockHeader {
    uint32_t users;  // the parties holding the block
    uint32_t size;   // data bytes, fixed by the block's maker
    uint64_t offer;  // generation * 4 + phase (ASharedMem's phases)
};

// One named file mapping held open. Failures to open, make or map raise ASystemError.
template <class T>
class ASharedMem {
public:
    static constexpr size_t headerSize = sizeof(ASharedBlockHeader);

    // The phases of an offer word; a new block holds generation 0, empty.
    static constexpr uint64_t empty = 0, offered = 1, taken = 2, withdrawn = 3;
    static constexpr uint64_t OfferWord(uint64_t generation, uint64_t phase) { return generation << 2 | phase; }
    static constexpr uint64_t Generation(uint64_t word) { return word >> 2; }
    static constexpr uint64_t Phase(uint64_t word) { return word & 3; }

    explicit ASharedMem(const char* name);
    ~ASharedMem() { Close(); }
    ASharedMem(const ASharedMem&) = delete;
    ASharedMem& operator=(const ASharedMem&) = delete;

    // Opens the existing block; false when there is none.
    bool Open();
    // Makes a block for that many data bytes; a new one gets users 0, the size, offer 0 and zero data.
    void Create(uint32_t dataSize);
    // Maps the whole block.
    void Map();
    void Unmap();
    void Close();
    bool Mapped() const { return view_ != nullptr; }

    // Valid while mapped. The header's fields change atomically: a sender that stopped waiting, a late
    // receiver and the next sender may hold the block at the same time.
    uint32_t Users() { return Header32(&ASharedBlockHeader::users).load(); }
    void AddUser() { Header32(&ASharedBlockHeader::users).fetch_add(1); }
    void DropUser() { Header32(&ASharedBlockHeader::users).fetch_sub(1); }
    uint32_t StoredSize() { return Header32(&ASharedBlockHeader::size).load(); }
    uint64_t OfferState() { return Offer().load(std::memory_order_acquire); }
    T* Data() { return reinterpret_cast<T*>(static_cast<unsigned char*>(view_) + headerSize); }
    // The data bytes really there behind the header.
    size_t DataCapacity() const { return viewSize_ - headerSize; }

    // The sender's side; it alone writes data (senders take turns). Withdraws an offer left by a sender
    // that ended without settling it, writes the bytes (they must fit), and offers them under the next
    // generation. The offer word made, or 0 when another party changed the word meanwhile (nothing is
    // offered then).
    uint64_t Publish(const unsigned char* bytes, size_t count);
    // Ends the offer: withdraws it unless a receiver took it first; true when a receiver took it.
    bool Settle(uint64_t offer);

    // The receiver's side: true, with the word, when data is offered; the bytes copied after it count
    // only when Take then succeeds.
    bool Offered(uint64_t& offer);
    void CopyOut(unsigned char* bytes, size_t count);
    // Marks the offer taken; true when it was still offered, so that the bytes copied since are whole.
    bool Take(uint64_t offer);

    // The block name of a window: "VorentaInterProcMem%08X".
    static void BlockName(HWND window, char (&name)[260]);

private:
    std::atomic_ref<uint32_t> Header32(uint32_t ASharedBlockHeader::*field)
    {
        return std::atomic_ref<uint32_t>(static_cast<ASharedBlockHeader*>(view_)->*field);
    }
    std::atomic_ref<uint64_t> Offer() { return std::atomic_ref<uint64_t>(static_cast<ASharedBlockHeader*>(view_)->offer); }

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
// it is settled; waiting for the turn and for the answer together take at most w32::SendTimeLeft().
// Throws nothing.
bool SendSharedBlock(HWND target, const _TK::_CVec<unsigned char>& bytes);

// Reads the block named after the window into bytes and marks them taken: true when a sender holds it,
// its data is offered (not taken or withdrawn already, and not offered again meanwhile), and its size
// fits both the block really there and the limit below; false otherwise or on any failure.
bool ReceiveSharedBlock(HWND window, _TK::_CVec<unsigned char>& bytes);

// The most data bytes a receiver accepts from one block.
constexpr uint32_t maxSharedBlockData = 64 * 1024;
