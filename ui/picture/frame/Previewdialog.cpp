#include "ui/picture/frame/Previewdialog.h"

#include "platform/vcl/qt/input.h"
#include "platform/vcl/qt/qtext.h"
#include "ui/picture/frame/Failuremessage.h"

#include <QPalette>

#include <exception>

namespace {

constexpr int kClientWidth = 485;
constexpr int kBorderWidth = 4;
constexpr int kLabelHeight = 16;
constexpr int kSpacerHeight = 7;
constexpr int kBottomHeight = 31;
constexpr int kBottomBorder = 2;
constexpr int kBottomRightWidth = 218;

QFrame* panel(QWidget* parent, const char* name, int shape, int shadow, int lineWidth)
{
    auto* p = new QFrame(parent);
    p->setObjectName(name);
    p->setFrameStyle(shape | shadow);
    p->setLineWidth(lineWidth);
    return p;
}

} // namespace

QFrame* CreatePreviewPanel(QWidget* parent, TFramePainter*& view)
{
    // A lowered outer and a raised inner bevel: an etched line of two pixels.
    QFrame* p = panel(parent, "PanelImage", QFrame::Box, QFrame::Sunken, 1);
    p->resize(208, 123);
    view = new TFramePainter(p);
    view->setObjectName("ImageView");
    view->setFocusPolicy(Qt::NoFocus);
    view->setGeometry(2, 2, 208 - 4, 123 - 4);
    SetFaceBackground(*view);
    return p;
}

void SetFaceBackground(TFramePainter& frame)
{
    const QColor face = frame.parentWidget()->palette().color(QPalette::Window);
    frame.SetBackColor(face.red() | (face.green() << 8) | (face.blue() << 16));
}

TPreviewDialog::TPreviewDialog(QWidget* owner, const char* className, int clientHeight) : TForm(owner, className)
{
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFont(GothicFont(-16));
    setFixedSize(kClientWidth, clientHeight);

    LabelName = new QLabel(this);
    LabelName->setObjectName("LabelName");
    LabelSpacer1 = new QLabel(this);
    LabelSpacer1->setObjectName("LabelSpacer1");
    // A raised bevel of 6 and a border of 6: the controls keep 12 pixels from the panel's edge.
    PanelClient = panel(this, "PanelClient", QFrame::Panel, QFrame::Raised, 6);
    PanelImage = CreatePreviewPanel(PanelClient, ImageView);
    PanelImage->setGeometry(251, 20, 208, 123);

    PanelBottom = panel(this, "PanelBottom", QFrame::NoFrame, QFrame::Plain, 0);
    PanelBottomClient = panel(PanelBottom, "PanelBottomClient", QFrame::NoFrame, QFrame::Plain, 0);
    PanelBottomRight = panel(PanelBottom, "PanelBottomRight", QFrame::NoFrame, QFrame::Plain, 0);
    ButtonOk = new Vcl::TButton("OK", PanelBottomRight);
    ButtonOk->setObjectName("ButtonOk");
    ButtonOk->SetDefault(true);
    ButtonOk->SetModalResult(Vcl::mrOk);
    ButtonOk->setGeometry(0, 0, 108, 26);
    ButtonCancel = new Vcl::TButton("Cancel", PanelBottomRight);
    ButtonCancel->setObjectName("ButtonCancel");
    ButtonCancel->SetCancel(true);
    ButtonCancel->SetModalResult(Vcl::mrCancel);
    ButtonCancel->setGeometry(109, 0, 109, 26);
    SetCancelButton(ButtonCancel);

    AlignControls();
}

TPreviewDialog::~TPreviewDialog() = default;

void TPreviewDialog::AlignControls()
{
    const int inner = kClientWidth - 2 * kBorderWidth;
    int top = kBorderWidth;
    // Hidden controls take no room; the widgets are not shown yet, so their own flag tells.
    if (!LabelName->isHidden()) {
        LabelName->setGeometry(kBorderWidth, top, inner, kLabelHeight);
        top += kLabelHeight;
    }
    if (!LabelSpacer1->isHidden()) {
        LabelSpacer1->setGeometry(kBorderWidth, top, inner, kSpacerHeight);
        top += kSpacerHeight;
    }
    const int bottom = height() - kBorderWidth - kBottomHeight;
    PanelBottom->setGeometry(kBorderWidth, bottom, inner, kBottomHeight);
    const int rowHeight = kBottomHeight - 2 * kBottomBorder;
    PanelBottomRight->setGeometry(inner - kBottomBorder - kBottomRightWidth, kBottomBorder, kBottomRightWidth,
                                  rowHeight);
    PanelBottomClient->setGeometry(kBottomBorder, kBottomBorder, inner - 2 * kBottomBorder - kBottomRightWidth,
                                   rowHeight);
    PanelClient->setGeometry(kBorderWidth, top, inner, bottom - top);
}

bool ShowPreviewPicture(TFramePainter& frame, const std::function<PMemBitmap()>& take, HWND owner,
                        const AMString& title)
{
    const PMemBitmap previous = frame.Bitmap;
    const auto zoom = static_cast<DisplaySize>(frame.Zoom);
    bool touched = false;
    std::exception_ptr failure;
    try {
        const PMemBitmap picture = take();
        touched = true;
        frame.SetPictureZoom(picture, dsAdjust, false);
        return true;
    } catch (...) {
        failure = std::current_exception();
    }
    if (touched) {
        try {
            frame.SetPictureZoom(previous, zoom, false);
        } catch (...) {
            try {
                frame.SetPictureZoom(PMemBitmap(), dsAdjust, false);
            } catch (...) {
            }
        }
    }
    ShowOperationFailure(owner, title, failure);
    return false;
}

bool TPreviewDialog::ShowPreview(const PMemBitmap& picture, const AMString& title)
{
    if (!picture)
        return true;
    return ShowPreviewPicture(*ImageView, [&picture] { return picture; }, Handle(), title);
}

void TPreviewDialog::PutButtonsLastInTabOrder(QWidget* last)
{
    setTabOrder(last, ButtonOk);
    setTabOrder(ButtonOk, ButtonCancel);
}

QString LabelText(const AMString& sjis)
{
    return QStringFromSjisLossy(std::string_view(sjis.CStr(), sjis.Length()));
}
