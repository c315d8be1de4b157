// Tiling windows over an area: the bounds of n windows in rows (side by side within each row) or in
// columns (one above the other within each column).
#pragma once

#include "lib/Containers.h"
#include "platform/win32/wintypes.h"

#include <cstddef>

// The bounds (left, top, right, bottom) of `count` windows in their order. The area's edges are sorted
// first. There are r rows (side by side) or columns (one above the other), r the largest number whose
// square is at most count; each holds count / r windows and the last count mod r of them one more. Rows
// fill the area from the top, each row's windows from the left; columns from the left, each column's
// windows from the top. Pixels left over by the divisions stay uncovered at the right and bottom. No
// window gives no bounds.
_TK::_CVec<RECT> TileBounds(RECT area, std::size_t count, bool sideBySide);
