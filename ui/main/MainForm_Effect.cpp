#include "ui/main/MainForm.h"

#include "picture/Waitcursor.h"
#include "platform/win32/gui.h"
#include "ui/adjust/StrengthDialog.h"
#include "ui/main/ModeDialog.h"
#include "ui/main/ResizeDialog.h"
#include "ui/services/Messagetext.h"
#include "ui/services/PreferenceColor.h"

#include <optional>

namespace {

// Titles of the commands whose dialog shows the picture.

// The dialog of a front-picture command, given the window's label and the bitmap of its current picture
// for its preview: true with its value on OK.
using APreviewDialog = std::function<bool(const AMString& label, const PMemBitmap& picture)>;

// A front-picture command that asks its value first: the dialog on the front window's label and current
// picture, then on OK the command, confirmed by the beep when it succeeds; on Cancel only the focus back.
// Reading the picture may fail (its swap file, memory), and so may making the dialog: the failure is shown
// under the command's title as the command's own would be, and counts as a cancel, so nothing changes.
void AskThenRun(TFormQuorvane& form, int title, const APreviewDialog& dialog,
                const std::function<bool(TFormPainter*)>& command)
{
    TFormPainter* front = form.FrontPainter();
    bool accepted = false;
    front->RunCommand(
        title,
        [&] {
            const PMemBitmap picture = front->CurrentBitmap();
            accepted = dialog(MakePictureLabel(front), picture);
            return accepted;
        },
        {}, false);
    if (accepted)
        form.RunFrontCommand(command);
    else
        form.FocusFrontPainter();
}

} // namespace

void TFormQuorvane::RunFrontCommand(const std::function<bool(TFormPainter*)>& command)
{
    if (command(FrontPainter()))
        MessageBeep(MB_ICONASTERISK);
    FocusFrontPainter();
}

void TFormQuorvane::ActionTransformRotate090Execute(TAction*)
{
    RunFrontCommand([](TFormPainter* p) { return p->RotateReverse(1); });
}

void TFormQuorvane::ActionTransformRotate180Execute(TAction*)
{
    RunFrontCommand([](TFormPainter* p) { return p->RotateReverse(2); });
}

void TFormQuorvane::ActionTransformRotate270Execute(TAction*)
{
    RunFrontCommand([](TFormPainter* p) { return p->RotateReverse(3); });
}

void TFormQuorvane::ActionTransformReverseExecute(TAction*)
{
    RunFrontCommand([](TFormPainter* p) { return p->RotateReverse(4); });
}

void TFormQuorvane::ActionTransformResizeExecute(TAction*)
{
    std::int32_t width = FrontPainter()->Picture->width;
    std::int32_t height = FrontPainter()->Picture->height;
    AskThenRun(
        *this, miResizeTitle,
        [&](const AMString& label, const PMemBitmap& picture) {
            return TDialogResize::Execute(FrontPainter(), label, picture, &width, &height);
        },
        [&](TFormPainter* p) { return p->Resize(width, height); });
}

void TFormQuorvane::ActionTransformColorModeExecute(TAction*)
{
    TColorMode mode = 0;
    AskThenRun(
        *this, miColorModeTitle,
        [&](const AMString& label, const PMemBitmap& picture) {
            // Read after the picture: a state in a swap file renews its mode from the file.
            mode = FrontPainter()->Picture->colorMode;
            return TDialogMode::Execute(FrontPainter(), label, picture, mode);
        },
        [&](TFormPainter* p) { return p->ChangeColorMode(mode); });
}

// One mode for every picture, asked before the batch without a picture to show (no current mode).
void TFormQuorvane::ActionTransformColorModeAllExecute(TAction*)
{
    TColorMode mode = mdUnknown;
    if (!TDialogMode::Execute(this, AMString(), PMemBitmap(), mode)) {
        FocusFrontPainter();
        return;
    }
    RunBatch([](TFormPainter*) { return true; }, [mode](TFormPainter* p) { return p->ChangeColorMode(mode); },
             miColorModeTitle, true, true);
}

// The colour adjustments run their dialogs inside the picture window.
void TFormQuorvane::ActionEffectRGBExecute(TAction*)
{
    RunFrontCommand([](TFormPainter* p) { return p->EffectRGB(cmRGB); });
}

void TFormQuorvane::ActionEffectHLSExecute(TAction*)
{
    RunFrontCommand([](TFormPainter* p) { return p->EffectHLS(); });
}

