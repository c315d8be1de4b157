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

// What the form hands back after OK: the pictures to change (appended), the reference size and the method.
using ASizeChoice = std::function<TSizeMatchMethod(AForms& targets, AReferenceSize& reference)>;

// The steps both commands share: the form over every picture window; Cancel gives only the focus back;
// otherwise, under the wait cursor, each picked picture fitted to the reference, then the beep whatever
// came of them, and the focus.
void MatchSizesOf(TFormQuorvane& main, TFormSizeMatch& form, const ASizeChoice& choice)
{
    form.SetPictures(main.Painters);
    if (form.ShowModal() == Vcl::mrCancel) {
        main.FocusFrontPainter();
        return;
    }
    TWaitCursor wait;
    AForms targets;
    AReferenceSize reference;
    const TSizeMatchMethod method = choice(targets, reference);
    MatchSizes(main.Handle(), TargetsOf(targets), method, reference, ResizePicture);
    MessageBeep(MB_ICONASTERISK);
    main.FocusFrontPainter();
}

} // namespace

void TFormQuorvane::ActionMatchSizeRegionExecute(TAction*)
{
    _TK::ASharedPtr<TFormSizeMatchRegion> form(new TFormSizeMatchRegion(this));
    MatchSizesOf(*this, *form, [&form](AForms& targets, AReferenceSize& reference) {
        std::int32_t width, height;
        const TSizeMatchMethod method = form->GetPicturesToChange(targets, width, height);
        reference = [width, height](std::int32_t& w, std::int32_t& h) {
            w = width;
            h = height;
            return true;
        };
        return method;
    });
}

void TFormQuorvane::ActionMatchSizePictureExecute(TAction*)
{
    _TK::ASharedPtr<TFormSizeMatchPicture> form(new TFormSizeMatchPicture(this));
    MatchSizesOf(*this, *form, [&form](AForms& targets, AReferenceSize& reference) {
        const QPointer<TFormPainter> standard = form->GetStandardPicture();
        const TSizeMatchMethod method = form->GetPicturesToChange(targets);
        if (standard)
            standard->repaint();
        // The standard's size is read for each target: it is the picture as it stands at that step.
        reference = [standard](std::int32_t& w, std::int32_t& h) {
            if (!standard || !standard->Picture)
                return false;
            w = standard->Picture->width;
            h = standard->Picture->height;
            return true;
        };
        return method;
    });
}
