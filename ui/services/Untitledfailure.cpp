/*
 * Turns a captured exception into a single error box, reporting an out-of-memory failure or a
 * resource failure.
 */
#include "ui/services/Untitledfailure.h"

#include "lib/Failurebox.h"
#include "ui/services/Messagetext.h"

#include <new>

void ShowUntitledFailure(HWND owner, const std::exception_ptr& failure) noexcept
{
    // A null pointer or any exception other than bad_alloc keeps the resource message. The
    // exception is rethrown only to learn its type.
    int message = miNoResource;
    try {
        if (failure)
            std::rethrow_exception(failure);
    } catch (const std::bad_alloc&) {
        message = miNoMemory;
    } catch (...) {
    }
    ShowFailureBox([&] { return ShowMessageBox(owner, MessageText(message), mkError); });
}
