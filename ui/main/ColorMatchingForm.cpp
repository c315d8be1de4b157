/*
 * Drives the colour-matching selection on the shared picture-list form. The base class builds and
 * fills the lists; this class only restores their state when shown, saves it under its settings
 * key on close, and decides OK.
 */
#include "ui/main/ColorMatchingForm.h"

#include "ui/services/Messagetext.h"

namespace {

constexpr char kSettingsKey[] = "SimpleColorMatching";

} // namespace

TFormColorMatch::TFormColorMatch(QWidget* owner)
    : TFormPictureLists(owner, "TFormColorMatch", "FormColorMatch", QStringLiteral("マッチング-色"), 620, 430, true,
                        miColorMatch1Title)
{
    connect(this, &TForm::Shown, this, [this] { FormShow(); });
    connect(this, &TForm::CloseQuery, this, [this](bool& canClose) { FormCloseQuery(canClose); });
}

TFormColorMatch::~TFormColorMatch() = default;

void TFormColorMatch::GetPicturesToChange(AForms& pictures) const
{
    AppendPicturesToChange(pictures);
}

void TFormColorMatch::FormShow()
{
    ReadListState(kSettingsKey);
    UpdateButtons();
}

void TFormColorMatch::FormCloseQuery(bool&)
{
    WriteListState(kSettingsKey);
}

void TFormColorMatch::UpdateButtons()
{
    TFormPictureLists::UpdateButtons();
    // This runs after the base update, so it has the last word on OK: it needs at least one
    // standard picture and one picture to change.
    ButtonOk->setEnabled(ListStandard->Count() > 0 && ListModified->Count() > 0);
}
