// The picture window's colour commands: RGB, CMY, HLS, YIQ and YCrCb adjustments of the whole picture,
// set in their dialogs or taken from a stored preset, each one undoable step.
#include "ui/picture/PainterForm.h"

#include "picture/Hlscolor.h"
#include "picture/Rgbcolor.h"
#include "picture/Ycrcbcolor.h"
#include "picture/Yiqcolor.h"
#include "ui/adjust/HLSDialog.h"
#include "ui/adjust/RGBDialog.h"
#include "ui/adjust/YTypeDialog.h"

#include <utility>

namespace {

// MessageText index of the colour change, the title of every message of these commands.
constexpr int kColorTitle = 17;

// RGB and CMY as the dialog's preview converts: the RGB operation takes its arrays in the order of a
// pixel's bytes (blue, green, red), the reverse of the dialog's channel order; CMY takes them as they are.
void ConvertTone(TColorModel model, PMemBitmap source, PMemBitmap destination, const double gamma[3],
                 const double scale[3], const double shift[3])
{
    if (model == cmCMY) {
        ConvertCMY(source, destination, gamma, scale, shift);
        return;
    }
    const double gammaBGR[3] = {gamma[2], gamma[1], gamma[0]};
    const double scaleBGR[3] = {scale[2], scale[1], scale[0]};
    const double shiftBGR[3] = {shift[2], shift[1], shift[0]};
    ConvertRGB(source, destination, gammaBGR, scaleBGR, shiftBGR);
}

// YIQ and YCrCb: index 0 the luminance, 1 and 2 the chroma components; one gamma for the luminance.
void ConvertYType(TColorModel model, PMemBitmap source, PMemBitmap destination, double gamma, const double scale[3],
                  const double shift[3])
{
    if (model == cmYIQ)
        ConvertYIQ(source, destination, gamma, AColorYIQ(scale[0], scale[1], scale[2]),
                   AColorYIQ(shift[0], shift[1], shift[2]));
    else
        ConvertYCrCb(source, destination, gamma, AColorYCrCb(scale[0], scale[1], scale[2]),
                     AColorYCrCb(shift[0], shift[1], shift[2]));
}

} // namespace

bool TFormPainter::EffectRGB(TColorModel model)
{
    if (!Picture || (model != cmRGB && model != cmCMY) || !IsColorMethodTarget(model, Picture->colorMode))
        return false;
    return RunCommand(kColorTitle, [&] {
        const std::uint8_t mode = Picture->colorMode;
        PMemBitmap source = CurrentBitmap();
        double gamma[3], scale[3], shift[3];
        if (!TDialogRGB::Execute(this, model, mode == 1, source, gamma, scale, shift))
            return false;
        return ApplyOperation(
            std::move(source),
            [&](PMemBitmap from, PMemBitmap to) { ConvertTone(model, from, to, gamma, scale, shift); }, mode, true);
    });
}

bool TFormPainter::EffectHLS()
{
    if (!Picture || !IsColorMethodTarget(cmHLS, Picture->colorMode))
        return false;
    return RunCommand(kColorTitle, [&] {
        PMemBitmap source = CurrentBitmap();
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
    return RunCommand(kColorTitle, [&] {
        PMemBitmap source = CurrentBitmap();
        double shift[3], scale[3], gamma;
        if (!TDialogColorYType::Execute(this, model, source, shift, scale, gamma))
            return false;
        return ApplyOperation(
            std::move(source),
            [&](PMemBitmap from, PMemBitmap to) { ConvertYType(model, from, to, gamma, scale, shift); },
            Picture->colorMode, true);
    });
}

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
            APreferenceRGB().GetParameters(index, gamma, scale, shift, mode == 1);
            ConvertTone(model, source, destination, gamma, scale, shift);
            break;
        case cmCMY:
            APreferenceCMY().GetParameters(index, gamma, scale, shift, mode == 1);
            ConvertTone(model, source, destination, gamma, scale, shift);
            break;
        case cmYIQ:
            APreferenceYIQ().GetParameters(index, gamma, scale, shift);
            ConvertYType(model, source, destination, gamma[0], scale, shift);
            break;
        default:
            APreferenceYCrCb().GetParameters(index, gamma, scale, shift);
            ConvertYType(model, source, destination, gamma[0], scale, shift);
            break;
        }
    };
    return RunPictureCommand(kColorTitle, true, convert);
}
