#include "ui/main/MainForm.h"

#include "platform/vcl/core/clipboard.h"

namespace {

// An action runs only once its handler is built: until then it stays disabled whatever the state says.
void SetEnabled(TAction* action, bool enabled)
{
    enabled = enabled && static_cast<bool>(action->OnExecute);
    if (action->isEnabled() != enabled)
        action->setEnabled(enabled);
}

void SetChecked(TAction* action, bool checked)
{
    if (action->isChecked() != checked)
        action->setChecked(checked);
}

} // namespace

void TFormQuorvane::ActionListUpdate(TAction* action, bool& handled)
{
    handled = true;
    // The list asks for its actions one after the other in one pass; the state is taken once per pass,
    // when the first is asked for (or when a command asks, with no action).
    if (action && action != ActionList->Actions().front())
        return;

    TAction* const zooms[] = {ActionShowS0025, ActionShowS0050, ActionShowS0100,
                              ActionShowS0200, ActionShowS0400, ActionShowAdjust};
    const std::uint8_t zoomOf[] = {dsS0025, dsS0050, dsS0100, dsS0200, dsS0400, dsAdjust};
    TAction* const selections[] = {ActionSelLeft,      ActionSelUp,       ActionSelRight,
                                   ActionSelDown,      ActionSelUpLeft,   ActionSelDownRight,
                                   ActionSelDownLeft,  ActionSelUpRight,  ActionSelWholeMove};
    const std::uint8_t stateOf[] = {SelLeft,      SelUp,       SelRight,   SelDown,     SelUpLeft,
                                    SelDownRight, SelDownLeft, SelUpRight, SelWholeMove};
    // Every action whose state follows the pictures, with the printer setup and the paste, which also
    // follow them with no picture open.
    TAction* const followers[] = {
        ActionFileSave,           ActionFileSaveAs,           ActionFileClose,
        ActionFileCloseAll,       ActionFileProperty,         ActionFilePrintSimple,
        ActionFilePrintMinute,    ActionFilePrintSimpleAll,   ActionFilePrintMinuteAll,
        ActionShowS0100All,       ActionShowAdjustAll,        ActionEditUndo,
        ActionEditRedo,           ActionEditUndoAll,          ActionEditRedoAll,
        ActionSelRecordSize,      ActionSelCopyToClipboard,   ActionSelTrim,
        ActionSelTrimNew,         ActionTransformRotate090,   ActionTransformRotate180,
        ActionTransformRotate270, ActionTransformReverse,     ActionTransformResize,
        ActionTransformColorMode, ActionTransformColorModeAll, ActionEffectRGB,
        ActionEffectCMY,          ActionEffectHLS,            ActionEffectYIQ,
        ActionEffectYCrCb,        ActionEffectSharpWeak,      ActionEffectSharpMedium,
        ActionEffectSharpCustom,  ActionEffectSharpEdge,      ActionEffectSmoothWeak,
        ActionEffectSmoothMedium, ActionEffectSmoothCustom,   ActionEffectSmoothEdge,
        ActionEffectNoiseClear1,  ActionEffectNoiseClear2,    ActionEffectNegaPosi,
        ActionEffectNoiseClear1All, ActionEffectNoiseClear2All, ActionMatchSizeRegion,
        ActionMatchSizePicture,   ActionMatchColorType1,      ActionMatchColorType2,
        ActionMatchColorMethod,   ActionWindowTileHorizontal, ActionWindowTileVertical,
        ActionWindowMinimizeAll,
    };

    const bool clipboardBitmap = Vcl::ClipboardHasBitmap();
    TFormPainter* const front = FrontPainter();
    // A window still loading its first picture (its load may be showing a message) has none yet: with
    // such a window at the front the state is that of no picture.
    if (!front || !front->Picture) {
        for (TAction* a : followers)
            SetEnabled(a, false);
        for (TAction* a : zooms) {
            SetEnabled(a, false);
            SetChecked(a, false);
        }
        for (TAction* a : selections) {
            SetEnabled(a, false);
            SetChecked(a, false);
        }
        SetEnabled(ActionFileSetupPrinter, true);
        SetEnabled(ActionSelPasteFromClipboardNew, clipboardBitmap);
        return;
    }

    const size_t n = Painters.size();
    int fullColour = 0;
    bool anyUndo = false;
    bool anyRedo = false;
    bool anyFullOrGrey = false;
    for (TFormPainter* p : Painters) {
        if (!p->Picture)
            continue;
        const std::uint8_t mode = p->Picture->colorMode;
        if (mode == 1)
            ++fullColour;
        if (!anyUndo)
            anyUndo = p->CanUndo();
        if (!anyRedo)
            anyRedo = p->CanRedo();
        if (!anyFullOrGrey)
            anyFullOrGrey = IsFullOrGrey(mode);
    }

    // The stored selection state agrees with the view before it is used.
    TFramePainter* const view = front->FramePainter;
    if (!view->RegionShown)
        front->SelStatus = SelNone;
    const std::uint8_t mode = front->Picture->colorMode;
    const bool selecting = front->SelStatus != SelNone;
    const RECT& region = view->Region;

    SetEnabled(ActionFileSave, front->CanSave());
    SetEnabled(ActionFileSaveAs, front->CanSaveAs());
    for (TAction* a : {ActionFileClose, ActionFileCloseAll, ActionFileProperty, ActionFileSetupPrinter,
                       ActionFilePrintSimple, ActionFilePrintMinute})
        SetEnabled(a, true);
    SetEnabled(ActionFilePrintSimpleAll, n > 1);
    SetEnabled(ActionFilePrintMinuteAll, n > 1);
    for (size_t i = 0; i < std::size(zooms); ++i) {
        SetEnabled(zooms[i], true);
        SetChecked(zooms[i], view->Zoom == zoomOf[i]);
    }
    SetEnabled(ActionShowS0100All, true);
    SetEnabled(ActionShowAdjustAll, true);
    SetEnabled(ActionEditUndo, front->CanUndo());
    SetEnabled(ActionEditRedo, front->CanRedo());
    SetEnabled(ActionEditUndoAll, anyUndo);
    SetEnabled(ActionEditRedoAll, anyRedo);
    for (size_t i = 0; i < std::size(selections); ++i) {
        SetEnabled(selections[i], true);
        SetChecked(selections[i], front->SelStatus == stateOf[i]);
    }
    SetEnabled(ActionSelRecordSize, selecting);
    SetEnabled(ActionSelCopyToClipboard,
               selecting && region.right != region.left && region.bottom != region.top);
    SetEnabled(ActionSelPasteFromClipboardNew, clipboardBitmap);
    SetEnabled(ActionSelTrim, selecting);
    SetEnabled(ActionSelTrimNew, selecting);
    for (TAction* a : {ActionTransformRotate090, ActionTransformRotate180, ActionTransformRotate270,
                       ActionTransformReverse, ActionTransformResize, ActionTransformColorMode,
                       ActionTransformColorModeAll})
        SetEnabled(a, true);
    SetEnabled(ActionEffectRGB, IsFullOrGrey(mode));
    SetEnabled(ActionEffectCMY, IsFullOrGrey(mode));
    for (TAction* a : {ActionEffectHLS, ActionEffectYIQ, ActionEffectYCrCb})
        SetEnabled(a, mode == 1);
    for (TAction* a : {ActionEffectSharpWeak, ActionEffectSharpMedium, ActionEffectSharpCustom,
                       ActionEffectSharpEdge, ActionEffectSmoothWeak, ActionEffectSmoothMedium,
                       ActionEffectSmoothCustom, ActionEffectSmoothEdge, ActionEffectNoiseClear1,
                       ActionEffectNoiseClear2, ActionEffectNegaPosi})
        SetEnabled(a, IsFullOrGrey(mode));
    SetEnabled(ActionEffectNoiseClear1All, anyFullOrGrey);
    SetEnabled(ActionEffectNoiseClear2All, anyFullOrGrey);
    SetEnabled(ActionMatchSizeRegion, true);
    SetEnabled(ActionMatchSizePicture, n > 1);
    SetEnabled(ActionMatchColorType1, n > 1 && fullColour > 1);
    SetEnabled(ActionMatchColorType2, n > 1 && fullColour > 1);
    SetEnabled(ActionMatchColorMethod, anyFullOrGrey);
    for (TAction* a : {ActionWindowTileHorizontal, ActionWindowTileVertical, ActionWindowMinimizeAll})
        SetEnabled(a, true);
}
