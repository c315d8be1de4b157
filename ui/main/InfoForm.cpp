/*
 * Builds the information form with layouts: a bevelled client panel holds a horizontal splitter,
 * with the read-only report memo on the left and a picture frame on the right, above a bottom row
 * with a single Close button. SetReport fills the memo from a Shift-JIS report. MakePictureReport
 * builds such a report one CR LF line at a time from message texts, so the two meet on that line
 * format. Nothing here puts a picture into ImageView.
 */
#include "ui/main/InfoForm.h"

#include "platform/vcl/qt/input.h"
#include "platform/vcl/qt/builders.h"
#include "ui/services/Messagetext.h"
#include "ui/picture/frame/Previewdialog.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <tuple>

TFormInfo::TFormInfo(QWidget* owner) : TForm(owner, "TFormInfo")
{
    setObjectName("FormInfo");
    setWindowTitle(QStringLiteral("情報"));
    SetCloseBoxOnly(Vcl::cfDialog);
    // The report's labels line up only in a font whose full-width blank is two half-width columns.
    setFont(GothicFixedFont(-13));
    // The design size; the splitter's initial widths below are worked out from its 600-pixel
    // width.
    resize(600, 300);

    auto* form = new QVBoxLayout(this);
    form->setContentsMargins(4, 4, 4, 4);
    form->setSpacing(0);

    PanelClient = Vcl::NewPanel(this, "PanelClient", Vcl::bvRaised);
    PanelClient->SetBevelWidth(6);
    PanelClient->SetBorderWidth(6);
    auto* client = new QHBoxLayout(PanelClient);
    client->setContentsMargins(0, 0, 0, 0);
    client->setSpacing(0);
    Splitter = new QSplitter(Qt::Horizontal, PanelClient);
    Splitter->setObjectName("Splitter");
    Splitter->setHandleWidth(3);
    Splitter->setChildrenCollapsible(false);
    Memo = new QPlainTextEdit(Splitter);
    Memo->setObjectName("Memo");
    Memo->setReadOnly(true);
    Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The memo in the form's colour.
    QPalette memo = Memo->palette();
    memo.setColor(QPalette::Base, palette().color(QPalette::Window));
    Memo->setPalette(memo);
    PanelImage = Vcl::NewPanel(Splitter, "PanelImage", Vcl::bvLowered, Vcl::bvRaised);
    auto* image = new QHBoxLayout(PanelImage);
    image->setContentsMargins(0, 0, 0, 0);
    image->setSpacing(0);
    ImageView = new TFramePainter(PanelImage);
    ImageView->setObjectName("ImageView");
    ImageView->setFocusPolicy(Qt::NoFocus);
    SetFaceBackground(*ImageView);
    image->addWidget(ImageView);
    Splitter->addWidget(Memo);
    Splitter->addWidget(PanelImage);
    // On resize the memo takes all the growth and the preview keeps its width.
    Splitter->setStretchFactor(0, 1);
    Splitter->setStretchFactor(1, 0);
    // 600 − 2·4 for the form margins − 2·12 for the panel's bevel and border of 6 each on both
    // sides − 3 for the handle − 151 leaves 414 for the memo, and the preview gets 151.
    Splitter->setSizes({600 - 2 * 4 - 2 * 12 - 3 - 151, 151});
    client->addWidget(Splitter);
    form->addWidget(PanelClient, 1);

    std::tie(PanelBottom, PanelBottomClient, PanelBottomRight) = Vcl::MakeButtonRow(this, 29, 4, 88);
    ButtonClose = Vcl::NewButton(PanelBottomRight, "ButtonClose", QStringLiteral("Close"), QRect(0, 0, 88, 21));
    // Close is both the default and the cancel button and carries mrCancel, so Enter, Escape and a
    // click all end the form with the cancel result.
    ButtonClose->SetDefault(true);
    ButtonClose->SetCancel(true);
    ButtonClose->SetModalResult(Vcl::mrCancel);
    SetCancelButton(ButtonClose);
    form->addWidget(PanelBottom);
}

TFormInfo::~TFormInfo() = default;

void TFormInfo::SetReport(const AMString& report)
{
    // The memo keeps its lines; Qt breaks them at the line feeds alone.
    QString text = LabelText(report);
    text.remove(QChar('\r'));
    Memo->setPlainText(text);
}

AMString MakePictureReport(std::int32_t number, const AMString& fileName, std::int32_t width, std::int32_t height,
                           std::uint8_t colorMode, std::uint32_t colors)
{
    // Sides are positive in every picture; the count of a large one needs more than 32 bits.
    const std::uint64_t pixels = std::uint64_t(std::max(width, 0)) * std::uint64_t(std::max(height, 0));
    // ColorModeMessage gives a negative value for a mode it does not know, and the report then
    // names the mode as unknown.
    const int mode = ColorModeMessage(colorMode);
    AMString report;
    report += MessageText(miInfoNumber) + IntToText(number) + "\r\n";
    report += MessageText(miInfoName) + fileName + "\r\n";
    // The sides go through the 32-bit formatter and the pixel count through the 64-bit one, each
    // grouped by 3 digits.
    report += MessageText(miInfoSize) + IntToText(width, 3) + " * " + IntToText(height, 3) + " " + MessageText(miInfoPixels) + " (" +
              UInt64ToText(pixels, 3) + " " + MessageText(miInfoPixelCount) + ")\r\n";
    report += MessageText(miInfoMode) + MessageText(mode < 0 ? miModeUnknown : mode) + "\r\n";
    report += MessageText(miInfoColors) + UIntToText(colors, 3) + " " + MessageText(miInfoColorCount) + "\r\n";
    return report;
}
