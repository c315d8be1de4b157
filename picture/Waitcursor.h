// The hour-glass for the length of a command: a counted guard. Only the outermost guard changes the
// screen cursor, and its end restores the cursor that showed before it, whatever came in between.
#pragma once

#include "platform/vcl/core/screen.h"

class TWaitCursor {
public:
    TWaitCursor();
    ~TWaitCursor();
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;

    // The number of guards alive.
    static int Count() { return count; }

private:
    static int count;
    static Vcl::TCursor savedCursor;
};
