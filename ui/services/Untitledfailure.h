// How a window reports a failure outside any operation (its own handling of a notice, the help command):
// the message alone, with no operation's title. Shared by the main window and the picture windows; the
// picture window's operations report theirs with a title (ui/picture/frame/Failuremessage.h).
#pragma once

#include "platform/win32/wintypes.h"

#include <exception>

// Shows the failure in a box owned by owner: out of memory, or system resources for anything else, both
// errors. A failure box (lib/Failurebox.h): shown also when the failure left no memory; never throws, and a
// box that cannot be shown is left out.
void ShowUntitledFailure(HWND owner, const std::exception_ptr& failure) noexcept;
