/*
 * Runs one strength dialog for two uses, sharpening and smoothing, whose numbers come from an AUse
 * record. Run sets the texts, the slider range and the settings value name, shows the dialog
 * modally and turns the chosen position into a strength as step × position + first. FormShow
 * restores the position last stored under that value name, or the default. On a close that is not
 * a cancel, FormCloseQuery stores the current position.
 */
#include "ui/adjust/StrengthDialog.h"

#include "lib/Filename.h"
#include "lib/Placement.h"
#include "lib/Registry.h"
#include "platform/vcl/core/sysutils.h"
#include "ui/services/Messagetext.h"
#include "ui/services/Preference.h"

// What differs between the two uses of the dialog.
struct TDialogStrength::AUse {
    int caption;          // message number of the caption
    int title;            // message number of the operation's title
    std::int32_t maximum; // the last (weakest) position
    // The settings value under which the last position is stored.
    const char* valueName;
    // Used when nothing readable is stored, and shown in the info text.
    std::int32_t defaultPosition;
    double step;  // strength per position
    double first; // strength at position 0
};

namespace {

constexpr int kPanelClientInset = 12; // bevel 6 and border 6
// The main panel's 90 are split into the 16-high info line at the top, the end labels in the
// middle and the 49-high track bar at the bottom, which leaves 25 for the end labels.
constexpr int kMainClientHeight = 90;
constexpr int kInfoHeight = 16;
constexpr int kEndLabelWidth = 16;
constexpr int kTrackBarHeight = 49;
// The settings key's last name; the position's section bears the whole key's text.
constexpr const char* kKeyName = "TDialogStrength";

} // namespace

TDialogStrength::TDialogStrength(QWidget* owner) : TPreviewDialog(owner, "TDialogStrength", 314)
{
    setObjectName("DialogStrength");

    PanelMainClient = new QFrame(PanelClient);
    PanelMainClient->setObjectName("PanelMainClient");
    const int width = PanelClient->width() - 2 * kPanelClientInset;
    PanelMainClient->setGeometry(kPanelClientInset, PanelClient->height() - kPanelClientInset - kMainClientHeight,
                                 width, kMainClientHeight);
    LabelInfo = new QLabel(PanelMainClient);
    LabelInfo->setObjectName("LabelInfo");
    LabelInfo->setGeometry(0, 0, width, kInfoHeight);
    const int endTop = kInfoHeight;
    const int endHeight = kMainClientHeight - kInfoHeight - kTrackBarHeight;
    LabelMin = new QLabel(QStringLiteral("弱"), PanelMainClient);
    LabelMin->setObjectName("LabelMin");
    LabelMin->setGeometry(0, endTop, kEndLabelWidth, endHeight);
    LabelMax = new QLabel(QStringLiteral("強"), PanelMainClient);
    LabelMax->setObjectName("LabelMax");
    LabelMax->setAlignment(Qt::AlignRight | Qt::AlignTop);
    LabelMax->setGeometry(width - kEndLabelWidth, endTop, kEndLabelWidth, endHeight);
    // The class library's track bar: its keys move it as they move every slider of the program.
    TrackBarQuality = new Vcl::TTrackBar(PanelMainClient);
    TrackBarQuality->setObjectName("TrackBarQuality");
    TrackBarQuality->setGeometry(0, kMainClientHeight - kTrackBarHeight, width, kTrackBarHeight);
    // Range 0 .. 10 at position 10 is only a starting state: Run sets the use's range, and
    // FormShow sets the stored or default position.
    TrackBarQuality->SetRange(0, 10);
    TrackBarQuality->SetPosition(10);
    TrackBarQuality->SetPageSize(1);
    TrackBarQuality->SetFrequency(1);
    PutButtonsLastInTabOrder(TrackBarQuality);

    connect(this, &TForm::Shown, this, [this] { FormShow(); });
    connect(this, &TForm::CloseQuery, this, [this](bool& canClose) { FormCloseQuery(canClose); });
    connect(TrackBarQuality, &QSlider::valueChanged, this, [this] { TrackBarQualityChange(); });
}

TDialogStrength::~TDialogStrength() = default;

bool TDialogStrength::ExecuteSharpStrength(Vcl::TForm* owner, AMString name, const PMemBitmap& picture,
                                           double* strength)
{
    // Sharpening: positions 0 to 16, default 8, strength 2.5 × position + 55, so 0 gives 55, 8
    // gives 75 and 16 gives 95.
    static const AUse sharp{miSharpStrengthCaption, miSharpTitle, 16, "SharpStrength", 8, 2.5, 55};
    return Run(sharp, owner, name, picture, strength);
}

