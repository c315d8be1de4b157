#include "ui/main/ResizeDialog.h"

#include "lib/Placement.h"
#include "lib/Registry.h"
#include "lib/gui/Controlstate.h"
#include "platform/vcl/core/sysutils.h"
#include "ui/services/Messagetext.h"
#include "ui/services/Preference.h"

#include <cmath>
#include <limits>

using Sysutils::EConvertError;
using Sysutils::FloatToStr;
using Sysutils::StrToFloat;
using Sysutils::StrToInt;

namespace {

constexpr int kHistoryLength = 32;
constexpr int kPercent = 0;
constexpr int kPixels = 1;

// A pixel count computed in extended precision, as a side of a picture.
std::int32_t PixelSide(long double value)
{
    // Also false for a value that is not a number.
    if (!(value >= 1 && value <= std::numeric_limits<std::int32_t>::max()))
        throw TDialogResize::ESizeOutOfRange();
    return static_cast<std::int32_t>(value);
}

// Pixels of a side from a percentage of its current length. 0.01 is the double nearest to it (a hair
// above), so a whole percentage that gives whole pixels gives exactly those.
std::int32_t PixelsFromPercent(long double percent, std::int32_t side)
{
    return PixelSide(std::trunc(percent * side * static_cast<long double>(0.01)));
}

// A percentage of a side's current length, rounded to double.
double PercentFromPixels(std::int32_t pixels, std::int32_t side)
{
    const double percent = static_cast<double>(static_cast<long double>(pixels) / side * 100);
    if (!(percent > 0.0) || !std::isfinite(percent))
        throw TDialogResize::ESizeOutOfRange();
    return percent;
}

QLabel* MakeLabel(const QString& text, QWidget* parent, const char* name, int left, int top)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->move(left, top);
    label->adjustSize();
    return label;
}

QComboBox* MakeSizeBox(QWidget* parent, const char* name, int left, int top)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->setEditable(true);
    // The history is offered in the list, never completed into the text while typing, and Enter adds
    // nothing to it (it is written when the dialog closes).
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setCompleter(nullptr);
    combo->setGeometry(left, top, 149, combo->sizeHint().height());
    combo->setMaxVisibleItems(kHistoryLength);
    return combo;
}

} // namespace

TDialogResize::TDialogResize(QWidget* owner) : TPreviewDialog(owner, "TDialogResize", 326)
{
    setObjectName("DialogResize");
    setWindowTitle(QStringLiteral("サイズ変更"));

    LabelCurrentSize = MakeLabel(QStringLiteral("現在のサイズ"), PanelClient, "LabelCurrentSize", 22, 20);
    LabelCurrentX = MakeLabel(QStringLiteral("横 1024 [pixels]"), PanelClient, "LabelCurrentX", 37, 49);
    LabelCurrentY = MakeLabel(QStringLiteral("縦 1024 [pixels]"), PanelClient, "LabelCurrentY", 37, 86);
    LabelNewSize = MakeLabel(QStringLiteral("新しいサイズ"), PanelClient, "LabelNewSize", 22, 130);
    LabelNewX = MakeLabel(QStringLiteral("横"), PanelClient, "LabelNewX", 37, 160);
    LabelNewY = MakeLabel(QStringLiteral("縦"), PanelClient, "LabelNewY", 37, 197);

    // Made in their tab order.
    RadioUnit = new Vcl::TRadioGroup(QStringLiteral("単位"), PanelClient);
    RadioUnit->setObjectName("RadioUnit");
    RadioUnit->setGeometry(251, 148, 208, 74);
    RadioUnit->SetColumns(2);
    RadioUnit->SetItems({QStringLiteral("%"), QStringLiteral("pixels")});
    RadioUnit->SetItemIndex(kPercent);
    CheckHoldRatio = new QCheckBox(QStringLiteral("縦横比を保存する"), PanelClient);
    CheckHoldRatio->setObjectName("CheckHoldRatio");
    CheckHoldRatio->move(37, 231);
    CheckHoldRatio->adjustSize();
    CheckHoldRatio->setChecked(true);
    ComboNewX = MakeSizeBox(PanelClient, "ComboNewX", 71, 155);
    ComboNewY = MakeSizeBox(PanelClient, "ComboNewY", 71, 192);
    PutButtonsLastInTabOrder(ComboNewY);

    connect(this, &TForm::Shown, this, [this] { FormShow(); });
    connect(this, &TForm::CloseQuery, this, [this](bool& canClose) { FormCloseQuery(canClose); });
    connect(RadioUnit, &Vcl::TRadioGroup::Click, this, [this] { RadioUnitClick(); });
    connect(CheckHoldRatio, &QCheckBox::clicked, this, [this] { CheckHoldRatioClick(); });
    // Every change of a text, by the user or by the program, re-evaluates OK.
    connect(ComboNewX, &QComboBox::editTextChanged, this, [this] { ComboNewXChange(); });
    connect(ComboNewY, &QComboBox::editTextChanged, this, [this] { ComboNewYChange(); });
}

TDialogResize::~TDialogResize() = default;

bool TDialogResize::Execute(Vcl::TForm* owner, AMString name, PMemBitmap picture, std::int32_t* width,
                            std::int32_t* height)
{
    _TK::ASharedPtr<TDialogResize> dialog(new TDialogResize(owner));
    dialog->SetName(name);
    dialog->SetPicture(picture);
    dialog->SetSize(*width, *height);
    PlaceWindow(dialog->Handle(), owner ? owner->Handle() : 0, 11, true);
    if (dialog->ShowModal() == Vcl::mrCancel)
        return false;
    std::int32_t w, h;
    try {
        dialog->GetNewSize(&w, &h);
    } catch (...) {
        // OK follows every change of the texts, so this cannot be; should it be, nothing is handed out.
        return false;
    }
    *width = w;
    *height = h;
    return true;
}

