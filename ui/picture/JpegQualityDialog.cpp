/*
 * Builds and runs the JPEG quality dialog, which shows the picture's label, a fitted preview and a
 * track bar with positions 0 to 10. Execute makes one dialog per call, fills in the label and
 * preview, places it by the owner and runs it modally. When the dialog is shown, FormShow replaces
 * the design position with the one kept in the settings store. When it closes other than by
 * Cancel, FormCloseQuery writes the position back, so the next dialog starts where the last
 * confirmed one ended.
 */
#include "ui/picture/JpegQualityDialog.h"

#include "lib/Containers.h"
#include "lib/Placement.h"
#include "lib/Registry.h"
#include "platform/vcl/qt/builders.h"
#include "platform/vcl/qt/input.h"
#include "platform/vcl/qt/qtext.h"
#include "platform/vcl/qt/windowmap.h"
#include "ui/services/Preference.h"
#include "ui/picture/frame/Previewdialog.h"


#include <algorithm>

namespace {

constexpr const char* kSection = "TDialogJpegQuality";
constexpr const char* kStrength = "strength";

} // namespace

TDialogJpegQuality::TDialogJpegQuality(QWidget* owner) : TForm(owner, "TDialogJpegQuality")
{
    setObjectName("DialogJpegQuality");
    // A tool window: a caption with a close box, no resizing.
    SetCloseBoxOnly(Vcl::cfToolWindow);
    setWindowTitle(QStringLiteral("保存時の画質を選択"));
    setFont(GothicFont(-16));
    setFixedSize(485, 292);

    // Everything lies inside a border of 4 pixels.
    LabelName = Vcl::NewLabel(this, "LabelName", {}, QRect(4, 4, 477, 20));

    PanelImage = CreatePreviewPanel(this, ImageView);
    PanelImage->setGeometry(481 - 208, 32, 208, 123);
    // The picture lies on the view's own grey, as in a picture window.
    ImageView->SetBackColor(clGray);

    LabelMin = Vcl::NewLabel(this, "LabelMin", QStringLiteral("低画質/高圧縮"), QRect(15, 167, 200, 18));
    LabelMax = Vcl::NewLabel(this, "LabelMax", QStringLiteral("高画質/低圧縮"), QRect(470 - 200, 167, 200, 18));
    LabelMax->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    TrackBarQuality = new Vcl::TTrackBar(this);
    TrackBarQuality->setObjectName("TrackBarQuality");
    // Eleven steps; Execute turns each into a quality of ten times the position.
    TrackBarQuality->SetRange(0, 10);
    TrackBarQuality->SetPosition(10);
    TrackBarQuality->SetPageSize(1);
    TrackBarQuality->SetFrequency(1);
    TrackBarQuality->setGeometry(15, 187, 455, 40);

    ButtonOk = Vcl::NewOkButton(this, QRect(323, 259, 75, 25));
    ButtonCancel = Vcl::NewCancelButton(this, QRect(406, 259, 75, 25));
    SetCancelButton(ButtonCancel);
    TrackBarQuality->setFocus();

    connect(this, &TForm::Shown, this, [this] { FormShow(); });
    connect(this, &TForm::CloseQuery, this, [this](bool& canClose) { FormCloseQuery(canClose); });
}

bool TDialogJpegQuality::Execute(QWidget* owner, const AMString& label, PMemBitmap picture, int* quality)
{
    // The shared pointer frees the dialog on every return, whether it was cancelled or confirmed.
    _TK::ASharedPtr<TDialogJpegQuality> dialog(new TDialogJpegQuality(owner));
    dialog->LabelName->setText(QStringFromSjisLossy(std::string_view(label.CStr(), label.Length())));
    if (picture)
        dialog->ImageView->SetPictureZoom(picture, dsAdjust, false);
    PlaceWindow(dialog->Handle(), HandleOfWidget(owner), 11, true);
    if (dialog->ShowModal() == Vcl::mrCancel)
        return false;
    *quality = std::max(1, 10 * dialog->TrackBarQuality->Position());
    return true;
}

// A store that cannot be read leaves the design position 10; a failed write is not reported.
void TDialogJpegQuality::FormShow()
{
    try {
        _TK::ARegistry store(_TK::rrCurrentUser, APreference::SettingsKey().CStr(), _TK::reSjis);
        // A missing entry reads as the maximum, which equals the design position.
        const int position = store.ReadInteger(kSection, kStrength, TrackBarQuality->Max());
        // A stored value outside 0 to 10 is pulled to the nearest end: 15 becomes 10 and -3
        // becomes 0.
        TrackBarQuality->SetPosition(std::clamp(position, TrackBarQuality->Min(), TrackBarQuality->Max()));
    } catch (...) {
    }
}

void TDialogJpegQuality::FormCloseQuery(bool&)
{
    // Cancel keeps the stored position. canClose is never changed, so closing is never refused
    // here.
    if (ModalResult() == Vcl::mrCancel)
        return;
    try {
        _TK::ARegistry store(_TK::rrCurrentUser, APreference::SettingsKey().CStr(), _TK::reSjis);
        store.WriteInteger(kSection, kStrength, TrackBarQuality->Position());
    } catch (...) {
    }
}
