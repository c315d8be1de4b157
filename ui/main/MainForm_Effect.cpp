#include "ui/main/MainForm.h"

#include "lib/Messagebox.h"
#include "picture/Waitcursor.h"
#include "ui/main/services/PreferenceColor.h"
#include "platform/win32/gui.h"
#include "ui/main/services/Messagetext.h"

#include <QPointer>

#include <optional>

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
    return p->Picture && (p->Picture->colorMode == 1 || p->Picture->colorMode == 3);
}

} // namespace

void TFormQuorvane::ActionEffectNoiseClear1AllExecute(TAction*)
{
    RunBatch(FullColourOrGrey, [](TFormPainter* p) { return p->NoiseClear1(); }, 22, true, true);
}

void TFormQuorvane::ActionEffectNoiseClear2AllExecute(TAction*)
{
    RunBatch(FullColourOrGrey, [](TFormPainter* p) { return p->NoiseClear2(); }, 23, true, true);
}

void TFormQuorvane::RunBatch(const std::function<bool(TFormPainter*)>& test,
                             const std::function<bool(TFormPainter*)>& command, int title, bool waitCursor,
                             bool beep)
{
    std::optional<TWaitCursor> wait;
    if (waitCursor)
        wait.emplace();
    for (size_t i = 0; i < Painters.size(); ++i) {
        // The list is read afresh at every step: a window that closed meanwhile has left it.
        QPointer<TFormPainter> p = Painters[i];
        if (!test(p))
            continue;
        const bool done = command(p);
        if (!done && i + 1 < Painters.size() &&
            ShowMessageBox(Handle(), MessageText(title) + "\n" + MessageText(63), 1) == IDYES)
            break;
        if (p)
            p->repaint();
    }
    if (beep)
        MessageBeep(MB_ICONASTERISK);
    FocusFrontPainter();
}
