/*
 * Turns a stored failure into one message box. It rethrows the failure to learn its type, and from
 * that picks a message index, a box kind and whether the status bar is renewed. It then builds and
 * shows the text inside ShowFailureBox. A type the operation has its own message for becomes a
 * warning; every other type stays an error with a shared message.
 */
#include "ui/picture/frame/Failuremessage.h"

#include "lib/Failurebox.h"
#include "picture/Imagebuffer.h"
#include "platform/win32/exceptions.h"
#include "ui/services/Messagetext.h"

#include <new>

bool ShowOperationFailure(HWND owner, const AMString& title, const std::exception_ptr& failure,
                          const AFailureMessages& own) noexcept
{
    int message = miNoResource;
    TMessageBoxKind kind = mkError;
    bool renewStatus = true;
    // Index -1 is ignored, so a type without an own message keeps the defaults: the miNoResource
    // error with status renewal.
    auto ownMessage = [&](int index) {
        if (index < 0)
            return;
        message = index;
        kind = mkWarning;
        renewStatus = false;
    };
    try {
        // A null failure throws nothing and is reported like an unnamed one.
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
    ShowFailureBox([&] {
        const AMString& text = MessageText(message);
        // Only warnings, the own messages, take the argument and the reason line.
        AMString shown = title + "\n" + (kind == mkWarning && own.argument ? FormatArg(text, *own.argument) : text);
        if (kind == mkWarning && own.reason)
            shown += "\n" + *own.reason;
        return ShowMessageBox(owner, shown, kind);
    });
    return renewStatus;
}