void TFormQuorvane::ActionEffectYIQExecute(TAction*)
{
    RunFrontCommand([](TFormPainter* p) { return p->EffectYType(cmYIQ); });
}

void TFormQuorvane::ActionEffectCMYExecute(TAction*)
{
    RunFrontCommand([](TFormPainter* p) { return p->EffectRGB(cmCMY); });
}

void TFormQuorvane::ActionEffectYCrCbExecute(TAction*)
{
    RunFrontCommand([](TFormPainter* p) { return p->EffectYType(cmYCrCb); });
}

// Strengths in percent, the higher the weaker.
void TFormQuorvane::ActionEffectSharpWeakExecute(TAction*)
{
    RunFrontCommand([](TFormPainter* p) { return p->Sharp(95.0); });
}

void TFormQuorvane::ActionEffectSharpMediumExecute(TAction*)
{
    RunFrontCommand([](TFormPainter* p) { return p->Sharp(75.0); });
}

void TFormQuorvane::ActionEffectSharpCustomExecute(TAction*)
{
    double strength = 0;
    AskThenRun(
        *this, miSharpTitle,
        [&](const AMString& label, const PMemBitmap& picture) {
            return TDialogStrength::ExecuteSharpStrength(FrontPainter(), label, picture, &strength);
        },
        [&](TFormPainter* p) { return p->Sharp(strength); });
}

void TFormQuorvane::ActionEffectSharpEdgeExecute(TAction*)
{
    RunFrontCommand([](TFormPainter* p) { return p->SharpEdge(); });
}

void TFormQuorvane::ActionEffectSmoothWeakExecute(TAction*)
{
    RunFrontCommand([](TFormPainter* p) { return p->Smooth(95.0); });
}

void TFormQuorvane::ActionEffectSmoothMediumExecute(TAction*)
{
    RunFrontCommand([](TFormPainter* p) { return p->Smooth(60.0); });
}

void TFormQuorvane::ActionEffectSmoothCustomExecute(TAction*)
{
    double strength = 0;
    AskThenRun(
        *this, miSmoothTitle,
        [&](const AMString& label, const PMemBitmap& picture) {
            return TDialogStrength::ExecuteSoftStrength(FrontPainter(), label, picture, &strength);
        },
        [&](TFormPainter* p) { return p->Smooth(strength); });
}

void TFormQuorvane::ActionEffectSmoothEdgeExecute(TAction*)
{
    RunFrontCommand([](TFormPainter* p) { return p->SmoothEdge(); });
}

void TFormQuorvane::ActionEffectNoiseClear1Execute(TAction*)
{
    RunFrontCommand([](TFormPainter* p) { return p->NoiseClear1(); });
}

void TFormQuorvane::ActionEffectNoiseClear2Execute(TAction*)
{
    RunFrontCommand([](TFormPainter* p) { return p->NoiseClear2(); });
}

void TFormQuorvane::ActionEffectNegaPosiExecute(TAction*)
{
    RunFrontCommand([](TFormPainter* p) { return p->NegaPosi(); });
}

namespace {

bool FullColourOrGrey(const TFormPainter* p)
{
    return p->Picture && IsFullOrGrey(p->Picture->colorMode);
}

} // namespace

void TFormQuorvane::ActionEffectNoiseClear1AllExecute(TAction*)
{
    RunBatch(FullColourOrGrey, [](TFormPainter* p) { return p->NoiseClear1(); }, miNoiseClear1Title, true,
             true);
}

void TFormQuorvane::ActionEffectNoiseClear2AllExecute(TAction*)
{
    RunBatch(FullColourOrGrey, [](TFormPainter* p) { return p->NoiseClear2(); }, miNoiseClear2Title, true,
             true);
}

void TFormQuorvane::RunBatch(const std::function<bool(TFormPainter*)>& test,
                             const std::function<bool(TFormPainter*)>& command, int title, bool waitCursor,
                             bool beep)
{
    RunBatch(TargetsOf(Painters), test, command, title, waitCursor, beep);
}

void TFormQuorvane::RunBatch(const APainterTargets& targets, const std::function<bool(TFormPainter*)>& test,
                             const std::function<bool(TFormPainter*)>& command, int title, bool waitCursor,
                             bool beep)
{
    std::optional<TWaitCursor> wait;
    if (waitCursor)
        wait.emplace();
    RunPictureBatch(
        Handle(), targets, title, [&](TFormPainter& painter) { return command(&painter); },
        [&](TFormPainter& painter) { return test(&painter); });
    if (beep)
        MessageBeep(MB_ICONASTERISK);
    FocusFrontPainter();
}
