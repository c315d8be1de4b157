/*
 * Fits a picture's size to a reference size by one of six methods, and resizes a batch of pictures
 * that way. MatchSizes checks the method once. For each target it then reads the reference size
 * again, asks MatchedSize for the new sides and hands them to the resize callback. MatchedSize
 * works in long double and cuts each side toward zero, and Side maps anything outside 1 to 2^31 -
 * 1 to 0.
 */
#include "ui/main/SizeMatching.h"

#include "ui/services/Messagetext.h"

#include <cmath>
#include <limits>

namespace {

// A side as a pixel count: cut toward zero; outside the range of a side, 0.
std::int32_t Side(long double value)
{
    const long double side = std::trunc(value);
    // The negated test also sends NaN to 0; a side of 0.7, for example, cuts to 0 and gives 0.
    if (!(side >= 1 && side <= std::numeric_limits<std::int32_t>::max()))
        return 0;
    return static_cast<std::int32_t>(side);
}

} // namespace

bool MatchedSize(TSizeMatchMethod method, std::int32_t refWidth, std::int32_t refHeight, std::int32_t width,
                 std::int32_t height, std::int32_t& newWidth, std::int32_t& newHeight)
{
    const long double W = refWidth, H = refHeight, w = width, h = height;
    // The target's quotient first, then times the reference side, with no rounding to double between.
    const auto heightForWidth = [&] { return std::trunc(h / w * W); };
    const auto widthForHeight = [&] { return std::trunc(w / h * H); };
    long double x, y;
    switch (method) {
    case 0:
        x = W;
        y = heightForWidth();
        break;
    case 1:
        x = W;
        y = heightForWidth();
        // Picture 300 x 400 to reference 800 x 600: the height would be trunc(400 / 300 * 800) =
        // 1066 > 600, so the size becomes trunc(300 / 400 * 600) = 450 x 600.
        if (y > H) {
            x = widthForHeight();
            y = H;
        }
        break;
    case 2:
        x = widthForHeight();
        y = H;
        break;
    case 3:
        x = widthForHeight();
        y = H;
        if (x > W) {
            x = W;
            y = heightForWidth();
        }
        break;
    case 4: {
        // Both areas exactly, stored as doubles; their quotient and its root rounded to double.
        const double referenceArea = static_cast<double>(static_cast<std::int64_t>(refWidth) * refHeight);
        const double area = static_cast<double>(static_cast<std::int64_t>(width) * height);
        // Reference 800 x 600 (480000) and picture 400 x 300 (120000) give a quotient of 4 and s =
        // 2, so 800 x 600; x and y are cut only by Side.
        const double quotient = referenceArea / area;
        const double s = std::sqrt(quotient);
        x = w * s;
        y = h * s;
        break;
    }
    case 5:
        x = W;
        y = H;
        break;
    default:
        return false;
    }
    newWidth = Side(x);
    newHeight = Side(y);
    return true;
}

void MatchSizes(HWND owner, const APainterTargets& targets, TSizeMatchMethod method,
                const AReferenceSize& reference, const AResizeCommand& resize)
{
    // Checked here, so the MatchedSize call below always writes both sides and its result needs no
    // test.
    if (method < 0 || method >= SizeMatchMethodCount)
        return;
    RunPictureBatch(owner, targets, miResizeTitle, [&](TFormPainter& painter) {
        std::int32_t refWidth, refHeight;
        // A painter without a picture, or a reference that is gone, is passed over without a
        // resize.
        if (!painter.Picture || !reference(refWidth, refHeight))
            return true;
        std::int32_t width, height;
        MatchedSize(method, refWidth, refHeight, painter.Picture->width, painter.Picture->height, width, height);
        return resize(painter, width, height);
    });
}
