/*
 * Builds the preferences dialog's five tab pages and wires them to the program's preferences. The
 * constructor creates every control at a fixed place and fills the help memos once through
 * FormCreate. Each showing loads the controls from APreference in FormShow. Each close writes them
 * back in FormCloseQuery, whatever button or box closed it. The undo depth is written only if the
 * up-down moved since it was shown.
 */
#include "ui/main/SetupDialog.h"

#include "platform/vcl/qt/builders.h"
#include "platform/vcl/qt/button.h"
#include "platform/vcl/qt/input.h"
#include "platform/vcl/qt/panel.h"
#include "platform/vcl/qt/qtext.h"
#include "platform/vcl/qt/updown.h"
#include "ui/colorpicker/ColorSelectionForm.h"
#include "ui/services/Messagetext.h"
#include "ui/services/Preference.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// A page: the tab sheet and the client panel that holds its controls at fixed places.
Vcl::TPanel* newPage(Vcl::TPageControl* pages, QWidget*& sheet, const char16_t* caption, const char* panelName)
{
    // Each sheet is filled by a single raised panel through a zero-margin layout, so the pages'
    // controls are placed in panel coordinates.
    sheet = pages->AddPage(QString::fromUtf16(caption));
    auto* panel = Vcl::NewPanel(sheet, panelName, Vcl::bvRaised);
    panel->SetBevelWidth(6);
    panel->SetBorderWidth(6);
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(panel);
    return panel;
}

QPlainTextEdit* newHelp(QWidget* parent)
{
    auto* memo = new QPlainTextEdit(parent);
    // Every page's help memo takes the same place below that page's controls.
    memo->setGeometry(56, 138, 488, 185);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return memo;
}

// A help text of the message table in a memo: its CR LF line breaks become the memo's own.
QString memoText(const AMString& text)
{
    // The message table holds Shift-JIS text; characters the lossy conversion cannot map do not
    // stop the memo from being filled.
    QString s = QStringFromSjisLossy(text.CStr());
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return s;
}

void uncheck(QRadioButton* button)
{
    // An exclusive button cannot be unchecked by itself; "none checked" is a state this page can show.
    button->setAutoExclusive(false);
    button->setChecked(false);
    button->setAutoExclusive(true);
}

} // namespace

