/*
 * Fills the static chroma ranges of the YIQ and YCrCb classes by converting fixed corners of the
 * RGB cube, and sets each centre to the midpoint of its range. The statics start at 0 and are
 * filled while this file's statics are initialised, through kRangesReady.
 */
#include "picture/Acolor.h"

double AColorYIQ::IMax = 0;
double AColorYIQ::IMin = 0;
double AColorYIQ::ICenter = 0;
double AColorYIQ::QMax = 0;
double AColorYIQ::QMin = 0;
double AColorYIQ::QCenter = 0;
double AColorYCrCb::CrMax = 0;
double AColorYCrCb::CrMin = 0;
double AColorYCrCb::CrCenter = 0;
double AColorYCrCb::CbMax = 0;
double AColorYCrCb::CbMin = 0;
double AColorYCrCb::CbCenter = 0;

namespace {

// Corners of the RGB cube as (red, green, blue): the colours at the ends of the chroma ranges.
const ABaseColor kCorners[8] = {
    ABaseColor(255, 0, 0), ABaseColor(0, 255, 255), ABaseColor(255, 0, 255), ABaseColor(0, 255, 0),
    ABaseColor(255, 0, 0), ABaseColor(0, 255, 255), ABaseColor(0, 0, 255), ABaseColor(255, 255, 0),
};

// The comma expression makes InitColorRanges run during this file's static initialisation; the
// bool itself is never read.
[[maybe_unused]] const bool kRangesReady = (InitColorRanges(), true);

} // namespace

void InitColorRanges()
{
    // Each end of a range comes from one corner. Pure red gives I = 0.596 * 255 = 151.98 and cyan
    // gives -151.98, so ICenter is 0.
    AColorYIQ::IMax = AColorYIQ(kCorners[0]).i;
    AColorYIQ::IMin = AColorYIQ(kCorners[1]).i;
    AColorYIQ::ICenter = (AColorYIQ::IMax + AColorYIQ::IMin) * 0.5;
    AColorYIQ::QMax = AColorYIQ(kCorners[2]).q;
    AColorYIQ::QMin = AColorYIQ(kCorners[3]).q;
    AColorYIQ::QCenter = (AColorYIQ::QMax + AColorYIQ::QMin) * 0.5;
    AColorYCrCb::CrMax = AColorYCrCb(kCorners[4]).cr;
    AColorYCrCb::CrMin = AColorYCrCb(kCorners[5]).cr;
    AColorYCrCb::CrCenter = (AColorYCrCb::CrMax + AColorYCrCb::CrMin) * 0.5;
    AColorYCrCb::CbMax = AColorYCrCb(kCorners[6]).cb;
    AColorYCrCb::CbMin = AColorYCrCb(kCorners[7]).cb;
    AColorYCrCb::CbCenter = (AColorYCrCb::CbMax + AColorYCrCb::CbMin) * 0.5;
}
