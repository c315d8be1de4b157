// One RGB or CMY tone adjustment as it leaves the adjustment dialog or a stored preset and reaches the
// picture: gamma, scale and shift of each channel in the order the dialog and the presets name them
// (red, green, blue or cyan, magenta, yellow). Only Apply knows the order the conversions take.
#pragma once

#include "picture/Histogram.h"
#include "picture/Adib.h"
#include "ui/services/PreferenceColor.h"

#include <cstdint>

struct AToneAdjustment {
    TColorModel model = cmRGB;
    double gamma[3] = {1, 1, 1};
    double scale[3] = {1, 1, 1};
    double shift[3] = {0, 0, 0};

    // The values of slider positions: entry 0 the master, 1 to 3 the channels, each channel combined with
    // the master; without full colour the master alone acts on every channel, so a grey picture stays grey.
    static AToneAdjustment FromPositions(TColorModel model, const std::int32_t gamma[4], const std::int32_t scale[4],
                                         const std::int32_t shift[4], bool fullColor);

    // The adjusted picture into destination.
    void Apply(PMemBitmap source, PMemBitmap destination) const;
    // The same, counting the result: histograms[0] the mean, 1 to 3 the channels in the order above.
    void Apply(PMemBitmap source, PMemBitmap destination, AHistogram histograms[4]) const;
};
