#include "lib/SharedMem.h"

#include "lib/Mutex.h"
#include "platform/win32/exceptions.h"
#include "platform/win32/message.h"

#include <cstdio>
#include <cstring>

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
    Map();
    Field(0).store(0);
    Field(1).store(dataSize);
    std::memset(Data(), 0, DataCapacity());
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
void ASharedMem<T>::BlockName(HWND window, char (&name)[260])
{
    std::snprintf(name, sizeof name, "%s%08X", "VorentaInterProcMem", static_cast<unsigned>(window));
}

template class ASharedMem<unsigned char>;

} // namespace _TK

namespace {

using Block = _TK::ASharedMem<unsigned char>;

// Gives back the users count taken, if it was taken; a failure here has nothing left to undo.
void Release(Block& block, bool counted)
{
    try {
        if (counted) {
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
        // Senders to one window take turns: the block has one data area, which a second sender
        // would overwrite while the receiver has not read the first one's yet.
        _TK::AMutex turn(AMString(name) + "Sender");
        if (!turn.TryLock(w32::SendTimeLeft()))
            return false;
        Block block(name);
        bool counted = false;
        try {
            if (!block.Open())
                block.Create(static_cast<uint32_t>(bytes.size()));
            block.Map();
            block.AddUser();
            counted = true;
            // A block made by someone else keeps its maker's size: never write past it.
            bool fits = bytes.size() <= block.StoredSize() && bytes.size() <= block.DataCapacity();
            if (!fits) {
                Release(block, counted);
                return false;
            }
            block.Unmap();
            block.Map();
            if (!bytes.empty())
                std::memcpy(block.Data(), bytes.data(), bytes.size());
            block.Offer();
            block.Unmap();
        } catch (...) {
            Release(block, counted);
            return false;
        }
        // The answer alone proves nothing: the receiver may not have taken the data, or may have taken it
        // and answered too late. The mark says which; setting it here withdraws data nobody took.
        SendMessageA(target, WM_INTERPROCOPEN, 0, static_cast<LPARAM>(target));
        bool taken = false;
        try {
            block.Map();
            taken = !block.Take();
        } catch (...) {
        }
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
            uint32_t size = block.StoredSize();
            block.Unmap();
            block.Map();
            // Only this call holds the block: nobody sent anything. The size field comes from another
            // process: it must fit the block really there and stay within the limit.
            bool result = block.Users() != 1 && size <= maxSharedBlockData && size <= block.DataCapacity();
            if (result) {
                _TK::_CVec<unsigned char> data(size, 0);
                if (size)
                    std::memcpy(data.data(), block.Data(), size);
                // Another receiver may have taken the data, or a sender that stopped waiting withdrawn it.
                result = block.Take();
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
