#include "ui/main/SetupDialog.h"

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
Vcl::TPanel* newPage(Vcl::TPageControl* pages, QWidget*& sheet, const char16_t* caption)
{
    sheet = pages->AddPage(QString::fromUtf16(caption));
    auto* panel = new Vcl::TPanel(sheet);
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
    memo->setGeometry(56, 138, 488, 185);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return memo;
}

template <class Button>
Button* newButton(const char16_t* caption, QWidget* parent, int left, int top)
{
    auto* button = new Button(QString::fromUtf16(caption), parent);
    button->move(left, top);
    button->adjustSize();
    return button;
}

// A help text of the message table in a memo: its CR LF line breaks become the memo's own.
QString memoText(const AMString& text)
{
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
    // A tool window: a small caption with the close box only.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFont(GothicFont(-13));
    setFixedSize(612, 418);

    std::tie(PanelBottom, PanelBottomClient, PanelBottomRight) = Vcl::MakeButtonRow(this, 29, 4, 89);
    ButtonClose = new Vcl::TButton(QStringLiteral("Close"), PanelBottomRight);
    ButtonClose->setGeometry(1, 0, 88, 21);
    ButtonClose->SetModalResult(Vcl::mrOk);
    PageControl = new Vcl::TPageControl(this, Vcl::tsFlatButtons);

    PanelUndoClient = newPage(PageControl, SheetUndo, u"元に戻す");
    CheckUndoFinite = newButton<QCheckBox>(u"アンドゥバッファの大きさに制限を設ける", PanelUndoClient, 56, 32);
    LabelUndo = new QLabel(QStringLiteral(u"アンドゥバッファの大きさ"), PanelUndoClient);
    LabelUndo->move(80, 76);
    LabelUndo->adjustSize();
    EditUndo = new QLineEdit(QStringLiteral("5"), PanelUndoClient);
    EditUndo->setGeometry(240, 72, 45, 21);
    EditUndo->setReadOnly(true);
    EditUndo->setFocusPolicy(Qt::ClickFocus); // no tab stop
    UpDownUndo = new Vcl::TUpDown(PanelUndoClient);
    UpDownUndo->SetRange(1, 20);
    UpDownUndo->SetPosition(5);
    UpDownUndo->SetAssociate(EditUndo);
    HelpUndo = newHelp(PanelUndoClient);

    PanelMemoryClient = newPage(PageControl, SheetMemory, u"メモリー管理");
    RadioMemSystem = newButton<QRadioButton>(u"Windows に任せる", PanelMemoryClient, 56, 24);
    RadioMemFileExp = newButton<QRadioButton>(u"ファイルに書き出す", PanelMemoryClient, 56, 60);
    RadioMemFileCmp = newButton<QRadioButton>(u"ファイルに圧縮して書き出す", PanelMemoryClient, 56, 96);
    RadioMemSystem->setChecked(true);
    HelpMemory = newHelp(PanelMemoryClient);

    PanelOpenClient = newPage(PageControl, SheetOpen, u"開く/保存する");
    CheckOpenPictureDialog =
        newButton<QCheckBox>(u"「開く/保存する」で画像を表示するダイアログボックスを使う", PanelOpenClient, 56, 32);
    CheckAllowMultiOpen = newButton<QCheckBox>(u"一つの画像を重複して開けるようにする", PanelOpenClient, 56, 76);
    HelpOpen = newHelp(PanelOpenClient);

    PanelColorModify = newPage(PageControl, SheetColorModify, u"色合いの変更");
    CheckColorModify = newButton<QCheckBox>(u"画像情報を表示する", PanelColorModify, 56, 56);
    HelpColorModify = newHelp(PanelColorModify);

    PanelColorClient = newPage(PageControl, SheetColor, u"色");
    ButtonSelBgcolor = newButton<Vcl::TButton>(u"背景色選択", PanelColorClient, 56, 40);
    ButtonSelBgcolor->resize(150, 25);
    PanelBgcolor = new Vcl::TPanel(PanelColorClient, Vcl::bvLowered, Vcl::bvRaised);
    PanelBgcolor->setGeometry(56 + 150 + 8, 40, 317, 25);
    PageControl->SetActivePage(SheetUndo);

    auto* form = new QVBoxLayout(this);
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(0);
    form->addWidget(PageControl, 1);
    form->addWidget(PanelBottom);

    connect(CheckUndoFinite, &QCheckBox::toggled, this, [this] { CheckUndoFiniteClick(); });
    connect(ButtonSelBgcolor, &QPushButton::clicked, this, [this] { ButtonSelBgcolorClick(); });
    connect(this, &TForm::Shown, this, [this] { FormShow(); });
    connect(this, &TForm::CloseQuery, this, [this](bool& canClose) { FormCloseQuery(canClose); });
    FormCreate();
}

TDialogSetup::~TDialogSetup() = default;

void TDialogSetup::FormCreate()
{
    const std::pair<QPlainTextEdit*, int> helps[] = {
        {HelpUndo, 118}, {HelpOpen, 119}, {HelpMemory, 120}, {HelpColorModify, 121}};
    for (const auto& [memo, index] : helps) {
        memo->setPlainText(memoText(MessageText(index)));
        memo->setReadOnly(true);
    }
}

void TDialogSetup::FormShow()
{
    const APreference* p = APreference::Instance();
    UpDownUndo->SetPosition(p->UndoBuffer);
    shownUndoPosition_ = UpDownUndo->Position();
    CheckUndoFinite->setChecked(!p->UndoInfinite);
    CheckUndoFiniteClick();
    CheckOpenPictureDialog->setChecked(p->UsePictureDialog);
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

void TDialogSetup::CheckUndoFiniteClick()
{
    const bool finite = CheckUndoFinite->isChecked();
    LabelUndo->setVisible(finite);
    EditUndo->setVisible(finite);
    UpDownUndo->setVisible(finite);
}

void TDialogSetup::ButtonSelBgcolorClick()
{
    TColor color = PanelBgcolor->Color();
    if (TFormColorSelection::Execute(this, color))
        PanelBgcolor->SetColor(color);
}

void TDialogSetup::FormCloseQuery(bool&)
{
    APreference* p = APreference::Instance();
    // The up-down cannot show a stored depth outside 1 to 20: that depth stays unless the user moved it.
    if (UpDownUndo->Position() != shownUndoPosition_)
        p->UndoBuffer = UpDownUndo->Position();
    p->UndoInfinite = !CheckUndoFinite->isChecked();
    p->UsePictureDialog = CheckOpenPictureDialog->isChecked();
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
