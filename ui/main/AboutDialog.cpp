#include "ui/main/AboutDialog.h"

#include "lib/Appversion.h"
#include "lib/Containers.h"
#include "lib/Placement.h"
#include "platform/vcl/qt/builders.h"
#include "platform/vcl/qt/button.h"
#include "platform/vcl/qt/input.h"
#include "platform/vcl/qt/panel.h"
#include "platform/vcl/qt/qtext.h"

#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QPushButton>

namespace {

// Colours in the 0x00BBGGRR layout of TColor, with red in the low byte: clTeal 0x808000 is green
// and blue at 0x80 with no red, and clNavy 0x800000 is blue alone.
constexpr std::int32_t clSilver = 0xC0C0C0;
constexpr std::int32_t clTeal = 0x808000;
constexpr std::int32_t clNavy = 0x800000;
constexpr std::int32_t clWhite = 0xFFFFFF;

// Every Info label is filled through here, so each one is resized to its text after the text is
// known.
void setText(QLabel* label, const AMString& text)
{
    label->setText(QStringFromSjisLossy(text.CStr()));
    label->adjustSize();
}

// Both info panels share the lowered and raised bevels and the white text; only their background
// colour and bounds differ.
Vcl::TPanel* newInfoPanel(QWidget* parent, const char* name, std::int32_t color, const QRect& bounds)
{
    auto* panel = Vcl::NewPanel(parent, name, bounds, Vcl::bvLowered, Vcl::bvRaised);
    panel->SetColor(color);
    panel->SetFontColor(clWhite);
    return panel;
}

} // namespace

TDialogAbout::TDialogAbout(QWidget* owner) : TForm(owner, "TDialogAbout")
{
    setObjectName(QStringLiteral("DialogAbout"));
    setWindowTitle(QStringLiteral(u"バージョン情報"));
    SetCloseBoxOnly(Vcl::cfToolWindow);
    setFont(GothicFont(-13));
    setAutoFillBackground(true);
    // autoFillBackground, set above, makes Qt paint the palette's Window colour, so the dialog
    // shows silver rather than the style's window colour.
    QPalette p = palette();
    p.setColor(QPalette::Window, Vcl::QColorOfTColor(clSilver));
    p.setColor(QPalette::WindowText, Qt::black);
    setPalette(p);

    PanelAppInfo = newInfoPanel(this, "PanelAppInfo", clTeal, QRect(8, 8, 454, 81));
    ImageMainIcon = Vcl::NewLabel(PanelAppInfo, "ImageMainIcon", {}, QRect(18, 24, 32, 32));
    ImageMainIcon->setPixmap(QGuiApplication::windowIcon().pixmap(32, 32));
    InfoAppName = Vcl::NewLabel(PanelAppInfo, "InfoAppName", {}, QPoint(68, 12));
    LabelAppVersion = Vcl::NewLabel(PanelAppInfo, "LabelAppVersion", QStringLiteral(u"バージョン"), QPoint(68, 34));
    InfoAppVersion = Vcl::NewLabel(PanelAppInfo, "InfoAppVersion", {}, QPoint(140, 34));
    InfoCopyright = Vcl::NewLabel(PanelAppInfo, "InfoCopyright", {}, QPoint(68, 56));

    ButtonSystemInfo = Vcl::NewButton(this, "ButtonSystemInfo", QStringLiteral(u"システム情報"), QRect(8, 97, 88, 21));
    // x = 470 − 8 − 88 = 374 puts the button's right edge at 462, the same edge as the panels (8 +
    // 454), leaving the same 8-pixel margin on both sides.
    ButtonOk = Vcl::NewOkButton(this, QRect(470 - 8 - 88, 97, 88, 21));
    // The only button closes the box, so Escape ends it as it ends every other dialog.
    ButtonOk->SetCancel(true);
    SetCancelButton(ButtonOk);

    // y = 126 is 8 pixels below the button row (97 + 21 = 118); the panel is 97 high, so unfolded
    // it ends at 223.
    PanelSystemInfo = newInfoPanel(this, "PanelSystemInfo", clNavy, QRect(8, 126, 454, 97));
    LabelOsName = Vcl::NewLabel(PanelSystemInfo, "LabelOsName", QStringLiteral(u"オペレーティングシステム"), QPoint(68, 12));
    InfoOsName = Vcl::NewLabel(PanelSystemInfo, "InfoOsName", {}, QPoint(240, 12));
    LabelOsVersion = Vcl::NewLabel(PanelSystemInfo, "LabelOsVersion", QStringLiteral(u"バージョン"), QPoint(68, 32));
    InfoOsVersion = Vcl::NewLabel(PanelSystemInfo, "InfoOsVersion", {}, QPoint(240, 32));
    LabelComputerName =
        Vcl::NewLabel(PanelSystemInfo, "LabelComputerName", QStringLiteral(u"コンピューター名"), QPoint(68, 52));
    InfoComputerName = Vcl::NewLabel(PanelSystemInfo, "InfoComputerName", {}, QPoint(240, 52));
    LabelComputerUser = Vcl::NewLabel(PanelSystemInfo, "LabelComputerUser", QStringLiteral(u"ユーザー名"), QPoint(68, 72));
    InfoComputerUser = Vcl::NewLabel(PanelSystemInfo, "InfoComputerUser", {}, QPoint(240, 72));

    connect(ButtonSystemInfo, &QPushButton::clicked, this, [this] { ButtonSystemInfoClick(); });

    // Nothing in the constructor catches, so a failure to read the version block leaves the
    // constructor by its exception before any dialog is shown.
    AAppVersion version(AFileName::ModuleFileName(nullptr));
    setText(InfoAppName, version.FileDescription());
    setText(InfoAppVersion, version.ProductVersion());
    setText(InfoCopyright, version.LegalCopyright());
    setText(InfoOsName, version.GetOSName());
    // The system version is joined as major.minor.build; for example major 10, minor 0 and build
    // 19045 give "10.0.19045".
    setText(InfoOsVersion, version.GetOSMajorText() + "." + version.GetOSMinorText() + "." + version.GetOSBuildText());
    setText(InfoComputerName, GetComputerNameText());
    setText(InfoComputerUser, GetUserNameText());

    // Folded: the dialog ends just below the button row.
    SetClientHeight(PanelSystemInfo->y() - 5);
}

TDialogAbout::~TDialogAbout() = default;

// The dialog is placed relative to the owner's handle, or to handle 0 without an owner, before
// ShowModal blocks until it closes.
void TDialogAbout::Execute(Vcl::TForm* owner)
{
    _TK::ASharedPtr<TDialogAbout> dialog(new TDialogAbout(owner));
    PlaceWindow(dialog->Handle(), owner ? owner->Handle() : 0, 11, true);
    dialog->ShowModal();
}

void TDialogAbout::ButtonSystemInfoClick()
{
    // The folded height is exactly the panel's top minus 5, so this equality tells the state: with
    // the panel at 126 the folded client is 121 high and the unfolded one 126 + 97 + 5 = 228.
    const int top = PanelSystemInfo->y();
    if (ClientHeight() == top - 5)
        SetClientHeight(top + PanelSystemInfo->height() + 5);
    else
        SetClientHeight(top - 5);
}

// setFixedSize keeps the width at 470 and stops the user from resizing, so only this method
// changes the height.
void TDialogAbout::SetClientHeight(int height)
{
    setFixedSize(470, height);
}