bool TDialogStrength::ExecuteSoftStrength(Vcl::TForm* owner, AMString name, const PMemBitmap& picture,
                                          double* strength)
{
    // Smoothing: positions 0 to 14, default 7, strength 5 × position + 25, so 0 gives 25, 7 gives
    // 60 and 14 gives 95.
    static const AUse soft{miSmoothStrengthCaption, miSmoothTitle, 14, "SoftStrength", 7, 5, 25};
    return Run(soft, owner, name, picture, strength);
}

bool TDialogStrength::Run(const AUse& use, Vcl::TForm* owner, AMString name, const PMemBitmap& picture,
                          double* strength)
{
    // Order matters here. The range, value name and default must be set before ShowModal, because
    // FormShow reads them. title_ must be set before SetPicture, which passes it to ShowPreview.
    _TK::ASharedPtr<TDialogStrength> dialog(new TDialogStrength(owner));
    const AMString info = MessageText(miStrengthMedium) + " " + IntToText(use.defaultPosition);
    dialog->SetTexts(MessageText(use.caption), name, MessageText(miStrong), MessageText(miWeak), info);
    dialog->SetRange(0, use.maximum);
    dialog->SetValueName(AMString(use.valueName), use.defaultPosition);
    dialog->title_ = MessageText(use.title);
    dialog->SetPicture(picture);
    PlaceWindow(dialog->Handle(), owner ? owner->Handle() : 0, 11, true);
    // strength is written only when the dialog is not cancelled, and must then point to a double.
    if (dialog->ShowModal() == Vcl::mrCancel)
        return false;
    *strength = use.step * static_cast<double>(dialog->GetPosition()) + use.first;
    return true;
}

AMString TDialogStrength::SettingsKey()
{
    return APreference::SettingsKey(kKeyName);
}

void TDialogStrength::FormShow()
{
    // Starts from the default. An empty stored text keeps it, and any exception from opening the
    // store, reading it or converting the text brings it back.
    std::int32_t position = DefaultPosition;
    try {
        const AMString key = SettingsKey();
        _TK::ARegistry store = APreference::OpenStore(kKeyName);
        // Only a whole decimal number in the 32-bit range counts; anything else is damage and gives the
        // default (the store's own digit scan would read letters as 0, the strongest setting).
        const char* text = store.ReadString(key.CStr(), ValueName.CStr(), "");
        if (*text)
            position = Sysutils::StrToInt(text);
    } catch (...) {
        position = DefaultPosition;
    }
    SetPosition(position);
    // Without an info text, the line is hidden and the end labels grow upward to fill the 41 above
    // the track bar.
    if (!InfoText.Empty()) {
        TrackBarQualityChange();
    } else {
        LabelInfo->hide();
        LabelMin->setGeometry(LabelMin->x(), 0, LabelMin->width(), kMainClientHeight - kTrackBarHeight);
        LabelMax->setGeometry(LabelMax->x(), 0, LabelMax->width(), kMainClientHeight - kTrackBarHeight);
    }
}

void TDialogStrength::FormCloseQuery(bool&)
{
    // canClose is never changed, so the dialog always closes; a cancel stores nothing.
    if (ModalResult() == Vcl::mrCancel)
        return;
    try {
        const AMString key = SettingsKey();
        _TK::ARegistry store = APreference::OpenStore(kKeyName);
        store.WriteInteger(key.CStr(), ValueName.CStr(), GetPosition());
    } catch (...) {
        // The position is not remembered; the dialog closes all the same.
    }
}

void TDialogStrength::TrackBarQualityChange()
{
    if (InfoText.Empty())
        return;
    // The line shows the current position followed by the info text in parentheses.
    LabelInfo->setText(LabelText(MessageText(miStrengthCurrent) + IntToText(GetPosition()) + " (" + InfoText + ")"));
}

void TDialogStrength::SetTexts(AMString caption, AMString name, AMString left, AMString right, AMString info)
{
    setWindowTitle(LabelText(caption));
    LabelName->setText(LabelText(name));
    LabelMin->setText(LabelText(left));
    LabelMax->setText(LabelText(right));
    InfoText = info;
}

void TDialogStrength::SetRange(std::int32_t minimum, std::int32_t maximum)
{
    TrackBarQuality->setMinimum(minimum);
    TrackBarQuality->setMaximum(maximum);
}

void TDialogStrength::SetValueName(const AMString& valueName, std::int32_t defaultPosition)
{
    ValueName = valueName;
    DefaultPosition = defaultPosition;
}

void TDialogStrength::SetPosition(std::int32_t position)
{
    // The track bar keeps a position outside its range at the nearer end.
    TrackBarQuality->SetPosition(position);
}

void TDialogStrength::SetPicture(const PMemBitmap& picture)
{
    ShowPreview(picture, title_);
}

std::int32_t TDialogStrength::GetPosition() const
{
    // The raw slider value, which Run turns into the strength.
    return TrackBarQuality->value();
}
