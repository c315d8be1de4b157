// The per-pixel operation framework: operation class templates and the drivers that walk a whole picture,
// feed the operation and store its answers in a destination bitmap.
//
// The drivers are templates over the concrete operation class and call its operations by qualified name,
// so no per-pixel call goes through the virtual table: pass the object as the class that was built (the
// entry functions build it on their own stack).
//
// Failures: a driver (and its row body) catches std::bad_alloc raised inside the run and returns false;
// every other exception passes to the caller. A false result never counts as success: the entry functions
// raise std::bad_alloc for it (RaiseIfStopped). A three-row run on a picture of one row or one column
// limits its mirrored rows and margins to the picture.
#pragma once

#include "picture/Rowwindow.h"
#include "lib/Containers.h"
#include "platform/win32/exceptions.h"
#include "picture/Acolor.h"
#include "picture/Adib.h"

#include <memory>
#include <mutex>
#include <new>
#include <type_traits>
#include <vector>

// ---------------------------------------------------------------------------------------------------------
// Operation templates

// The result pixel depends on the source pixel alone.
template <class T>
class TBlockOperation1 {
public:
    virtual bool Begin(int /*width*/, int /*height*/) { return true; }
    virtual ABaseColor Convert(const T& value) = 0;

protected:
    ~TBlockOperation1() = default;
};

// The result pixel depends on the pixel and its eight neighbours, given at the same column of the row
// above, the row and the row below; elements one before and one after are the left and right neighbours.
// The operation may write through current and next.
template <class T>
class TBlockOperation3 {
public:
    virtual bool Begin(int /*width*/, int /*height*/) { return true; }
    virtual ABaseColor operator()(const T* previous, T* current, T* next) = 0;

protected:
    ~TBlockOperation3() = default;
};

// A read-only visit of every pixel that may stop early.
template <class T>
class TSearchOperation1;

template <>
class TSearchOperation1<ABaseColor> {
public:
    virtual bool Begin(int /*width*/, int /*height*/) { return true; }
    virtual bool Visit(const ABaseColor& pixel) = 0;

protected:
    ~TSearchOperation1() = default;
};

// Empty values that select the row body for an operation's template and element type.
template <class T>
struct TBlockOperation1Tag {};
template <class T>
struct TBlockOperation3Tag {};
struct TSearchOperation1Tag {};

template <class T>
TBlockOperation1Tag<T> BlockOperation1Tag(const TBlockOperation1<T>&)
{
    return {};
}
template <class T>
TBlockOperation3Tag<T> BlockOperation3Tag(const TBlockOperation3<T>&)
{
    return {};
}
inline TSearchOperation1Tag SearchOperation1Tag(const TSearchOperation1<ABaseColor>&)
{
    return {};
}

// A run that stopped (the driver answered false) is reported as running out of memory.
inline void RaiseIfStopped(bool done)
{
    if (!done)
        throw std::bad_alloc();
}

// An operation of one pixel may also convert a whole row at once (in SIMD lanes, Lanes.h); the row body
// then calls that. It must give exactly the pixels that Convert gives one by one, in any order of work.
template <class Op>
concept TRowConverter = requires(Op& op, const ABaseColor* in, ABaseColor* out, int width) {
    op.Op::ConvertRow(in, out, width);
};

// How the drivers may split an operation's pass into bands of rows run at once (lib/Rowbands.h); the
// result is the same pixel for pixel either way. An operation says so with a static member kBandUse;
// one without it runs in one pass, top row first (as an operation that carries state from pixel to
// pixel must).
enum class ABandUse {
    None,   // one pass
    Shared, // the conversion keeps no state: every band calls the one object
    Copied, // each band works with a copy of the object (a cache of its own); only one-pixel operations
};

template <class Op>
constexpr ABandUse BandUseOf()
{
    if constexpr (requires { Op::kBandUse; })
        return Op::kBandUse;
    else
        return ABandUse::None;
}

namespace BlockDetail {

// The copies of an operation that bands work with (ABandUse::Copied): a band takes a free one, or makes
// one when none is free, and gives it back for a later band; so there are never more copies than bands
// running at once.
template <class Op>
class TBandCopies {
public:
    // A copy in a final box, so that it is deleted as the very class that was built (Op itself may be
    // a base with virtual functions and no virtual destructor).
    struct ACopy final {
        Op operation;
    };

    std::unique_ptr<ACopy> Take(const Op& operation)
    {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            if (!free_.empty()) {
                std::unique_ptr<ACopy> copy = std::move(free_.back());
                free_.pop_back();
                return copy;
            }
        }
        return std::unique_ptr<ACopy>(new ACopy{operation});
    }
    void Give(std::unique_ptr<ACopy> copy)
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        free_.push_back(std::move(copy));
    }

