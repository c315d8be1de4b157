// Row-window frames on planar rows, for the filters that work out a group of pixels at a time in SIMD
// lanes (picture/Lanes.h). Each source row is held once as three planes of doubles (blue, green, red)
// with mirrored margin columns, and the windows are those of the row-window frames (picture/
// Blockoperation.h, filters/Blockoperation5.h): rows and columns mirrored about the edge without
// repeating it, limited to the picture, so every pixel comes out as the per-pixel operation makes it.
#pragma once

#include "picture/Adib.h"
#include "picture/Blockoperation.h"
#include "picture/Rowwindow.h"

#include <cstddef>
#include <new>
#include <utility>
#include <vector>

// The planes of one row at column 0: columns -margin .. width - 1 + margin hold the row with its mirrored
// margins, and kPlanarSlack columns more can be read after them (they hold zeros).
struct APlanarRow {
    const double* blue;
    const double* green;
    const double* red;
};

constexpr int kPlanarSlack = 16;

// Converts the width pixels of a row into columns 0 .. width - 1 of three planes.
using APlanarLoad = void (*)(const ABaseColor* pixels, int width, double* blue, double* green, double* red);

// Runs body(rows, indices, out, width) for every row y of the source, top first: rows[i] is the planar
// source row y - Radius + i as the frame mirrors it, indices[i] that row's index in the source, out row y
// of the destination, width the source's width. The destination takes the source's height, then its
// width. Running out of memory gives false.
template <int Radius, class Body>
bool RunPlanarRows(PMemBitmap source, PMemBitmap destination, APlanarLoad load, Body body)
{
    constexpr int kRows = 2 * Radius + 1;
    try {
        const APassRows sourceAndDestination(source, destination);
        if (sourceAndDestination.Empty())
            return true;
        const AScanLines& sourceRows = sourceAndDestination.source;
        const int height = sourceAndDestination.height;
        const int width = sourceAndDestination.width;
        const std::size_t stride = static_cast<std::size_t>(width) + 2 * Radius + kPlanarSlack;
        // One slot per window row, each three planes. Moving down a row turns the ring of slots and
        // converts only the row that comes in, as TRowRing does.
        std::vector<double> storage(kRows * 3 * stride, 0.0);
        int slots[kRows];
        int indices[kRows];
        auto fill = [&](int i, int index) {
            double* blue = storage.data() + static_cast<std::size_t>(slots[i]) * 3 * stride;
            double* planes[3] = {blue, blue + stride, blue + 2 * stride};
            load(sourceRows[static_cast<std::size_t>(index)], width, planes[0] + Radius, planes[1] + Radius,
                 planes[2] + Radius);
            for (double* p : planes)
                MirrorMargins(p, static_cast<std::size_t>(width) + 2 * Radius, static_cast<unsigned>(width), Radius);
            indices[i] = index;
        };
        for (int i = 0; i < kRows; ++i) {
            slots[i] = i;
            indices[i] = -1;
        }
        for (int i = 1; i < kRows; ++i)
            fill(i, MirrorIndex(i - 1 - Radius, height));
        for (int y = 0; y < height; ++y) {
            for (int i = 0; i + 1 < kRows; ++i) {
                std::swap(slots[i], slots[i + 1]);
                std::swap(indices[i], indices[i + 1]);
            }
            fill(kRows - 1, MirrorIndex(y + Radius, height));
            APlanarRow rows[kRows];
            for (int i = 0; i < kRows; ++i) {
                const double* base = storage.data() + static_cast<std::size_t>(slots[i]) * 3 * stride + Radius;
                rows[i] = APlanarRow{base, base + stride, base + 2 * stride};
            }
            body(static_cast<const APlanarRow*>(rows), static_cast<const int*>(indices),
                 sourceAndDestination.destination[static_cast<std::size_t>(y)], width);
        }
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// The planar frame's driver: Begin with the source's size (false: the destination is not touched), then
// the rows.
template <int Radius, class Op, class Body>
bool ExecutePlanarRows(PMemBitmap source, PMemBitmap destination, Op& operation, APlanarLoad load, Body body)
{
    return BlockDetail::BeginThenRun(source, operation,
                                     [&] { return RunPlanarRows<Radius>(source, destination, load, body); });
}

// The planar frame for a row function of lanes, row(rows, out, width, args...).
template <int Radius, class Op, class Row, class... Args>
bool ExecuteLaneRows(PMemBitmap source, PMemBitmap destination, Op& operation, APlanarLoad load, Row row,
                     Args... args)
{
    return ExecutePlanarRows<Radius>(source, destination, operation, load,
                                     [&](const APlanarRow* rows, const int*, ABaseColor* out, int width) {
                                         row(rows, out, width, args...);
                                     });
}
