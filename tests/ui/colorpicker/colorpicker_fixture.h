// Running the colour picker in tests: Execute with an owner of a chosen font, the shown dialog handed to a
// callback that inspects it and ends it.
#pragma once

#include "platform/vcl/qt/input.h"
#include "ui/colorpicker/ColorSelectionForm.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

inline TFormColorSelection* ShownPicker()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* picker = dynamic_cast<TFormColorSelection*>(w); picker && picker->isVisible())
            return picker;
    return nullptr;
}

// Execute on an owner whose font has the given class-library height; `act` runs once the dialog is shown
// and must end it (a dialog left open is cancelled).
inline bool RunPicker(TColor& color, const std::function<void(TFormColorSelection&)>& act, int ownerHeight = -13)
{
    QWidget owner;
    owner.setFont(GothicFont(ownerHeight));
    QTimer::singleShot(0, [act] {
        TFormColorSelection* picker = ShownPicker();
        if (!picker)
            return;
        act(*picker);
        if (picker->ModalResult() == Vcl::mrNone)
            picker->SetModalResult(Vcl::mrCancel);
    });
    return TFormColorSelection::Execute(&owner, color);
}