TDialogSetup::TDialogSetup(QWidget* owner) : TForm(owner, "TDialogSetup")
{
    setObjectName(QStringLiteral("DialogSetup"));
    setWindowTitle(QStringLiteral(u"設定"));
    SetCloseBoxOnly(Vcl::cfToolWindow);
    setFont(GothicFont(-13));
    setFixedSize(612, 418);

    // Close carries the OK result, but no Cancel exists and the close handler writes the
    // preferences on any close.
    std::tie(PanelBottom, PanelBottomClient, PanelBottomRight) = Vcl::MakeButtonRow(this, 29, 4, 89);
    ButtonClose = Vcl::NewButton(PanelBottomRight, "ButtonClose", QStringLiteral("Close"), QRect(1, 0, 88, 21));
    ButtonClose->SetModalResult(Vcl::mrOk);
    PageControl = new Vcl::TPageControl(this, Vcl::tsFlatButtons);

    PanelUndoClient = newPage(PageControl, SheetUndo, u"元に戻す", "PanelUndoClient");
    CheckUndoFinite = Vcl::NewCheckBox(PanelUndoClient, "CheckUndoFinite",
                                       QStringLiteral(u"アンドゥバッファの大きさに制限を設ける"), QPoint(56, 32));
    LabelUndo = Vcl::NewLabel(PanelUndoClient, "LabelUndo", QStringLiteral(u"アンドゥバッファの大きさ"), QPoint(80, 76));
    // The edit takes no typing; the up-down sets its text, starting at 5 within 1 to 20 until
    // FormShow sets the stored depth.
    EditUndo = Vcl::NewEdit(PanelUndoClient, "EditUndo", QRect(240, 72, 45, 21), QStringLiteral("5"));
    EditUndo->setReadOnly(true);
    EditUndo->setFocusPolicy(Qt::ClickFocus); // no tab stop
    UpDownUndo = new Vcl::TUpDown(PanelUndoClient);
    UpDownUndo->SetRange(1, 20);
    UpDownUndo->SetPosition(5);
    UpDownUndo->SetAssociate(EditUndo);
    HelpUndo = newHelp(PanelUndoClient);

    PanelMemoryClient = newPage(PageControl, SheetMemory, u"メモリー管理", "PanelMemoryClient");
    RadioMemSystem =
        Vcl::NewRadioButton(PanelMemoryClient, "RadioMemSystem", QStringLiteral(u"Windows に任せる"), QPoint(56, 24));
    RadioMemFileExp = Vcl::NewRadioButton(PanelMemoryClient, "RadioMemFileExp", QStringLiteral(u"ファイルに書き出す"),
                                          QPoint(56, 60));
    RadioMemFileCmp = Vcl::NewRadioButton(PanelMemoryClient, "RadioMemFileCmp",
                                          QStringLiteral(u"ファイルに圧縮して書き出す"), QPoint(56, 96));
    // Only a starting state; FormShow checks the stored mode, or none, on every showing.
    RadioMemSystem->setChecked(true);
    HelpMemory = newHelp(PanelMemoryClient);

    PanelOpenClient = newPage(PageControl, SheetOpen, u"開く/保存する", "PanelOpenClient");
    CheckOpenPictureDialog =
        Vcl::NewCheckBox(PanelOpenClient, "CheckOpenPictureDialog",
                         QStringLiteral(u"「開く/保存する」で画像を表示するダイアログボックスを使う"), QPoint(56, 32));
    CheckAllowMultiOpen = Vcl::NewCheckBox(PanelOpenClient, "CheckAllowMultiOpen",
                                           QStringLiteral(u"一つの画像を重複して開けるようにする"), QPoint(56, 76));
    HelpOpen = newHelp(PanelOpenClient);

    PanelColorModify = newPage(PageControl, SheetColorModify, u"色合いの変更", "PanelColorModify");
    CheckColorModify =
        Vcl::NewCheckBox(PanelColorModify, "CheckColorModify", QStringLiteral(u"画像情報を表示する"), QPoint(56, 56));
    HelpColorModify = newHelp(PanelColorModify);

    PanelColorClient = newPage(PageControl, SheetColor, u"色", "PanelColorClient");
    ButtonSelBgcolor =
        Vcl::NewButton(PanelColorClient, "ButtonSelBgcolor", QStringLiteral(u"背景色選択"), QRect(56, 40, 150, 25));
    // Starts 8 pixels to the right of the 150-wide button at x 56, so at x 214, level with it.
    PanelBgcolor = Vcl::NewPanel(PanelColorClient, "PanelBgcolor", QRect(56 + 150 + 8, 40, 317, 25), Vcl::bvLowered,
                                 Vcl::bvRaised);
    // Set only at construction, so a dialog shown again opens on the page that was active when it
    // last closed.
    PageControl->SetActivePage(SheetUndo);

    // The page control takes all spare height; the button row keeps its own height at the bottom.
    auto* form = new QVBoxLayout(this);
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(0);
    form->addWidget(PageControl, 1);
    form->addWidget(PanelBottom);

    // The toggled signal also fires when FormShow changes the box's state, keeping the depth
    // controls' visibility in step.
    connect(CheckUndoFinite, &QCheckBox::toggled, this, [this] { CheckUndoFiniteClick(); });
    connect(ButtonSelBgcolor, &QPushButton::clicked, this, [this] { ButtonSelBgcolorClick(); });
    connect(this, &TForm::Shown, this, [this] { FormShow(); });
    connect(this, &TForm::CloseQuery, this, [this](bool& canClose) { FormCloseQuery(canClose); });
    // Called last, because it needs every help memo built.
    FormCreate();
}

