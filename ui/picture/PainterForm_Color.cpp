// The picture window's colour commands: RGB, CMY, HLS, YIQ and YCrCb adjustments of the whole picture,
// set in their dialogs or taken from a stored preset, each one undoable step.
#include "ui/picture/PainterForm.h"

#include "picture/Hlscolor.h"
#include "picture/Ycrcbcolor.h"
#include "picture/Yiqcolor.h"
#include "ui/adjust/HLSDialog.h"
#include "ui/adjust/RGBDialog.h"
#include "ui/adjust/YTypeDialog.h"
#include "ui/services/Messagetext.h"

#include <utility>

namespace {

// YIQ and YCrCb: index 0 the luminance, 1 and 2 the chroma components; one gamma for the luminance.
void ConvertYType(TColorModel model, PMemBitmap source, PMemBitmap destination, double gamma, const double scale[3],
                  const double shift[3])
{
    // Any model other than cmYIQ is converted as YCrCb, so callers must choose between these two
    // themselves.
    if (model == cmYIQ)
        ConvertYIQ(source, destination, gamma, AColorYIQ(scale[0], scale[1], scale[2]),
                   AColorYIQ(shift[0], shift[1], shift[2]));
    else
        ConvertYCrCb(source, destination, gamma, AColorYCrCb(scale[0], scale[1], scale[2]),
                     AColorYCrCb(shift[0], shift[1], shift[2]));
}

} // namespace

// Only RGB and CMY are accepted, and only in a mode that IsColorMethodTarget allows. Otherwise
// false comes back before any dialog or failure box. The mode read inside the command tells the
// dialog whether the picture is full colour and also becomes the new state's mode.
bool TFormPainter::EffectRGB(TColorModel model)
{
    if (!Picture || (model != cmRGB && model != cmCMY) || !IsColorMethodTarget(model, Picture->colorMode))
        return false;
    return RunCommand(miColorTitle, [&] {
        const std::uint8_t mode = Picture->colorMode;
        PMemBitmap source = CurrentBitmap();
        AToneAdjustment adjustment;
        // Cancelling the dialog returns false and leaves the picture and its history untouched.
        if (!TDialogRGB::Execute(this, model, mode == mdFullColor, source, adjustment))
            return false;
        // The bitmap the dialog worked from is moved into the operation, so the picture is not
        // fetched a second time. Keeping the layout preserves zoom and scroll position.
        return ApplyOperation(
            std::move(source), [&](PMemBitmap from, PMemBitmap to) { adjustment.Apply(from, to); }, mode, true);
    });
}

bool TFormPainter::EffectHLS()
{
    if (!Picture || !IsColorMethodTarget(cmHLS, Picture->colorMode))
        return false;
    return RunCommand(miColorTitle, [&] {
        PMemBitmap source = CurrentBitmap();
        // These five values are set only by a confirmed dialog, and the operation captures them by
        // reference.
        double shiftL, scaleL, gammaL, scaleS, rotateH;
        if (!TDialogHLS::Execute(this, source, shiftL, scaleL, gammaL, scaleS, rotateH))
            return false;
        return ApplyOperation(
            std::move(source),
            [&](PMemBitmap from, PMemBitmap to) { ConvertHLS(from, to, shiftL, scaleL, gammaL, scaleS, rotateH); },
            Picture->colorMode, true);
    });
}

bool TFormPainter::EffectYType(TColorModel model)
{
    if (!Picture || (model != cmYIQ && model != cmYCrCb) || !IsColorMethodTarget(model, Picture->colorMode))
        return false;
    return RunCommand(miColorTitle, [&] {
        PMemBitmap source = CurrentBitmap();
        // Only one gamma is kept, the luminance one that ConvertYType expects.
        double shift[3], scale[3], gamma;
        if (!TDialogColorYType::Execute(this, model, source, shift, scale, gamma))
            return false;
        return ApplyOperation(
            std::move(source),
            [&](PMemBitmap from, PMemBitmap to) { ConvertYType(model, from, to, gamma, scale, shift); },
            Picture->colorMode, true);
    });
}

// Applies a stored preset of the given index without a dialog, as one undoable step through
// RunPictureCommand, keeping the picture's mode and layout. Any model that is not one of the
// listed cases falls to the default branch and uses the YCrCb preset.
bool TFormPainter::ApplyColorMethod(TColorModel model, std::int32_t index)
{
    if (!Picture || !IsColorMethodTarget(model, Picture->colorMode))
        return false;
    const std::uint8_t mode = Picture->colorMode;
    const auto convert = [&](PMemBitmap source, PMemBitmap destination) {
        double gamma[3], scale[3], shift[3];
        switch (model) {
        case cmHLS: {
            double shiftL, scaleL, gammaL, scaleS, rotateH;
            APreferenceHLS().GetParameters(index, shiftL, scaleL, gammaL, scaleS, rotateH);
            ConvertHLS(source, destination, shiftL, scaleL, gammaL, scaleS, rotateH);
            break;
        }
        case cmRGB:
        case cmCMY: {
            AToneAdjustment adjustment;
            if (model == cmRGB)
                APreferenceRGB().GetParameters(index, adjustment, mode == mdFullColor);
            else
                APreferenceCMY().GetParameters(index, adjustment, mode == mdFullColor);
            adjustment.Apply(source, destination);
            break;
        }
        case cmYIQ:
            // A preset holds three gammas, but only the first, the luminance gamma, is passed on.
            APreferenceYIQ().GetParameters(index, gamma, scale, shift);
            ConvertYType(model, source, destination, gamma[0], scale, shift);
            break;
        default:
            APreferenceYCrCb().GetParameters(index, gamma, scale, shift);
            ConvertYType(model, source, destination, gamma[0], scale, shift);
            break;
        }
    };
    return RunPictureCommand(miColorTitle, true, convert);
}
