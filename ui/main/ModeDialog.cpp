#include "ui/main/ModeDialog.h"

#include "lib/Placement.h"
#include "ui/services/Messagetext.h"

#include <QRadioButton>

namespace {

// The mode of each item of RadioNewMode.
constexpr TColorMode kItemModes[] = {mdFullColor, md256Colors, md256Greys, md2Greys};

} // namespace

TDialogMode::TDialogMode(QWidget* owner) : TPreviewDialog(owner, "TDialogMode", 326)
{
    setObjectName("DialogMode");
    setWindowTitle(QStringLiteral("カラーモード変更"));

    LabelCurrentMode = new QLabel(QStringLiteral("現在のモード"), PanelClient);
    LabelCurrentMode->setObjectName("LabelCurrentMode");
    LabelCurrentMode->move(22, 20);
    LabelCurrentMode->adjustSize();
    InfoCurrentMode = new QLabel(QStringLiteral("16777216 色カラー"), PanelClient);
    InfoCurrentMode->setObjectName("InfoCurrentMode");
    InfoCurrentMode->move(42, 49);
    InfoCurrentMode->adjustSize();
    RadioNewMode = new Vcl::TRadioGroup(QStringLiteral("新しいモード"), PanelClient);
    RadioNewMode->setObjectName("RadioNewMode");
    RadioNewMode->setGeometry(22, 148, 437, 98);
    RadioNewMode->SetColumns(2);
    RadioNewMode->SetItems({QStringLiteral("カラー 16777216 色"), QStringLiteral("カラー 256 色"),
                            QStringLiteral("白黒 256 階調"), QStringLiteral("白黒 2 階調")});

    PutButtonsLastInTabOrder(RadioNewMode->Button(3));

    connect(this, &TForm::Shown, this, [this] { FormShow(); });
    connect(RadioNewMode, &Vcl::TRadioGroup::Click, this, [this] { RadioNewModeClick(); });
}

TDialogMode::~TDialogMode() = default;

bool TDialogMode::Execute(Vcl::TForm* owner, const AMString& label, PMemBitmap picture, TColorMode& mode)
{
    _TK::ASharedPtr<TDialogMode> dialog(new TDialogMode(owner));
    dialog->SetPictureName(label);
    dialog->SetPicture(picture);
    dialog->SetCurrentMode(mode);
    PlaceWindow(dialog->Handle(), !label.Empty() && owner ? owner->Handle() : 0, 11, true);
    // OK is enabled only with an item chosen; without one nothing is handed out.
    if (dialog->ShowModal() == Vcl::mrCancel || dialog->RadioNewMode->ItemIndex() < 0)
        return false;
    dialog->GetNewMode(mode);
    return true;
}

void TDialogMode::FormShow()
{
    UpdateOkButton();
}

void TDialogMode::RadioNewModeClick()
{
    UpdateOkButton();
}

void TDialogMode::SetPictureName(const AMString& label)
{
    if (!label.Empty()) {
        LabelName->setText(LabelText(label));
    } else {
        LabelName->hide();
        LabelSpacer1->hide();
    }
    AlignControls();
}

void TDialogMode::SetPicture(PMemBitmap picture)
{
    ShowPreview(picture, MessageText(miColorModeTitle));
}

void TDialogMode::SetCurrentMode(TColorMode mode)
{
    CurrentMode = mode;
    const int text = ColorModeMessage(mode);
    InfoCurrentMode->setText(text < 0 ? QString() : LabelText(MessageText(text)));
    InfoCurrentMode->adjustSize();
}

void TDialogMode::GetNewMode(TColorMode& mode) const
{
    const int item = RadioNewMode->ItemIndex();
    if (item >= 0 && item < 4)
        mode = kItemModes[item];
}

void TDialogMode::UpdateOkButton()
{
    const int item = RadioNewMode->ItemIndex();
    ButtonOk->setEnabled(item >= 0 && item < 4 && kItemModes[item] != CurrentMode);
}
