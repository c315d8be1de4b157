// Row-window frames on planar rows, for the filters that work out a group of pixels at a time in SIMD
// lanes (picture/Lanes.h). Each source row is held once as three planes of doubles (blue, green, red)
// with mirrored margin columns, and the windows are those of the row-window frames (picture/
// Blockoperation.h, filters/Blockoperation5.h): rows and columns mirrored about the edge without
// repeating it, limited to the picture, so every pixel comes out as the per-pixel operation makes it.
#pragma once

#include "lib/Scratch.h"
#include "picture/Adib.h"
#include "picture/Blockoperation.h"
#include "picture/Rowwindow.h"

#include <algorithm>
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

// The window of 2 * Radius + 1 planar rows of a pass over one band of rows: moving down a row turns the
// ring of slots and converts only the row that comes in, as TRowRing does.
template <int Radius>
class TPlanarRing {
public:
    static constexpr int kRows = 2 * Radius + 1;

    // Holds rows first - Radius .. first + Radius - 1, ready for Advance(first).
    TPlanarRing(const AScanLines& source, int width, APlanarLoad load, int first)
        : source_(source), width_(width), height_(static_cast<int>(source.size())), load_(load),
          stride_(static_cast<std::size_t>(width) + 2 * Radius + kPlanarSlack), scratch_(kRows * 3 * stride_ * sizeof(double)),
          storage_(static_cast<double*>(scratch_.Data()))
    {
        // Every row written fills its plane up to the slack columns, which only need their zeros once.
        const std::size_t used = static_cast<std::size_t>(width) + 2 * Radius;
        for (std::size_t plane = 0; plane < kRows * 3; ++plane)
            std::fill_n(storage_ + plane * stride_ + used, kPlanarSlack, 0.0);
        for (int i = 0; i < kRows; ++i) {
            slots_[i] = i;
            indices_[i] = -1;
        }
        for (int i = 1; i < kRows; ++i)
            Fill(i, MirrorIndex(first + i - 1 - Radius, height_));
    }

    // Moves the window down to row y, from row y - 1 (or from the band's first row).
    void Advance(int y)
    {
        for (int i = 0; i + 1 < kRows; ++i) {
            std::swap(slots_[i], slots_[i + 1]);
            std::swap(indices_[i], indices_[i + 1]);
        }
        Fill(kRows - 1, MirrorIndex(y + Radius, height_));
        for (int i = 0; i < kRows; ++i) {
            const double* base = storage_ + static_cast<std::size_t>(slots_[i]) * 3 * stride_ + Radius;
            rows_[i] = APlanarRow{base, base + stride_, base + 2 * stride_};
        }
    }

    const APlanarRow* Rows() const { return rows_; }
    const int* Indices() const { return indices_; }

private:
    void Fill(int i, int index)
    {
        double* blue = storage_ + static_cast<std::size_t>(slots_[i]) * 3 * stride_;
        double* planes[3] = {blue, blue + stride_, blue + 2 * stride_};
        load_(source_[static_cast<std::size_t>(index)], width_, planes[0] + Radius, planes[1] + Radius,
              planes[2] + Radius);
        for (double* p : planes)
            MirrorMargins(p, static_cast<std::size_t>(width_) + 2 * Radius, static_cast<unsigned>(width_), Radius);
        indices_[i] = index;
    }

    const AScanLines& source_;
    int width_;
    int height_;
    APlanarLoad load_;
    std::size_t stride_;
    _TK::AScratch scratch_; // the thread's, reused from band to band
    double* storage_;
    int slots_[kRows];
    int indices_[kRows];
    APlanarRow rows_[kRows];
};

// Runs body(rows, indices, out, width) for every row y of the source: rows[i] is the planar source row
// y - Radius + i as the frame mirrors it, indices[i] that row's index in the source, out row y of the
// destination, width the source's width. The destination takes the source's height, then its width.
// The rows are split into bands run at once (lib/Rowbands.h), each with its own ring and its own body,
// made by makeBody() and called for the band's rows top first. Running out of memory gives false.
template <int Radius, class MakeBody>
bool RunPlanarRows(PMemBitmap source, PMemBitmap destination, APlanarLoad load, MakeBody makeBody)
{
    try {
        const APassRows sourceAndDestination(source, destination);
        if (sourceAndDestination.Empty())
            return true;
        const int width = sourceAndDestination.width;
        return _TK::RunRowBands(sourceAndDestination.height, RowBandRows(width), [&](int y0, int y1) {
            try {
                TPlanarRing<Radius> ring(sourceAndDestination.source, width, load, y0);
                auto body = makeBody();
                for (int y = y0; y < y1; ++y) {
                    ring.Advance(y);
                    body(ring.Rows(), ring.Indices(), sourceAndDestination.destination[static_cast<std::size_t>(y)],
                         width);
                }
                return true;
            } catch (const std::bad_alloc&) {
                return false;
            }
        });
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// The planar frame's driver: Begin with the source's size (false: the destination is not touched), then
// the rows.
template <int Radius, class Op, class MakeBody>
bool ExecutePlanarRows(PMemBitmap source, PMemBitmap destination, Op& operation, APlanarLoad load, MakeBody makeBody)
{
    return BlockDetail::BeginThenRun(source, operation,
                                     [&] { return RunPlanarRows<Radius>(source, destination, load, makeBody); });
}

// The planar frame for a row function of lanes, row(rows, out, width, args...), which keeps no state.
template <int Radius, class Op, class Row, class... Args>
bool ExecuteLaneRows(PMemBitmap source, PMemBitmap destination, Op& operation, APlanarLoad load, Row row,
                     Args... args)
{
    return ExecutePlanarRows<Radius>(source, destination, operation, load, [&] {
        return [&](const APlanarRow* rows, const int*, ABaseColor* out, int width) { row(rows, out, width, args...); };
    });
}
