#include "ui/main/ColorMatchingForm.h"

namespace {

constexpr char kSettingsKey[] = "SimpleColorMatching";

// MessageText index of the title under which a preview's failure is shown (type 1; the type 2 command
// sets its own).
constexpr int kMatchType1Title = 26;

} // namespace

TFormColorMatch::TFormColorMatch(QWidget* owner)
    : TFormPictureLists(owner, "TFormColorMatch", "FormColorMatch", QStringLiteral("マッチング-色"), 620, 430, true,
                        kMatchType1Title)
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
    ButtonOk->setEnabled(ListStandard->Count() > 0 && ListModified->Count() > 0);
}
