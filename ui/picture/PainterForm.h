// The window of one open picture: its view frame, the current picture state with its undo and redo
// histories, the status bar, its number and label, its placement below the main window and the messages
// it exchanges with the main window.
#pragma once

#include "lib/Containers.h"
#include "lib/Filename.h"
#include "lib/Mstring.h"
#include "picture/Imagebuffer.h"
#include "platform/vcl/qt/forms.h"
#include "platform/vcl/qt/statusbar.h"
#include "ui/picture/frame/PainterFrame.h"

#include <cstdint>

// Messages between the picture windows and the main window. wParam carries the window number, lParam
// the sending picture window (a TFormPainter*, meaningful inside this process only).
constexpr UINT WM_PAINTERACTIVATE = 0x8001; // sent when a picture window is activated
constexpr UINT WM_PAINTERCAPTION = 0x8002;  // posted when a window's label may have changed
constexpr UINT WM_PAINTERCLOSE = 0x8003;    // sent when a picture window closes
constexpr UINT WM_RELAYOUT = 0x8004;        // posted to a picture window: fit into the work area again

// What a picture window needs of the main window: the handle its messages go to, and its outer height
// (the main window is a bar across the top of the work area; picture windows live below it).
class APainterHost {
public:
    virtual ~APainterHost() = default;
    virtual HWND PainterHostHandle() const = 0;
    virtual int PainterHostHeight() const = 0;
};

// The document holder of a window: the view, the contents and the file name.
template <class TView, class TContents>
class AContentsManeger {
public:
    AContentsManeger(TView* view, TContents* contents) : View(view), Contents(contents) {}
    TView* View;
    TContents* Contents;
    AFileName FileName;
};

// Which part of the selection the keys and the mouse move.
enum SelectStatus : std::uint8_t {
    SelLeft = 0,
    SelTop = 1,
    SelRight = 2,
    SelBottom = 3,
    SelTopLeft = 4,
    SelTopRight = 5,
    SelBottomLeft = 6,
    SelBottomRight = 7,
    SelWholeMove = 8,
    SelNone = 9
};

using PImageBufferList = _TK::_CLi<PImageBuffer>;

class TFormPainter : public Vcl::TForm {
public:
    // A new window, numbered and shown at once. The owner frees it when it is itself destroyed; the host
    // receives the window's messages.
    TFormPainter(QWidget* owner, APainterHost* host);
    ~TFormPainter() override;

    Vcl::TStatusBar* StatusBar;
    TFramePainter* FramePainter;

    std::int32_t WindowNumber;
    AContentsManeger<TFormPainter, TFormPainter>* Manager = nullptr;
    PImageBufferList UndoList;
    PImageBufferList RedoList;
    PImageBuffer Picture;
    bool HistoryTrimmed = false;
    bool NoCloseQuery = false;
    std::uint8_t SelStatus = SelNone;

    // The number the next window takes; starts at 1 and is never reused within a run.
    static std::int32_t NextWindowNumber;

    // Form events.
    void FormCreate();
    void FormShow();
    void FormActivate();
    void FormCloseQuery(bool& canClose);
    void FormClose(Vcl::TCloseAction& action);
    void FormDestroy();

    void CloseWithoutQuery();
    bool IsModified() const;
    void UpdateStatus();
    bool ApplyPreference();

    // The history.
    bool CanUndo() const;
    bool CanRedo() const;
    bool Undo();
    bool Redo();
    void PushHistory(PImageBuffer newState);

    // Printing of the current picture on the current printer, each copy a job of its own; false after a
    // message (PainterForm_Print.cpp).
    bool PrintSimple(int copies);
    bool PrintMinute(int copies);

    LRESULT Dispatch(UINT message, WPARAM wParam, LPARAM lParam) override;
    LRESULT WMDropFiles(WPARAM wParam, LPARAM lParam);
    LRESULT WMGetMinMaxInfo(MINMAXINFO* info);
    LRESULT WMRelayout();

    APainterHost* Host() const { return host_; }

    // Loading, saving, pasting and closing (PainterForm_File, _Clipboard, _Close). Each operation with a
    // title shows its own failures and returns false.
    bool OpenFile(const AFileName& name);
    bool LoadFile(const AFileName& name);

private:
    void layoutChildren();
    // Trims the histories to the undo depth after a change of preferences.
    void TrimHistory();
    // Shows the current state again after a history step failed half-way.
    void ShowCurrentPicture() noexcept;
    // Asks about a modified picture before the window closes.
    bool QueryCloseContents();

    // The messages of a file or clipboard operation for the failures of its own: a file that cannot be
    // reached, a JPEG compression that fails, data the operation cannot take. An empty text leaves that
    // failure to the rows every command shares.
    struct AFailureTexts {
        AMString access;
        AMString compression;
        AMString format;
    };
    // Shows the failure being handled (called inside a catch) as one box: title, line break, message.
    void ShowOperationFailure(const AMString& title, const AFailureTexts& texts);

    APainterHost* host_;
};

// The label of a picture window: its number in decimal, ". " and its file name.
AMString MakePictureLabel(const TFormPainter* painter);
