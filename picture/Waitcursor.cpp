/*
 * All guards share the static count and saved cursor. The first guard made saves the screen cursor
 * and shows the hour-glass, and the last one destroyed restores the saved cursor.
 */
#include "picture/Waitcursor.h"

int TWaitCursor::count = 0;
Vcl::TCursor TWaitCursor::savedCursor = Vcl::crDefault;

TWaitCursor::TWaitCursor()
{
    if (count == 0) {
        savedCursor = Vcl::GetScreenCursor();
        Vcl::SetScreenCursor(Vcl::crHourGlass);
    }
    ++count;
}

TWaitCursor::~TWaitCursor()
{
    if (--count == 0)
        Vcl::SetScreenCursor(savedCursor);
}
