#include "ui/picture/frame/Failuremessage.h"

#include "lib/Messagebox.h"
#include "picture/Imagebuffer.h"
#include "platform/win32/exceptions.h"
#include "ui/services/Messagetext.h"

#include <sys/mman.h>

#include <cstddef>
#include <new>

namespace {

// Address space kept aside for the failure box. Under a memory limit the failure that refused a command
// can leave too little to build the box; this room is given up while the box is up and taken again after.
class ABoxReserve {
public:
    static constexpr std::size_t kBytes = std::size_t(16) << 20;

    ABoxReserve() { Take(); }
    ~ABoxReserve() { Release(); }
    ABoxReserve(const ABoxReserve&) = delete;
    ABoxReserve& operator=(const ABoxReserve&) = delete;

    // Fails quietly when there is no room: the next failure box tries again.
    void Take() noexcept
    {
        if (room_)
            return;
        void* room = ::mmap(nullptr, kBytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        room_ = room == MAP_FAILED ? nullptr : room;
    }
    void Release() noexcept
    {
        if (room_)
            ::munmap(room_, kBytes);
        room_ = nullptr;
    }

private:
    void* room_ = nullptr;
};

// Made at start, while there is room.
ABoxReserve boxReserve;

} // namespace

bool ShowOperationFailure(HWND owner, const AMString& title, const std::exception_ptr& failure,
                          const AFailureMessages& own) noexcept
{
    int message = miNoResource;
    TMessageBoxKind kind = mkError;
    bool renewStatus = true;
    auto ownMessage = [&](int index) {
        if (index < 0)
            return;
        message = index;
        kind = mkWarning;
        renewStatus = false;
    };
    try {
        if (failure)
            std::rethrow_exception(failure);
    } catch (const _TK::AIOError&) {
        ownMessage(own.access);
    } catch (const _TK::ARuntimeError&) {
        ownMessage(own.compression);
    } catch (const _TK::ALogicError&) {
        ownMessage(own.format);
    } catch (const AKrdError&) {
        message = miKrdFailure;
        renewStatus = false;
    } catch (const std::bad_alloc&) {
        message = miNoMemory;
    } catch (...) {
    }
    boxReserve.Release();
    try {
        const AMString& text = MessageText(message);
        ShowMessageBox(owner, title + "\n" + (kind == mkWarning && own.argument ? FormatArg(text, *own.argument) : text),
                       kind);
    } catch (...) {
        // No box can be shown: the operation's result still tells its caller.
    }
    boxReserve.Take();
    return renewStatus;
}
