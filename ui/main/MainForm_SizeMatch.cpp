// The size-matching commands: the picked pictures resized, one command each, to fit a reference size.
#include "ui/main/MainForm.h"

#include "picture/Waitcursor.h"
#include "platform/win32/gui.h"
#include "ui/main/SizeMatchPictureForm.h"
#include "ui/main/SizeMatchRegionForm.h"

namespace {

bool ResizePicture(TFormPainter& painter, std::int32_t width, std::int32_t height)
{
    return painter.Resize(width, height);
}

} // namespace

void TFormQuorvane::ActionMatchSizeRegionExecute(TAction*)
{
    _TK::ASharedPtr<TFormSizeMatchRegion> form(new TFormSizeMatchRegion(this));
    form->SetPictures(Painters);
    if (form->ShowModal() == Vcl::mrCancel) {
        FocusFrontPainter();
        return;
    }
    TWaitCursor wait;
    AForms targets;
    std::int32_t width, height;
    const TSizeMatchMethod method = form->GetPicturesToChange(targets, width, height);
    const AReferenceSize reference = [width, height](std::int32_t& w, std::int32_t& h) {
        w = width;
        h = height;
        return true;
    };
    MatchSizes(Handle(), TargetsOf(targets), method, reference, ResizePicture);
    MessageBeep(MB_ICONASTERISK);
    FocusFrontPainter();
}

void TFormQuorvane::ActionMatchSizePictureExecute(TAction*)
{
    _TK::ASharedPtr<TFormSizeMatchPicture> form(new TFormSizeMatchPicture(this));
    form->SetPictures(Painters);
    if (form->ShowModal() == Vcl::mrCancel) {
        FocusFrontPainter();
        return;
    }
    TWaitCursor wait;
    const QPointer<TFormPainter> standard = form->GetStandardPicture();
    AForms targets;
    const TSizeMatchMethod method = form->GetPicturesToChange(targets);
    if (standard)
        standard->repaint();
    // The standard's size is read for each target: it is the picture as it stands at that step.
    const AReferenceSize reference = [standard](std::int32_t& w, std::int32_t& h) {
        if (!standard || !standard->Picture)
            return false;
        w = standard->Picture->width;
        h = standard->Picture->height;
        return true;
    };
    MatchSizes(Handle(), TargetsOf(targets), method, reference, ResizePicture);
    MessageBeep(MB_ICONASTERISK);
    FocusFrontPainter();
}
