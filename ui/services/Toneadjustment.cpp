/*
 * FromPositions turns percent slider positions into per-channel gamma, scale and shift values. It
 * combines them with the master in full colour; otherwise it uses the master alone. Apply hands
 * these values to the CMY conversion as they are. For RGB it first reverses them into blue, green,
 * red order.
 */
#include "ui/services/Toneadjustment.h"

#include "picture/Rgbcolor.h"

AToneAdjustment AToneAdjustment::FromPositions(TColorModel model, const std::int32_t gamma[4],
                                               const std::int32_t scale[4], const std::int32_t shift[4],
                                               bool fullColor)
{
    AToneAdjustment a;
    a.model = model;
    for (int k = 0; k < 3; ++k) {
        if (fullColor) {
            // For example, a channel gamma of 120 with a master of 50 gives 0.6. The shifts are
            // added in 64 bits, so even unclamped stored values cannot overflow.
            a.gamma[k] = ChannelTimesMaster(gamma[k + 1], gamma[0]);
            a.scale[k] = ChannelTimesMaster(scale[k + 1], scale[0]);
            a.shift[k] = static_cast<double>(std::int64_t(shift[k + 1]) + std::int64_t(shift[0]));
        } else {
            // Without full colour the channel entries 1 to 3 are ignored.
            a.gamma[k] = Percent(gamma[0]);
            a.scale[k] = Percent(scale[0]);
            a.shift[k] = shift[0];
        }
    }
    return a;
}

namespace {

// The RGB conversion takes its arrays in the order of a pixel's bytes: blue, green, red.
struct ABgr {
    double gamma[3], scale[3], shift[3];
    explicit ABgr(const AToneAdjustment& a)
        : gamma{a.gamma[2], a.gamma[1], a.gamma[0]}, scale{a.scale[2], a.scale[1], a.scale[0]},
          shift{a.shift[2], a.shift[1], a.shift[0]}
    {
    }
};

} // namespace

void AToneAdjustment::Apply(PMemBitmap source, PMemBitmap destination) const
{
    // The CMY conversion takes the arrays in the struct's own order, so only RGB goes through
    // ABgr.
    if (model == cmCMY) {
        ConvertCMY(source, destination, gamma, scale, shift);
        return;
    }
    const ABgr bgr(*this);
    ConvertRGB(source, destination, bgr.gamma, bgr.scale, bgr.shift);
}

void AToneAdjustment::Apply(PMemBitmap source, PMemBitmap destination, AHistogram histograms[4]) const
{
    if (model == cmCMY) {
        // The histograms are passed in the order of the array: the mean first, then the three
        // channels.
        ConvertCMYEx(source, destination, gamma, scale, shift, histograms[0], histograms[1], histograms[2],
                     histograms[3]);
        return;
    }
    const ABgr bgr(*this);
    ConvertRGBEx(source, destination, bgr.gamma, bgr.scale, bgr.shift, histograms[0], histograms[1], histograms[2],
                 histograms[3]);
}
