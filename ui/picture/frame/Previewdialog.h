// The frame shared by the small modal dialogs that ask for one command's value beside a still preview
// of the picture: the picture's label on top, a client panel with the preview at its top right, and the
// OK and Cancel buttons at the bottom right. The preview shows the picture unchanged, fitted into its
// frame; the dialogs add their own controls to the client panel.
#pragma once

#include "lib/Mstring.h"
#include "picture/Adib.h"
#include "platform/vcl/qt/button.h"
#include "platform/vcl/qt/forms.h"
#include "platform/vcl/qt/panel.h"
#include "ui/picture/frame/PainterFrame.h"

#include <QLabel>

#include <functional>

// Gives a preview frame its parent's face colour as background.
void SetFaceBackground(TFramePainter& frame);

// The panel "PanelImage" of 208 x 123 pixels, lowered outside and raised inside, that holds a still
// preview, and the view "ImageView" that fills it, without focus, on the face colour of the panel's
// parent; the caller places the panel.
Vcl::TPanel* CreatePreviewPanel(QWidget* parent, TFramePainter*& view);

// Shows the picture that `take` gives (reading it may fail, as a swap file's may) in a preview frame,
// fitted to it (enlarging too), without a selection; the empty handle empties the frame. A failure is shown
// as an error, owner the given window: the operation's title, a line break and the message of the own
// memory management, of memory or of system resources; the frame keeps what it showed (or shows nothing
// where that cannot be drawn again), and the result is false.
bool ShowPreviewPicture(TFramePainter& frame, const std::function<PMemBitmap()>& take, HWND owner,
                        const AMString& title);

// A Shift-JIS text (a picture label, a file name, a message) as the widgets show it: for display only, so
// a character that does not convert shows as "・".
QString LabelText(const AMString& sjis);

class TPreviewDialog : public Vcl::TForm {
public:
    // A fixed tool window of the given client height (485 pixels wide, a border of 4 pixels), in the
    // program's gothic of 16 pixels.
    TPreviewDialog(QWidget* owner, const char* className, int clientHeight);
    ~TPreviewDialog() override;

    QLabel* LabelName;
    QLabel* LabelSpacer1;
    Vcl::TPanel* PanelClient;
    Vcl::TPanel* PanelImage;
    TFramePainter* ImageView;
    Vcl::TPanel* PanelBottom;
    Vcl::TPanel* PanelBottomClient;
    Vcl::TPanel* PanelBottomRight;
    Vcl::TButton* ButtonOk;
    Vcl::TButton* ButtonCancel;

    // Shows the picture in the preview fitted to it (enlarging too), without a selection; an empty handle
    // leaves the preview as it is. Making the preview does not end the dialog: a failure is shown as an
    // error (the operation's title, a line break and the message of the own memory management, of
    // memory or of system resources), the preview keeps what it showed, and the result is false.
    bool ShowPreview(const PMemBitmap& picture, const AMString& title);

    // Lays the label row, the client panel and the button row out again (after the label row was
    // shown or hidden).
    void AlignControls();

    // Puts OK and Cancel last in the tab order, after the given control (the dialog's controls come
    // first, in the order they were made).
    void PutButtonsLastInTabOrder(QWidget* last);
};
