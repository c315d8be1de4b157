// Running the colour picker in tests: Execute with an owner of a chosen font, the shown dialog handed to a
// callback that inspects it and ends it.
#pragma once

#include "platform/vcl/qt/input.h"
#include "support/shown_form.h"
#include "ui/colorpicker/ColorSelectionForm.h"

#include <QWidget>

// Execute on an owner whose font has the given class-library height; `act` runs once the dialog is shown
// (a dialog it leaves open is cancelled).
inline bool RunPicker(TColor& color, std::function<void(TFormColorSelection&)> act, int ownerHeight = -13)
{
    QWidget owner;
    owner.setFont(GothicFont(ownerHeight));
    WhenShown<TFormColorSelection>(std::move(act));
    return TFormColorSelection::Execute(&owner, color);
}
