/*
 * Builds the frame shared by the preview dialogs and shows pictures in their previews. The
 * constructor creates the label row, the client panel with its preview panel and the button row,
 * then calls AlignControls. AlignControls stacks the visible labels from the top, pins the button
 * row to the bottom and gives the client panel whatever height is left between them.
 * ShowPreviewPicture fits a picture into a preview frame. If showing it fails after the picture
 * was obtained, the frame goes back to its former picture and zoom. LabelText converts Shift-JIS
 * text for display.
 */
#include "ui/picture/frame/Previewdialog.h"

#include "platform/vcl/qt/builders.h"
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
constexpr int kPreviewWidth = 208;
constexpr int kPreviewHeight = 123;
constexpr int kClientBevel = 6;

} // namespace

Vcl::TPanel* CreatePreviewPanel(QWidget* parent, TFramePainter*& view)
{
    // A lowered outer and a raised inner bevel of one pixel each; the view fills the rest.
    Vcl::TPanel* p = Vcl::NewPanel(parent, "PanelImage", Vcl::bvLowered, Vcl::bvRaised);
    p->resize(kPreviewWidth, kPreviewHeight);
    view = new TFramePainter(p);
    view->setObjectName("ImageView");
    view->setFocusPolicy(Qt::NoFocus);
    view->setGeometry(p->contentsRect());
    SetFaceBackground(*view);
    return p;
}

void SetFaceBackground(TFramePainter& frame)
{
    const QColor face = frame.parentWidget()->palette().color(QPalette::Window);
    // TColor is 0x00BBGGRR, so red goes in the low byte and blue is shifted up 16 bits.
    frame.SetBackColor(face.red() | (face.green() << 8) | (face.blue() << 16));
}

TPreviewDialog::TPreviewDialog(QWidget* owner, const char* className, int clientHeight) : TForm(owner, className)
{
    SetCloseBoxOnly(Vcl::cfToolWindow);
    setFont(GothicFont(-16));
    // The size is fixed before the layout below, because AlignControls derives the button row's
    // place from height().
    setFixedSize(kClientWidth, clientHeight);

    LabelName = Vcl::NewLabel(this, "LabelName");
    LabelSpacer1 = Vcl::NewLabel(this, "LabelSpacer1");
    // A raised bevel of 6 and a border of 6: the controls keep 12 pixels from the panel's edge.
    PanelClient = Vcl::NewPanel(this, "PanelClient", Vcl::bvRaised);
    PanelClient->SetBevelWidth(kClientBevel);
    PanelClient->SetBorderWidth(kClientBevel);
    PanelImage = CreatePreviewPanel(PanelClient, ImageView);
    PanelImage->setGeometry(251, 20, kPreviewWidth, kPreviewHeight);

    PanelBottom = Vcl::NewPanel(this, "PanelBottom");
    PanelBottom->SetBorderWidth(kBottomBorder);
    PanelBottomClient = Vcl::NewPanel(PanelBottom, "PanelBottomClient");
    PanelBottomRight = Vcl::NewPanel(PanelBottom, "PanelBottomRight");
    ButtonOk = Vcl::NewOkButton(PanelBottomRight, QRect(0, 0, 108, 26));
    ButtonCancel = Vcl::NewCancelButton(PanelBottomRight, QRect(109, 0, 109, 26));
    SetCancelButton(ButtonCancel);

    // Runs once every control exists; a dialog that later hides a label calls it again.
    AlignControls();
}

TPreviewDialog::~TPreviewDialog() = default;

void TPreviewDialog::AlignControls()
{
    // 485 - 2 * 4 = 477 pixels between the dialog's borders.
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
    // For example, a client height of 200 puts the button row at 200 - 4 - 31 = 165, reaching down
    // to 196.
    const int bottom = height() - kBorderWidth - kBottomHeight;
    PanelBottom->setGeometry(kBorderWidth, bottom, inner, kBottomHeight);
    // 31 - 2 * 2 = 27 pixels, enough for the 26-pixel buttons.
    const int rowHeight = kBottomHeight - 2 * kBottomBorder;
    // x = 477 - 2 - 218 = 257, so the right panel ends 2 pixels short of the row's edge; the
    // client part gets the 255 pixels from x = 2 to 257.
    PanelBottomRight->setGeometry(inner - kBottomBorder - kBottomRightWidth, kBottomBorder, kBottomRightWidth,
                                  rowHeight);
    PanelBottomClient->setGeometry(kBottomBorder, kBottomBorder, inner - 2 * kBottomBorder - kBottomRightWidth,
                                   rowHeight);
    // With both labels shown, top is 4 + 16 + 7 = 27, so in the example above the client panel is
    // 165 - 27 = 138 pixels high.
    PanelClient->setGeometry(kBorderWidth, top, inner, bottom - top);
}

bool ShowPreviewPicture(TFramePainter& frame, const std::function<PMemBitmap()>& take, HWND owner,
                        const AMString& title)
{
    // The picture and zoom are saved before take() runs, so a failed display can put them back.
    const PMemBitmap previous = frame.Bitmap;
    const auto zoom = static_cast<DisplaySize>(frame.Zoom);
    bool touched = false;
    std::exception_ptr failure;
    try {
        const PMemBitmap picture = take();
        // Set only after take() returned: a failing take() has not touched the frame, so nothing
        // needs restoring.
        touched = true;
        frame.SetPictureZoom(picture, dsAdjust, false);
        return true;
    } catch (...) {
        failure = std::current_exception();
    }
    // SetPictureZoom failed part way, so the former picture is shown again at its former zoom; if
    // even that throws, the frame is emptied and any further failure is swallowed so that the
    // message below is still shown.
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
    // Reached only through the catch above, so failure always holds the exception.
    ShowOperationFailure(owner, title, failure);
    return false;
}

bool TPreviewDialog::ShowPreview(const PMemBitmap& picture, const AMString& title)
{
    // An empty handle returns true and leaves the preview unchanged.
    if (!picture)
        return true;
    // The lambda captures picture by reference; this is valid because ShowPreviewPicture calls it
    // before returning.
    return ShowPreviewPicture(*ImageView, [&picture] { return picture; }, Handle(), title);
}

void TPreviewDialog::PutButtonsLastInTabOrder(QWidget* last)
{
    // Two links of the chain: last, then OK, then Cancel.
    setTabOrder(last, ButtonOk);
    setTabOrder(ButtonOk, ButtonCancel);
}

QString LabelText(const AMString& sjis)
{
    return QStringFromSjisLossy(std::string_view(sjis.CStr(), sjis.Length()));
}
