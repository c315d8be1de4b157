#include "ui/main/MainForm.h"

#include "platform/vcl/core/clipboard.h"

#include <optional>

// The rules' switch names every rule and has no default: a rule added without its case stops the build
// (with either compiler), where a default would leave its commands silently disabled.
#pragma GCC diagnostic error "-Wswitch"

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

// The enabled state a rule gives, or none when the update leaves the action as it is.
std::optional<bool> Enabled(AEnable rule, const AActionState& s)
{
    // Without a picture, front is nullptr and the counts are zero.
    const TFormPainter* front = s.front;
    switch (rule) {
    case AEnable::Untouched:
        return std::nullopt;
    case AEnable::Always:
        return true;
    case AEnable::ClipboardBitmap:
        return s.clipboardBitmap;
    case AEnable::Picture:
        return front != nullptr;
    case AEnable::TwoPictures:
        return s.pictures > 1;
    case AEnable::CanSave:
        return front && front->CanSave();
    case AEnable::CanSaveAs:
        return front && front->CanSaveAs();
    case AEnable::Undo:
        return front && front->CanUndo();
    case AEnable::Redo:
        return front && front->CanRedo();
    case AEnable::AnyUndo:
        return s.anyUndo;
    case AEnable::AnyRedo:
        return s.anyRedo;
    case AEnable::Selection:
        return front && front->SelStatus != SelNone;
    case AEnable::SelectionArea: {
        if (!front || front->SelStatus == SelNone)
            return false;
        const RECT& region = front->FramePainter->Region;
        return region.right != region.left && region.bottom != region.top;
    }
    case AEnable::FullOrGrey:
        return front && IsFullOrGrey(front->Picture->colorMode);
    case AEnable::FullColour:
        return front && front->Picture->colorMode == mdFullColor;
    case AEnable::AnyFullOrGrey:
        return s.anyFullOrGrey;
    case AEnable::TwoFullColour:
        return s.pictures > 1 && s.fullColour > 1;
    }
    return false; // not reached: every rule returns above
}

// The check mark a rule gives, or none when the update leaves it as it is. Zoom and selection marks show
// the front picture's state; with no picture they are cleared.
std::optional<bool> Checked(const AActionRule& rule, const AActionState& s)
{
    switch (rule.check) {
    case ACheck::None:
    case ACheck::Toggle:
        return std::nullopt;
    case ACheck::Zoom:
        return s.front && s.front->FramePainter->Zoom == rule.checkValue;
    case ACheck::Selection:
        return s.front && s.front->SelStatus == rule.checkValue;
    }
    return false; // not reached: every mark returns above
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
        if (const std::optional<bool> enabled = Enabled(rule.enable, state))
            SetEnabled(a, *enabled);
        if (const std::optional<bool> checked = Checked(rule, state))
            SetChecked(a, *checked);
    }
}
