// The class library's file dialogs over Qt's own file dialog (never the desktop's native one, so that
// tests can drive it). The program sees the class library's properties: the filter "description|
// patterns|..." with a filter index from 1, the initial folder and the chosen names in its Windows form
// (drive letter, "\", Shift-JIS), and a check before the dialog closes with a choice. The user sees and
// types POSIX names in UTF-8; a name chosen without a Windows form is refused in the dialog with a
// message, never changed into another name.
#pragma once

#include "platform/win32/wintypes.h"

#include <functional>
#include <string>
#include <vector>

class QFileDialog;
class QWidget;

namespace Vcl {

// The options of the class library that the program uses.
enum TOpenOption : unsigned {
    ofHideReadOnly = 1u << 2,
    ofAllowMultiSelect = 1u << 9,
    ofPathMustExist = 1u << 11,
    ofFileMustExist = 1u << 12,
    ofEnableSizing = 1u << 23,
};
using TOpenOptions = unsigned;

class TOpenDialog {
public:
    explicit TOpenDialog(QWidget* owner);
    virtual ~TOpenDialog();
    TOpenDialog(const TOpenDialog&) = delete;
    TOpenDialog& operator=(const TOpenDialog&) = delete;

    // "description|patterns|description|patterns...", patterns separated by ";" (Shift-JIS).
    std::string Filter;
    // The filter shown first (from 1; a value outside the filters gives the first); after a choice the
    // filter the user left selected.
    int FilterIndex = 1;
    // The folder shown first, when FileName names none. A folder that does not exist gives the
    // program's own folder.
    std::string InitialDir;
    // Before Execute: the name put in the name field, with or without its folder. After a choice: the
    // first name chosen, in Windows form.
    std::string FileName;
    // After a choice: every name chosen, in Windows form.
    std::vector<std::string> Files;
    // The caption; empty gives the usual one ("開く" or "名前を付けて保存").
    std::string Title;
    TOpenOptions Options = ofHideReadOnly | ofEnableSizing;
    // Runs when the user chooses, before the dialog closes; FileName, Files and FilterIndex already hold
    // the choice. Leaving canClose false keeps the dialog open.
    std::function<void(TOpenDialog* sender, bool& canClose)> OnCanClose;

    // Shows the dialog modally; true when the user chose, false on Cancel.
    bool Execute();
    // The window of the running dialog (the owner of OnCanClose's message boxes); 0 when none runs.
    HWND Handle() const { return handle_; }

protected:
    TOpenDialog(QWidget* owner, bool save, bool preview);

private:
    class AQtDialog;
    friend class AQtDialog;
    // The user's choice from Qt's dialog: true when it may close.
    bool Choose(QFileDialog& dialog);

    QWidget* owner_;
    bool save_;
    bool preview_;
    HWND handle_ = 0;
};

class TSaveDialog : public TOpenDialog {
public:
    explicit TSaveDialog(QWidget* owner) : TOpenDialog(owner, true, false) {}
};

// The same dialogs with a preview of the picture under the cursor and its size.
class TOpenPictureDialog : public TOpenDialog {
public:
    explicit TOpenPictureDialog(QWidget* owner) : TOpenDialog(owner, false, true) {}

protected:
    TOpenPictureDialog(QWidget* owner, bool save) : TOpenDialog(owner, save, true) {}
};

class TSavePictureDialog : public TOpenPictureDialog {
public:
    explicit TSavePictureDialog(QWidget* owner) : TOpenPictureDialog(owner, true) {}
};

// Qt's file dialog as the program shows it wherever it takes one: Qt's own widgets (never the desktop's
// native dialog), the detail view's sizes and dates in the program's (Japanese) form, its size, type and
// date columns as wide as their texts and the name taking the rest.
void PrepareQtFileDialog(QFileDialog& dialog);

// Tests: with a driver set, every dialog runs and the driver is called on Qt's dialog once it shows;
// the driver must end it (accept() makes a choice, reject() cancels). Without one, under the offscreen
// platform a dialog is cancelled at once: nobody could answer it.
using AFileDialogDriver = std::function<void(QFileDialog& dialog)>;
void SetFileDialogDriver(AFileDialogDriver driver);

} // namespace Vcl