private:
    std::mutex mutex_;
    std::vector<std::unique_ptr<ACopy>> free_;
};

} // namespace BlockDetail

// ---------------------------------------------------------------------------------------------------------
// Row bodies

// Rows y0 .. y1 - 1 of a pass of a one-pixel operation.
template <class Op, class T>
void ConvertBlockRows(Op& operation, const APassRows& rows, int y0, int y1)
{
    const int width = rows.width;
    for (int y = y0; y < y1; ++y) {
        const ABaseColor* in = rows.source[static_cast<std::size_t>(y)];
        ABaseColor* out = rows.destination[static_cast<std::size_t>(y)];
        if constexpr (TRowConverter<Op>) {
            operation.Op::ConvertRow(in, out, width);
        } else {
            for (int x = 0; x < width; ++x) {
                if constexpr (std::is_same_v<T, ABaseColor>)
                    out[x] = operation.Op::Convert(in[x]);
                else
                    out[x] = operation.Op::Convert(T(in[x]));
            }
        }
    }
}

template <class Op, class T>
bool RunBlockOperation1(PMemBitmap source, PMemBitmap destination, Op& operation, TBlockOperation1Tag<T>)
{
    try {
        const APassRows rows(source, destination);
        constexpr ABandUse use = BandUseOf<Op>();
        BlockDetail::TBandCopies<Op> copies;
        if constexpr (use == ABandUse::None) {
            ConvertBlockRows<Op, T>(operation, rows, 0, rows.height);
            return true;
        } else {
            return _TK::RunRowBands(rows.height, RowBandRows(rows.width), [&](int y0, int y1) {
                try {
                    if constexpr (use == ABandUse::Shared) {
                        ConvertBlockRows<Op, T>(operation, rows, y0, y1);
                    } else {
                        auto copy = copies.Take(operation);
                        ConvertBlockRows<Op, T>(copy->operation, rows, y0, y1);
                        copies.Give(std::move(copy));
                    }
                    return true;
                } catch (const std::bad_alloc&) {
                    return false;
                }
            });
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
}

template <class Op, class T>
bool RunBlockOperation3(PMemBitmap source, PMemBitmap destination, Op& operation, TBlockOperation3Tag<T>)
{
    return RunRingRows<T, 1>(source, destination, [&](TRowRing<T, 1>& ring, ABaseColor* out, int width) {
        const T* previous = ring.Row(0);
        T* current = ring.Row(1);
        T* next = ring.Row(2);
        for (int x = 0; x < width; ++x)
            out[x] = operation.Op::operator()(previous + x, current + x, next + x);
    }, BandUseOf<Op>() == ABandUse::Shared);
}

template <class Op>
bool RunSearchOperation1(PMemBitmap source, Op& operation, TSearchOperation1Tag)
{
    try {
        AScanLines rows;
        GetScanLines(source, rows);
        const int height = source->Height();
        const int width = source->Width();
        for (int y = 0; y < height; ++y) {
            const ABaseColor* in = rows[static_cast<std::size_t>(y)];
            for (int x = 0; x < width; ++x)
                if (!operation.Op::Visit(in[x]))
                    return false;
        }
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// ---------------------------------------------------------------------------------------------------------
// Drivers: Begin with the source's size (false: the destination is not touched), then the row body.

namespace BlockDetail {

// Begin with the source's size, then the body; running out of memory anywhere gives false.
template <class Op, class Body>
bool BeginThenRun(const PMemBitmap& source, Op& operation, Body body)
{
    try {
        if (!operation.Op::Begin(source->Width(), source->Height()))
            return false;
        return body();
    } catch (const std::bad_alloc&) {
        return false;
    }
}

} // namespace BlockDetail

template <class Op>
bool ExecuteBlockOperation1(PMemBitmap source, PMemBitmap destination, Op& operation)
{
    return BlockDetail::BeginThenRun(source, operation, [&] {
        return RunBlockOperation1(source, destination, operation, BlockOperation1Tag(operation));
    });
}

template <class Op>
bool ExecuteBlockOperation3(PMemBitmap source, PMemBitmap destination, Op& operation)
{
    return BlockDetail::BeginThenRun(source, operation, [&] {
        return RunBlockOperation3(source, destination, operation, BlockOperation3Tag(operation));
    });
}

template <class Op>
bool SearchOperation1Driver(PMemBitmap source, Op& operation)
{
    return BlockDetail::BeginThenRun(
        source, operation, [&] { return RunSearchOperation1(source, operation, SearchOperation1Tag(operation)); });
}
