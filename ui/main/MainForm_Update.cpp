#include "ui/main/MainForm.h"

#include "platform/vcl/core/clipboard.h"

namespace {

void SetEnabled(TAction* action, bool enabled)
{
    if (action->isEnabled() != enabled)
        action->setEnabled(enabled);
}

void SetChecked(TAction* action, bool checked)
{
    if (action->isChecked() != checked)
        action->setChecked(checked);
}

// What the rules read, taken once per pass.
struct AActionState {
    bool clipboardBitmap = false;
    // The front window, nullptr when no picture is open: a window still loading its first picture (its
    // load may be showing a message) has none yet, and with it at the front the state is that of none.
    TFormPainter* front = nullptr;
    size_t pictures = 0;
    int fullColour = 0;
    bool anyUndo = false;
    bool anyRedo = false;
    bool anyFullOrGrey = false;
};

bool Enabled(AEnable rule, const AActionState& s)
{
    if (rule == AEnable::Always)
        return true;
    if (rule == AEnable::ClipboardBitmap)
        return s.clipboardBitmap;
    if (!s.front)
        return false;
    const TFormPainter& front = *s.front;
    const std::uint8_t mode = front.Picture->colorMode;
    const bool selecting = front.SelStatus != SelNone;
    switch (rule) {
    case AEnable::Picture:
        return true;
    case AEnable::TwoPictures:
        return s.pictures > 1;
    case AEnable::CanSave:
        return front.CanSave();
    case AEnable::CanSaveAs:
        return front.CanSaveAs();
    case AEnable::Undo:
        return front.CanUndo();
    case AEnable::Redo:
        return front.CanRedo();
    case AEnable::AnyUndo:
        return s.anyUndo;
    case AEnable::AnyRedo:
        return s.anyRedo;
    case AEnable::Selection:
        return selecting;
    case AEnable::SelectionArea: {
        const RECT& region = front.FramePainter->Region;
        return selecting && region.right != region.left && region.bottom != region.top;
    }
    case AEnable::FullOrGrey:
        return IsFullOrGrey(mode);
    case AEnable::FullColour:
        return mode == mdFullColor;
    case AEnable::AnyFullOrGrey:
        return s.anyFullOrGrey;
    case AEnable::TwoFullColour:
        return s.pictures > 1 && s.fullColour > 1;
    default:
        return false;
    }
}

// Zoom and selection marks show the front picture's state; with no picture they are cleared.
bool Checked(const AActionRule& rule, const AActionState& s)
{
    if (!s.front)
        return false;
    if (rule.check == ACheck::Zoom)
        return s.front->FramePainter->Zoom == rule.checkValue;
    return s.front->SelStatus == rule.checkValue;
}

} // namespace

void TFormQuorvane::ActionListUpdate(TAction* action, bool& handled)
{
    handled = true;
    // The list asks for its actions one after the other in one pass; the state is taken once per pass,
    // when the first is asked for (or when a command asks, with no action).
    if (action && action != ActionList->Actions().front())
        return;

    AActionState state;
    state.clipboardBitmap = Vcl::ClipboardHasBitmap();
    TFormPainter* const front = FrontPainter();
    if (front && front->Picture) {
        state.front = front;
        state.pictures = Painters.size();
        for (TFormPainter* p : Painters) {
            if (!p->Picture)
                continue;
            const std::uint8_t mode = p->Picture->colorMode;
            if (mode == mdFullColor)
                ++state.fullColour;
            if (!state.anyUndo)
                state.anyUndo = p->CanUndo();
            if (!state.anyRedo)
                state.anyRedo = p->CanRedo();
            if (!state.anyFullOrGrey)
                state.anyFullOrGrey = IsFullOrGrey(mode);
        }
        // The stored selection state agrees with the view before any rule reads it.
        if (!front->FramePainter->RegionShown)
            front->SelStatus = SelNone;
    }

    for (const auto& [a, rule] : ActionRules) {
        if (rule.enable != AEnable::Untouched)
            SetEnabled(a, Enabled(rule.enable, state));
        if (rule.check == ACheck::Zoom || rule.check == ACheck::Selection)
            SetChecked(a, Checked(rule, state));
    }
}
