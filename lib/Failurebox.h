// The box that reports a failure, shown also when the failure has spent the memory the box needs.
// Address space is set aside at start; it is given up while a failure box is built and shown and taken
// back after, or as soon as there is room again when the memory is still spent then. Nothing here
// throws: a box that cannot be built or shown is left out and the caller goes on, so a failure box can be
// shown from any catch block, also one inside a Qt event handler.
#pragma once

#include "lib/Messagebox.h"

// Runs show(context), which builds one box and shows it, with the room given up; show's answer, or 0
// when it threw. A box shown while another is up keeps the room given up until the first one ends.
int ShowFailureBoxWith(int (*show)(const void* context), const void* context) noexcept;

// The same for a callable: show() builds the box, its text included, and shows it (ShowMessageBox).
template <class F>
int ShowFailureBox(const F& show) noexcept
{
    return ShowFailureBoxWith([](const void* f) -> int { return (*static_cast<const F*>(f))(); }, &show);
}

// Takes the room back if a box gave it up while the memory stayed spent and there is room again now. The
// program hands it and ShowFailureBoxWith to the application at start (SetFailureBoxHooks), which runs it
// whenever it is about to wait for events and shows the exceptions that reach it through the other.
void TakeBackFailureBoxRoom() noexcept;
