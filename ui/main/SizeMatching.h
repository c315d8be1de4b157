// Size matching: the six rules that fit a picture to a reference size, and the batch that resizes the
// picked pictures by one of them.
#pragma once

#include "ui/main/PictureBatch.h"

#include <cstdint>

// The fitting rule, the index of the method list of both size-matching forms:
// 0 width matched, aspect kept; 1 the same, or the height where the height would grow past the reference;
// 2 height matched, aspect kept; 3 the same, or the width where the width would grow past the reference;
// 4 area matched, aspect kept; 5 width and height matched.
using TSizeMatchMethod = std::int32_t;
constexpr TSizeMatchMethod SizeMatchMethodCount = 6;

// The size (newWidth, newHeight) that a picture of width x height takes when fitted to the reference
// (refWidth, refHeight) by the method; false, with nothing written, for a method outside 0 to 5. The
// quotients and products run in extended precision and are cut toward zero, so a side that is whole in
// exact arithmetic can come out a pixel smaller. All sizes must be positive. A side that falls outside
// 1 to 2^31 - 1 comes out as 0, a size the resize refuses.
bool MatchedSize(TSizeMatchMethod method, std::int32_t refWidth, std::int32_t refHeight, std::int32_t width,
                 std::int32_t height, std::int32_t& newWidth, std::int32_t& newHeight);

// The reference size of one step, read when the step starts; false when there is none any more (the
// standard picture has closed), which passes the target over.
using AReferenceSize = std::function<bool(std::int32_t& width, std::int32_t& height)>;
// The resize of one picture window, true on success.
using AResizeCommand = std::function<bool(TFormPainter& painter, std::int32_t width, std::int32_t height)>;

// Resizes every target to its fitted size, as a batch titled "<サイズ変更>"; a method outside 0 to 5
// changes nothing.
void MatchSizes(HWND owner, const APainterTargets& targets, TSizeMatchMethod method,
                const AReferenceSize& reference, const AResizeCommand& resize);
