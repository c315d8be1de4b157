/*
 * Lays out count windows over an area as a near-square grid. It first finds the number of rows or
 * columns, then spreads the windows over them with the remainder going to the last ones.
 * Rectangles are emitted line by line and, within a line, window by window, with all arithmetic in
 * 64 bits before the cast to LONG.
 */
#include "ui/main/Tiling.h"

#include <algorithm>
#include <cstdint>

_TK::_CVec<RECT> TileBounds(RECT area, std::size_t count, bool sideBySide)
{
    _TK::_CVec<RECT> bounds;
    if (count == 0)
        return bounds;
    if (area.left > area.right)
        std::swap(area.left, area.right);
    if (area.top > area.bottom)
        std::swap(area.top, area.bottom);

    // lines ends as the integer square root of count: for 5, lines is 2, since 3 * 3 > 5.
    std::size_t lines = 1;
    while ((lines + 1) * (lines + 1) <= count)
        ++lines;
    // The windows of each row (or column): the later ones take the windows left over.
    _TK::_CVec<std::size_t> counts(lines, count / lines);
    for (std::size_t k = lines - count % lines; k < lines; ++k)
        ++counts[k];

    // Spans in 64 bits: the edges are any int and their distance may not fit one.
    const std::int64_t across = std::int64_t(area.right) - area.left;
    const std::int64_t down = std::int64_t(area.bottom) - area.top;
    // Division drops the remainder: a span of 101 over 2 lines gives 50 each, and one pixel stays
    // uncovered.
    const std::int64_t lineSize = (sideBySide ? down : across) / std::int64_t(lines);
    for (std::size_t k = 0; k < lines; ++k) {
        // Each line divides its own span by its own window count, so windows in longer lines are
        // narrower.
        const std::int64_t windowSize = (sideBySide ? across : down) / std::int64_t(counts[k]);
        for (std::size_t j = 0; j < counts[k]; ++j) {
            const std::int64_t along = std::int64_t(j) * windowSize;
            const std::int64_t line = std::int64_t(k) * lineSize;
            RECT r;
            if (sideBySide)
                r = RECT{LONG(area.left + along), LONG(area.top + line), LONG(area.left + along + windowSize),
                         LONG(area.top + line + lineSize)};
            else
                r = RECT{LONG(area.left + line), LONG(area.top + along), LONG(area.left + line + lineSize),
                         LONG(area.top + along + windowSize)};
            bounds.push_back(r);
        }
    }
    return bounds;
}
