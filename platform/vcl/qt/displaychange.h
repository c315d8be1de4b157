// The display-change notice of the desktop: when the primary screen takes another size, every top-level
// form of the process receives WM_DISPLAYCHANGE through its Dispatch (wParam 32 bits per pixel, lParam the
// width in the low word and the height in the high word).
#pragma once

// Starts following Qt's primary screen (needs a QApplication); later calls do nothing.
void WatchDisplayChanges();
// Sends the notice of a display of width x height to every top-level form now (the watch calls it; tests
// call it in place of a screen that cannot change).
void BroadcastDisplayChange(int width, int height);
