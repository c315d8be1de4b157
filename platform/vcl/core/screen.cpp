/*
 * Keeps the program's one cursor number in file-level state and passes each change to the
 * installed backend.
 */
#include "platform/vcl/core/screen.h"

#include <utility>

namespace Vcl {

namespace {
TCursor current = crDefault;
std::function<void(TCursor)> backend;
} // namespace

TCursor GetScreenCursor()
{
    return current;
}

void SetScreenCursor(TCursor cursor)
{
    // Setting the cursor already current never calls the backend.
    if (cursor == current)
        return;
    current = cursor;
    if (backend)
        backend(cursor);
}

void SetScreenCursorBackend(std::function<void(TCursor)> b)
{
    backend = std::move(b);
}

} // namespace Vcl
