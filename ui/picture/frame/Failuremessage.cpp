#include "ui/picture/frame/Failuremessage.h"

#include "lib/Messagebox.h"
#include "picture/Imagebuffer.h"
#include "platform/win32/exceptions.h"
#include "ui/services/Messagetext.h"

#include <new>

namespace {

// MessageText indexes of the shared rows.
constexpr int kMemoryMessage = 32;
constexpr int kResourceMessage = 33;
constexpr int kKrdMessage = 34;

} // namespace

bool ShowOperationFailure(HWND owner, const AMString& title, const std::exception_ptr& failure,
                          const AFailureMessages& own) noexcept
{
    int message = kResourceMessage;
    TMessageBoxKind kind = 5;
    bool renewStatus = true;
    auto ownMessage = [&](int index) {
        if (index < 0)
            return;
        message = index;
        kind = 4;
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
        message = kKrdMessage;
        renewStatus = false;
    } catch (const std::bad_alloc&) {
        message = kMemoryMessage;
    } catch (...) {
    }
    try {
        const AMString& text = MessageText(message);
        ShowMessageBox(owner, title + "\n" + (kind == 4 && own.argument ? FormatArg(text, *own.argument) : text),
                       kind);
    } catch (...) {
        // No box can be shown: the operation's result still tells its caller.
    }
    return renewStatus;
}
