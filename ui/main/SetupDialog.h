// The preferences dialog: five pages of settings, each with a help text, edited straight into the
// program's preferences. It has a single Close button and no Cancel: however it closes, its controls are
// written into the preferences (which reach the settings store only when the main window closes).
#pragma once

#include "platform/vcl/qt/forms.h"
#include "platform/vcl/qt/pagecontrol.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;

namespace Vcl {
class TButton;
class TPanel;
class TUpDown;
} // namespace Vcl

class TDialogSetup : public Vcl::TForm {
public:
    explicit TDialogSetup(QWidget* owner);
    ~TDialogSetup() override;

    Vcl::TPanel* PanelBottom;
    Vcl::TPanel* PanelBottomClient;
    Vcl::TPanel* PanelBottomRight;
    Vcl::TButton* ButtonClose;
    Vcl::TPageControl* PageControl;

    QWidget* SheetUndo;
    Vcl::TPanel* PanelUndoClient;
    QCheckBox* CheckUndoFinite;
    QLabel* LabelUndo;
    QLineEdit* EditUndo;
    Vcl::TUpDown* UpDownUndo;
    QPlainTextEdit* HelpUndo;

    QWidget* SheetMemory;
    Vcl::TPanel* PanelMemoryClient;
    QRadioButton* RadioMemSystem;
    QRadioButton* RadioMemFileExp;
    QRadioButton* RadioMemFileCmp;
    QPlainTextEdit* HelpMemory;

    QWidget* SheetOpen;
    Vcl::TPanel* PanelOpenClient;
    QCheckBox* CheckOpenPictureDialog;
    QCheckBox* CheckAllowMultiOpen;
    QPlainTextEdit* HelpOpen;

    QWidget* SheetColorModify;
    Vcl::TPanel* PanelColorModify;
    QCheckBox* CheckColorModify;
    QPlainTextEdit* HelpColorModify;

    QWidget* SheetColor;
    Vcl::TPanel* PanelColorClient;
    Vcl::TButton* ButtonSelBgcolor;
    Vcl::TPanel* PanelBgcolor;

    void FormCreate();
    void FormShow();
    void CheckUndoFiniteClick();
    void ButtonSelBgcolorClick();
    void FormCloseQuery(bool& canClose);

private:
    // The depth the up-down showed when the dialog opened: a stored depth outside its range is shown at
    // the nearest end, and is kept unless the user sets another.
    int shownUndoPosition_ = 0;
};
