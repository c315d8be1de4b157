// The colour-matching commands: the picked pictures matched to a standard picture's colour statistics,
// and one stored colour preset applied to the picked pictures.
#include "ui/main/MainForm.h"

#include "picture/Colorstatistics.h"
#include "picture/Waitcursor.h"
#include "platform/win32/gui.h"
#include "ui/main/ColorMatchingForm.h"
#include "ui/main/ColorModifyAllForm.h"
#include "ui/services/Messagetext.h"

namespace {

// The picture windows whose current picture has one of the colour modes, in list order.
AForms PicturesOfModes(const AForms& painters, std::initializer_list<std::uint8_t> modes)
{
    AForms found;
    for (TFormPainter* painter : painters)
        if (painter->Picture)
            for (std::uint8_t mode : modes)
                if (painter->Picture->colorMode == mode)
                    found.push_back(painter);
    return found;
}

// Colour matching of type 1 or 2 on the main window's full-colour pictures.
void MatchColors(TFormQuorvane& main, bool byAxes)
{
    const int title = byAxes ? miColorMatch2Title : miColorMatch1Title;
    _TK::ASharedPtr<TFormColorMatch> form(new TFormColorMatch(&main));
    form->PreviewTitle = title;
    form->SetPictures(PicturesOfModes(main.Painters, {mdFullColor}));
    if (form->ShowModal() == Vcl::mrCancel) {
        main.FocusFrontPainter();
        return;
    }
    TWaitCursor wait;
    // The standard's statistics are taken once; every target is matched to them.
    ColorStatistics statistics;
    TFormPainter* standard = form->GetStandardPicture();
    if (!standard || !standard->GetColorStatistics(statistics)) {
        main.FocusFrontPainter();
        return;
    }
    AForms targets;
    form->GetPicturesToChange(targets);
    standard->repaint();
    RunPictureBatch(main.Handle(), TargetsOf(targets), title, [&](TFormPainter& painter) {
        return byAxes ? painter.MatchColorType2(statistics) : painter.MatchColorType1(statistics);
    });
    MessageBeep(MB_ICONASTERISK);
    main.FocusFrontPainter();
}

} // namespace

void TFormQuorvane::ActionMatchColorType1Execute(TAction*)
{
    MatchColors(*this, false);
}

void TFormQuorvane::ActionMatchColorType2Execute(TAction*)
{
    MatchColors(*this, true);
}

void TFormQuorvane::ActionMatchColorMethodExecute(TAction*)
{
    _TK::ASharedPtr<TFormColorModifyAll> form(new TFormColorModifyAll(this));
    form->SetPictures(PicturesOfModes(Painters, {mdFullColor, md256Greys}));
    if (form->ShowModal() == Vcl::mrCancel) {
        FocusFrontPainter();
        return;
    }
    TWaitCursor wait;
    AForms targets;
    // Without a chosen preset the form hands back nothing: no preset, no target.
    TColorModel model = cmRGB;
    std::int32_t index = -1;
    form->GetResult(targets, model, index);
    if (index >= 0) {
        // A picture whose colour mode the model cannot adjust (changed since the form) is passed over.
        const APainterCommand suits = [model](TFormPainter& painter) {
            return painter.Picture && IsColorMethodTarget(model, painter.Picture->colorMode);
        };
        RunPictureBatch(Handle(), TargetsOf(targets), miColorTitle,
                        [model, index](TFormPainter& painter) { return painter.ApplyColorMethod(model, index); },
                        suits);
    }
    MessageBeep(MB_ICONASTERISK);
    FocusFrontPainter();
}
