// How the picture window's operations and the dialogs that preview a picture report a failure: one box
// with the operation's title, a line break and the message. The failures every operation shares are
// errors: the picture store's own memory management, memory, and anything else (system resources). An
// operation may give its own message for the failures of its data (a file that cannot be reached, an
// encoding that fails, data it cannot take); those are warnings. A failure outside any operation is
// reported without a title (ui/services/Untitledfailure.h). Every box is a failure box (lib/Failurebox.h).
#pragma once

#include "lib/Mstring.h"
#include "platform/win32/wintypes.h"

#include <exception>

// An operation's own messages, as MessageText indexes (-1: none, the failure is one of the shared rows).
struct AFailureMessages {
    int access = -1;      // _TK::AIOError
    int compression = -1; // _TK::ARuntimeError
    int format = -1;      // _TK::ALogicError
    // Put in place of "%s" in the own messages (the operation's file name); null leaves them as they are.
    const AMString* argument = nullptr;
    // A line put under an own message, saying why (null: none).
    const AMString* reason = nullptr;
};

// Shows the failure in a box owned by owner. True when it is out of memory or anything else not named:
// the failures after which a window renews its status bar. Never throws; a box that cannot be shown is
// left out. A failure that left no memory is shown too.
bool ShowOperationFailure(HWND owner, const AMString& title, const std::exception_ptr& failure,
                          const AFailureMessages& own = {}) noexcept;