void TDialogResize::FormShow()
{
    try {
        _TK::ARegistry store = APreference::OpenStore("Resize");
        ReadComboHistory(store, *ComboNewX, kHistoryLength);
        ReadComboHistory(store, *ComboNewY, kHistoryLength);
    } catch (...) {
        // Without a settings key the lists stay empty.
    }
    UpdateButtonOk();
}

void TDialogResize::FormCloseQuery(bool&)
{
    try {
        _TK::ARegistry store = APreference::OpenStore("Resize");
        WriteComboHistory(store, *ComboNewX, kHistoryLength);
        WriteComboHistory(store, *ComboNewY, kHistoryLength);
    } catch (...) {
        // A history that cannot be written is not kept; the dialog closes all the same.
    }
}

void TDialogResize::SetName(AMString name)
{
    if (!name.Empty()) {
        LabelName->setText(LabelText(name));
    } else {
        LabelName->hide();
        AlignControls();
    }
}

void TDialogResize::SetPicture(PMemBitmap picture)
{
    ShowPreview(picture, MessageText(miResizeTitle));
}

void TDialogResize::SetSize(std::int32_t width, std::int32_t height)
{
    CurrentWidth = width;
    CurrentHeight = height;
    LabelCurrentX->setText(LabelText(MessageText(miWidth) + " " + IntToText(width) + " " + MessageText(miPixelUnit)));
    LabelCurrentX->adjustSize();
    LabelCurrentY->setText(LabelText(MessageText(miHeight) + " " + IntToText(height) + " " + MessageText(miPixelUnit)));
    LabelCurrentY->adjustSize();
    ComboNewX->setEditText(QStringLiteral("100"));
    ComboNewY->setEditText(QStringLiteral("100"));
}

std::string TDialogResize::TextOf(const QComboBox* combo)
{
    return combo->currentText().toStdString();
}

void TDialogResize::GetNewSize(std::int32_t* width, std::int32_t* height) const
{
    if (RadioUnit->ItemIndex() == kPixels) {
        *width = PixelSide(StrToInt(TextOf(ComboNewX)));
        *height = PixelSide(StrToInt(TextOf(ComboNewY)));
    } else {
        *width = PixelsFromPercent(StrToFloat(TextOf(ComboNewX)), CurrentWidth);
        *height = PixelsFromPercent(StrToFloat(TextOf(ComboNewY)), CurrentHeight);
    }
}

void TDialogResize::UpdateButtonOk()
{
    bool enable = false;
    try {
        std::int32_t w, h;
        GetNewSize(&w, &h);
        enable = w != CurrentWidth || h != CurrentHeight;
    } catch (...) {
        enable = false;
    }
    ButtonOk->setEnabled(enable);
}

void TDialogResize::RadioUnitClick()
{
    QString x, y;
    try {
        if (RadioUnit->ItemIndex() == kPixels) {
            x = QString::number(PixelsFromPercent(StrToFloat(TextOf(ComboNewX)), CurrentWidth));
            y = QString::number(PixelsFromPercent(StrToFloat(TextOf(ComboNewY)), CurrentHeight));
        } else {
            x = QString::fromStdString(FloatToStr(PercentFromPixels(StrToInt(TextOf(ComboNewX)), CurrentWidth)));
            y = QString::fromStdString(FloatToStr(PercentFromPixels(StrToInt(TextOf(ComboNewY)), CurrentHeight)));
        }
    } catch (...) {
        x.clear();
        y.clear();
    }
    ComboNewX->setEditText(x);
    ComboNewY->setEditText(y);
    UpdateButtonOk();
}

bool TDialogResize::FollowRatio(const QComboBox* master, QComboBox* other, std::int32_t masterSide,
                                std::int32_t otherSide) noexcept
{
    try {
        if (RadioUnit->ItemIndex() == kPixels) {
            const std::int32_t pixels = StrToInt(TextOf(master));
            if (pixels <= 0)
                return false;
            const double ratio = static_cast<double>(static_cast<long double>(pixels) / masterSide);
            const long double side = std::trunc(static_cast<long double>(otherSide) * ratio);
            // A side of 0 is written (and refused by OK); one past the pixel range is a failure.
            if (!(side >= 0 && side <= std::numeric_limits<std::int32_t>::max()))
                return false;
            other->setEditText(QString::number(static_cast<std::int32_t>(side)));
        } else {
            if (!(StrToFloat(TextOf(master)) > 0.0L))
                return false;
            other->setEditText(master->currentText());
        }
        return true;
    } catch (...) {
        return false;
    }
}

void TDialogResize::CheckHoldRatioClick()
{
    if (CheckHoldRatio->isChecked())
        FollowRatio(ComboNewX, ComboNewY, CurrentWidth, CurrentHeight);
    UpdateButtonOk();
}

void TDialogResize::ComboChange(QComboBox* master, QComboBox* other, std::int32_t masterSide, std::int32_t otherSide)
{
    // Texts that the program sets (the other box following, a change of unit) arrive while this box has
    // no focus: they never make the other box follow, so the two never drive each other.
    if (master->hasFocus() && CheckHoldRatio->isChecked()) {
        if (!FollowRatio(master, other, masterSide, otherSide))
            other->setEditText(QString());
    }
    UpdateButtonOk();
}

void TDialogResize::ComboNewXChange()
{
    ComboChange(ComboNewX, ComboNewY, CurrentWidth, CurrentHeight);
}

void TDialogResize::ComboNewYChange()
{
    ComboChange(ComboNewY, ComboNewX, CurrentHeight, CurrentWidth);
}
