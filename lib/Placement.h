// Placing windows: a chosen point of a window meets the same point of a reference window, then the
// window is kept inside the work area.
#pragma once

#include "platform/win32/wintypes.h"

// A point of a rectangle: tens digit the row (0 top, 1 middle, 2 bottom), units digit the column
// (0 left, 1 centre, 2 right). Any other code means 21, the middle of the bottom edge.
using TAnchorMode = unsigned char;

POINT AnchorPoint(const RECT& rect, TAnchorMode anchor);

// True when b's right edge lies right of a's left edge and of b's own left edge, and b's bottom edge below
// a's top edge and b's own top edge. A b wholly right of or below a counts as overlapping.
bool RectsOverlap(const RECT& a, const RECT& b);

// The common part of a and b kept in order; (0, 0, 0, 0) when RectsOverlap says no.
RECT IntersectRects(const RECT& a, const RECT& b);

// Moves window (size and z-order kept) so that its anchor point meets that of the reference rectangle
// (the reference window clipped to the area, or the area itself without one), then back inside the area:
// the work area with useWorkArea, else the screen. True when the move succeeded.
bool PlaceWindow(HWND window, HWND reference, TAnchorMode anchor, bool useWorkArea);
