#include "lib/SharedMem.h"
#include "lib/SharedMem_testing.h"

#include "lib/Mutex.h"
#include "platform/win32/exceptions.h"
#include "platform/win32/message.h"

#include <cstdio>

namespace {

void (*copiedHook)() = nullptr;
void (*writtenHook)() = nullptr;

} // namespace

void SetSharedBlockCopiedHook(void (*hook)())
{
    copiedHook = hook;
}

void SetSharedBlockWrittenHook(void (*hook)())
{
    writtenHook = hook;
}

namespace _TK {

template <class T>
ASharedMem<T>::ASharedMem(const char* name)
{
    std::snprintf(name_, sizeof name_, "%s", name);
}

template <class T>
bool ASharedMem<T>::Open()
{
    mapping_ = OpenFileMappingA(FILE_MAP_WRITE, FALSE, name_);
    if (!mapping_ && GetLastError() != ERROR_FILE_NOT_FOUND)
        throw ASystemError();
    return mapping_ != nullptr;
}

template <class T>
void ASharedMem<T>::Create(uint32_t dataSize)
{
    mapping_ = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                  static_cast<DWORD>(dataSize + headerSize), name_);
    if (!mapping_)
        throw ASystemError();
    if (GetLastError() == ERROR_ALREADY_EXISTS)
        return; // made by someone else since our Open: its header stands
    // A new block is all zero (users 0, generation 0 empty, zero data), and others may hold it already:
    // only the size is written.
    Map();
    Header32(&ASharedBlockHeader::size).store(dataSize);
    Unmap();
}

template <class T>
void ASharedMem<T>::Map()
{
    Unmap();
    view_ = MapViewOfFile(mapping_, FILE_MAP_WRITE, 0, 0, 0);
    viewSize_ = view_ ? w32::ViewSize(view_) : 0;
    if (!view_ || viewSize_ < headerSize) {
        Unmap();
        throw ASystemError();
    }
}

template <class T>
void ASharedMem<T>::Unmap()
{
    if (view_)
        UnmapViewOfFile(view_);
    view_ = nullptr;
    viewSize_ = 0;
}

template <class T>
void ASharedMem<T>::Close()
{
    Unmap();
    if (mapping_)
        CloseHandle(mapping_);
    mapping_ = nullptr;
}

template <class T>
uint64_t ASharedMem<T>::Publish(const unsigned char* bytes, size_t count)
{
    uint64_t state = Offer().load(std::memory_order_acquire);
    if (Phase(state) == offered) {
        // Senders take turns, so this offer's sender has ended without settling it: nobody may take the
        // data about to be written over. Failing, the word shows what settled it instead.
        uint64_t expected = state;
        const uint64_t gone = OfferWord(Generation(state), withdrawn);
        state = Offer().compare_exchange_strong(expected, gone, std::memory_order_acq_rel) ? gone : expected;
        if (Phase(state) == offered)
            return 0;
    }
    // Any receiver still copying the old data holds an offer that can no longer be taken.
    auto* data = reinterpret_cast<unsigned char*>(Data());
    for (size_t i = 0; i < count; ++i)
        std::atomic_ref<unsigned char>(data[i]).store(bytes[i], std::memory_order_relaxed);
    if (writtenHook)
        writtenHook();
    const uint64_t offer = OfferWord(Generation(state) + 1, offered);
    return Offer().compare_exchange_strong(state, offer, std::memory_order_acq_rel) ? offer : 0;
}

template <class T>
bool ASharedMem<T>::Settle(uint64_t offer)
{
    uint64_t expected = offer;
    if (Offer().compare_exchange_strong(expected, OfferWord(Generation(offer), withdrawn), std::memory_order_acq_rel))
        return false;
    return expected == OfferWord(Generation(offer), taken);
}

template <class T>
bool ASharedMem<T>::Offered(uint64_t& offer)
{
    offer = Offer().load(std::memory_order_acquire);
    return Phase(offer) == offered;
}

