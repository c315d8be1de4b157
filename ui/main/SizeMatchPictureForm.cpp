/*
 * Runs size matching against a standard picture chosen from the open windows. Its own handlers
 * load placement, column widths and method on show and store them on close. It hands the chosen
 * windows and method back through GetPicturesToChange.
 */
#include "ui/main/SizeMatchPictureForm.h"

#include "lib/gui/Controlstate.h"
#include "ui/services/Preference.h"

TFormSizeMatchPicture::TFormSizeMatchPicture(QWidget* owner)
    : TFormSizeMatch(owner, "TFormSizeMatchPicture", "FormSizeMatchPicture", 480, true, QStringLiteral("基準画像"))
{
    connect(this, &TForm::Shown, this, [this] { FormShow(); });
    connect(this, &TForm::CloseQuery, this, [this](bool& canClose) { FormCloseQuery(canClose); });
}

TFormSizeMatchPicture::~TFormSizeMatchPicture() = default;

TSizeMatchMethod TFormSizeMatchPicture::GetPicturesToChange(AForms& pictures) const
{
    AppendPicturesToChange(pictures);
    return Method();
}

void TFormSizeMatchPicture::FormShow()
{
    try {
        // OpenStore can throw, which skips only the placement.
        _TK::ARegistry store = APreference::OpenStore("SizeMatching");
        ReadFormPlacement(store, *this, false);
    } catch (...) {
        // Without a settings key the form keeps its place.
    }
    // Three lists, six widths each: loaded from 0, standard from 6, to change from 12.
    ReadColumns({0, 6, 12});
    ReadMethod();
    PanelModifyResize();
    UpdateButtons();
}

void TFormSizeMatchPicture::FormCloseQuery(bool&)
{
    try {
        _TK::ARegistry store = APreference::OpenStore("SizeMatching");
        WriteFormPlacement(store, *this);
    } catch (...) {
        // A placement that cannot be written is not kept; the form closes all the same.
    }
    WriteMethod();
    WriteColumns({0, 6, 12});
}

void TFormSizeMatchPicture::UpdateButtons()
{
    TFormSizeMatch::UpdateButtons();
    // OK needs a standard picture, at least one window to change, and a method.
    ButtonOk->setEnabled(ListStandard->Count() > 0 && ListModified->Count() > 0 && Method() >= 0);
}
