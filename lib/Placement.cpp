/*
 * Computes anchor points of rectangles and moves a window so that its anchor meets the same anchor
 * of a reference rectangle. It then pushes the window back inside the screen or the work area.
 * PlaceWindow gathers the area and both window rectangles and clips the reference to the area with
 * IntersectRects. It shifts the window by the difference of the two AnchorPoint results, then
 * clamps; only the position changes.
 */
#include "lib/Placement.h"

#include "platform/win32/gui.h"

#include <algorithm>

namespace {

// Returns left <= right and top <= bottom whatever order the corners were given in.
RECT ordered(LONG x1, LONG y1, LONG x2, LONG y2)
{
    return RECT{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

} // namespace

POINT AnchorPoint(const RECT& r, TAnchorMode anchor)
{
    // Halves are signed divisions toward zero, as C++ divides.
    const LONG cx = (r.left + r.right) / 2;
    const LONG cy = (r.top + r.bottom) / 2;
    switch (anchor) {
    case 0:
        return POINT{r.left, r.top};
    case 1:
        return POINT{cx, r.top};
    case 2:
        return POINT{r.right, r.top};
    case 10:
        return POINT{r.left, cy};
    case 11:
        return POINT{cx, cy};
    case 12:
        return POINT{r.right, cy};
    case 20:
        return POINT{r.left, r.bottom};
    case 22:
        return POINT{r.right, r.bottom};
    case 21:
    default:
        return POINT{cx, r.bottom};
    }
}

bool RectsOverlap(const RECT& a, const RECT& b)
{
    return b.right > a.left && b.right > b.left && b.bottom > a.top && b.bottom > b.top;
}

RECT IntersectRects(const RECT& a, const RECT& b)
{
    if (!RectsOverlap(a, b))
        return RECT{0, 0, 0, 0};
    // Example: a (0, 0, 100, 100) and b (50, 50, 200, 200) give (50, 50, 100, 100).
    return ordered(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                   std::min(a.bottom, b.bottom));
}

bool PlaceWindow(HWND window, HWND reference, TAnchorMode anchor, bool useWorkArea)
{
    RECT area{};
    if (useWorkArea)
        SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
    else
        area = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};

    RECT rect{};
    GetWindowRect(window, &rect);

    RECT ref = area;
    if (reference) {
        RECT refWindow{};
        GetWindowRect(reference, &refWindow);
        // A reference window that RectsOverlap rejects leaves ref as (0, 0, 0, 0), so every anchor
        // lands on the origin.
        ref = IntersectRects(area, refWindow);
    }

    POINT to = AnchorPoint(ref, anchor);
    POINT from = AnchorPoint(rect, anchor);
    // Both points use the same anchor, so shifting by their difference keeps the window's size.
    LONG dx = to.x - from.x;
    LONG dy = to.y - from.y;
    rect = RECT{rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy};

    // Right and bottom are clamped first, left and top after, so a window larger than the area
    // ends up with its left or top edge on the area's. Example: area 0..1000 and a window at 100
    // that is 1200 wide first moves by -300 to -200, then by +200 to 0, with its right edge at
    // 1200.
    if (rect.right > area.right) {
        LONG excess = rect.right - area.right;
        rect.left -= excess;
        rect.right -= excess;
    }
    if (rect.bottom > area.bottom) {
        LONG excess = rect.bottom - area.bottom;
        rect.top -= excess;
        rect.bottom -= excess;
    }
    if (rect.left < area.left) {
        LONG shortfall = area.left - rect.left;
        rect.left += shortfall;
        rect.right += shortfall;
    }
    if (rect.top < area.top) {
        LONG shortfall = area.top - rect.top;
        rect.top += shortfall;
        rect.bottom += shortfall;
    }
    // With SWP_NOSIZE the zero width and height are ignored.
    return SetWindowPos(window, 0, rect.left, rect.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER) != FALSE;
}