template <class T>
void ASharedMem<T>::CopyOut(unsigned char* bytes, size_t count)
{
    // A sender may be writing the next data meanwhile: Take then fails and the copy is thrown away.
    auto* data = reinterpret_cast<unsigned char*>(Data());
    for (size_t i = 0; i < count; ++i)
        bytes[i] = std::atomic_ref<unsigned char>(data[i]).load(std::memory_order_relaxed);
}

template <class T>
bool ASharedMem<T>::Take(uint64_t offer)
{
    return Offer().compare_exchange_strong(offer, OfferWord(Generation(offer), taken), std::memory_order_acq_rel);
}

template <class T>
void ASharedMem<T>::BlockName(HWND window, char (&name)[260])
{
    std::snprintf(name, sizeof name, "%s%08X", "VorentaInterProcMem", static_cast<unsigned>(window));
}

template class ASharedMem<unsigned char>;

} // namespace _TK

namespace {

using Block = _TK::ASharedMem<unsigned char>;

static_assert(std::atomic_ref<uint32_t>::is_always_lock_free && std::atomic_ref<uint64_t>::is_always_lock_free,
              "the header is shared with other processes: its atomics must not hide a lock");

// Gives back the users count taken, if it was taken; a failure here has nothing left to undo.
void Release(Block& block, bool counted)
{
    try {
        if (counted) {
            if (!block.Mapped())
                block.Map();
            block.DropUser();
        }
    } catch (...) {
    }
    block.Close();
}

} // namespace

bool SendSharedBlock(HWND target, const _TK::_CVec<unsigned char>& bytes)
{
    char name[260];
    Block::BlockName(target, name);
    try {
        // Senders to one window take turns: the block has one data area, which a second sender would
        // overwrite before the first one's offer is settled.
        _TK::AMutex turn(AMString(name) + "Sender");
        if (!turn.TryLock(w32::SendTimeLeft()))
            return false;
        Block block(name);
        bool counted = false;
        uint64_t offer = 0;
        try {
            if (!block.Open())
                block.Create(static_cast<uint32_t>(bytes.size()));
            block.Map();
            block.AddUser();
            counted = true;
            // A block made by someone else keeps its maker's size: never write past it.
            bool fits = bytes.size() <= block.StoredSize() && bytes.size() <= block.DataCapacity();
            if (fits)
                offer = block.Publish(bytes.data(), bytes.size());
        } catch (...) {
        }
        if (offer == 0) {
            Release(block, counted);
            return false;
        }
        // The answer alone proves nothing: the receiver may not have taken the data, or may have taken it
        // and answered too late. The offer word says which; the view stays mapped, so that settling it
        // cannot fail.
        SendMessageA(target, WM_INTERPROCOPEN, 0, static_cast<LPARAM>(target));
        const bool taken = block.Settle(offer);
        Release(block, true);
        return taken;
    } catch (...) {
        return false;
    }
}

bool ReceiveSharedBlock(HWND window, _TK::_CVec<unsigned char>& bytes)
{
    char name[260];
    Block::BlockName(window, name);
    bool counted = false;
    try {
        Block block(name);
        try {
            if (!block.Open())
                block.Create(0);
            block.Map();
            block.AddUser();
            counted = true;
            // Only this call holds the block: nobody sent anything. The size field comes from another
            // process: it must fit the block really there and stay within the limit.
            const uint32_t size = block.StoredSize();
            uint64_t offer = 0;
            bool result = block.Users() != 1 && size <= maxSharedBlockData && size <= block.DataCapacity() &&
                          block.Offered(offer);
            if (result) {
                _TK::_CVec<unsigned char> data(size, 0);
                block.CopyOut(data.data(), size);
                if (copiedHook)
                    copiedHook();
                // A sender that stopped waiting may have withdrawn the data, and the next one written over it.
                result = block.Take(offer);
                if (result)
                    bytes.Swap(data);
            }
            Release(block, counted);
            return result;
        } catch (...) {
            Release(block, counted);
            return false;
        }
    } catch (...) {
        return false;
    }
}
