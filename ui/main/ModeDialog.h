// The colour-mode dialog: asks for the colour mode that one picture, or every picture, is converted to.
// It shows the picture's label, a still preview, the text of the current mode and the four modes the
// program can save; OK is available only for a mode other than the current one. It converts nothing.
#pragma once

#include "lib/Mstring.h"
#include "picture/Adib.h"
#include "picture/Loadgraphics.h"
#include "platform/vcl/qt/radiogroup.h"
#include "ui/picture/frame/Previewdialog.h"

#include <QLabel>

class TDialogMode : public TPreviewDialog {
public:
    explicit TDialogMode(QWidget* owner);
    ~TDialogMode() override;

    // Runs the dialog. mode: the current mode on entry (1 to 8; 8 for no single picture); on true the
    // chosen mode (1, 2, 3 or 7), untouched on false (Cancel). An empty label hides the label row and
    // centres the dialog on the work area, else on the owner; an empty picture leaves the preview empty.
    static bool Execute(Vcl::TForm* owner, const AMString& label, PMemBitmap picture, TColorMode& mode);

    QLabel* LabelCurrentMode;
    QLabel* InfoCurrentMode;
    Vcl::TRadioGroup* RadioNewMode;

    void FormShow();
    void RadioNewModeClick();

    void SetPictureName(const AMString& label);
    void SetPicture(PMemBitmap picture);
    void SetCurrentMode(TColorMode mode);
    void GetNewMode(TColorMode& mode) const;
    void UpdateOkButton();

    TColorMode CurrentMode = 0;
};