TDialogSetup::~TDialogSetup() = default;

void TDialogSetup::FormCreate()
{
    // Each memo gets the message-table text of the index paired with it; the pairs' order does not
    // matter.
    const std::pair<QPlainTextEdit*, int> helps[] = {
        {HelpUndo, 118}, {HelpOpen, 119}, {HelpMemory, 120}, {HelpColorModify, 121}};
    for (const auto& [memo, index] : helps) {
        memo->setPlainText(memoText(MessageText(index)));
        // Set after the text, so the user can scroll and select but not edit the help.
        memo->setReadOnly(true);
    }
}

void TDialogSetup::FormShow()
{
    const APreference* p = APreference::Instance();
    UpDownUndo->SetPosition(p->UndoBuffer);
    // Read back after setting, so it is the depth as shown: a stored 50 shows as 20, and 20 is
    // recorded here.
    shownUndoPosition_ = UpDownUndo->Position();
    CheckUndoFinite->setChecked(!p->UndoInfinite);
    // Called directly, because setChecked emits nothing when the box already had the stored state.
    CheckUndoFiniteClick();
    CheckOpenPictureDialog->setChecked(p->UsePictureDialog);
    // The radio at index MemoryType is checked and the others are unchecked one by one. With a
    // stored mode outside 0 to 2, for example 3, none is shown checked.
    QRadioButton* const memory[] = {RadioMemSystem, RadioMemFileExp, RadioMemFileCmp};
    for (int mode = 0; mode < 3; ++mode) {
        if (p->MemoryType == mode)
            memory[mode]->setChecked(true);
        else
            uncheck(memory[mode]);
    }
    CheckAllowMultiOpen->setChecked(p->AllowMultiOpen);
    // A stored colour code with a high byte is shown, and stored back, as the colour of its low bytes.
    PanelBgcolor->SetColor(p->BackgroundColor());
    CheckColorModify->setChecked(p->ColorFullDialog);
}

// Hiding the depth controls keeps their value; FormCloseQuery still compares it and writes it if
// it moved.
void TDialogSetup::CheckUndoFiniteClick()
{
    const bool finite = CheckUndoFinite->isChecked();
    LabelUndo->setVisible(finite);
    EditUndo->setVisible(finite);
    UpDownUndo->setVisible(finite);
}

void TDialogSetup::ButtonSelBgcolorClick()
{
    // The picker starts from the colour shown; the preference itself changes only when the dialog
    // closes.
    TColor color = PanelBgcolor->Color();
    if (TFormColorSelection::Execute(this, color))
        PanelBgcolor->SetColor(color);
}

// canClose is never cleared, so the dialog closes every time after writing.
void TDialogSetup::FormCloseQuery(bool&)
{
    APreference* p = APreference::Instance();
    // The up-down cannot show a stored depth outside 1 to 20: that depth stays unless the user moved it.
    if (UpDownUndo->Position() != shownUndoPosition_)
        p->UndoBuffer = UpDownUndo->Position();
    // Depth and limit are stored apart: unchecking the box keeps the depth for a later check.
    p->UndoInfinite = !CheckUndoFinite->isChecked();
    p->UsePictureDialog = CheckOpenPictureDialog->isChecked();
    // With no radio checked, the stored mode is left as it was, so an unknown mode such as 3
    // survives a visit.
    if (RadioMemSystem->isChecked())
        p->MemoryType = 0;
    else if (RadioMemFileExp->isChecked())
        p->MemoryType = 1;
    else if (RadioMemFileCmp->isChecked())
        p->MemoryType = 2;
    p->AllowMultiOpen = CheckAllowMultiOpen->isChecked();
    p->BgColor = PanelBgcolor->Color();
    p->ColorFullDialog = CheckColorModify->isChecked();
}
