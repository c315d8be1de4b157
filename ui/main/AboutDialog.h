// The About dialog: the program's description, version and copyright from its version block, and a
// folding panel with the system's name and version and the computer and user names.
#pragma once

#include "platform/vcl/qt/forms.h"

class QLabel;

namespace Vcl {
class TButton;
class TPanel;
} // namespace Vcl

class TDialogAbout : public Vcl::TForm {
public:
    // Raises _TK::ASystemError when the program's version block cannot be read.
    explicit TDialogAbout(QWidget* owner);
    ~TDialogAbout() override;

    // Shows the dialog modally, centred on the owner form (or on the work area without one), then frees it.
    static void Execute(Vcl::TForm* owner);

    Vcl::TPanel* PanelAppInfo;
    QLabel* ImageMainIcon;
    QLabel* InfoAppName;
    QLabel* LabelAppVersion;
    QLabel* InfoAppVersion;
    QLabel* InfoCopyright;
    Vcl::TButton* ButtonSystemInfo;
    Vcl::TButton* ButtonOk;
    Vcl::TPanel* PanelSystemInfo;
    QLabel* LabelOsName;
    QLabel* InfoOsName;
    QLabel* LabelOsVersion;
    QLabel* InfoOsVersion;
    QLabel* LabelComputerName;
    QLabel* InfoComputerName;
    QLabel* LabelComputerUser;
    QLabel* InfoComputerUser;

    // Folds or unfolds the system panel.
    void ButtonSystemInfoClick();

    int ClientHeight() const { return height(); }

private:
    void SetClientHeight(int height);
};
