// The form base of the toolkit layer: a top-level Qt window with the class library's form model:
// a window handle whose messages reach Dispatch, outer bounds in screen coordinates, a window state,
// the close query and close action, and modal showing with one exit point.
#pragma once

#include "platform/win32/window.h"

#include <QWidget>

#include <optional>
#include <string>

class QEventLoop;

namespace Vcl {

enum TWindowState { wsNormal, wsMinimized, wsMaximized };
enum TCloseAction { caNone, caHide, caFree, caMinimize };
// The frame of a form whose caption carries the close box alone: a dialog's, or a tool window's.
enum TCloseBoxFrame { cfDialog, cfToolWindow };

// Modal results, the numbers of the class library.
constexpr int mrNone = 0;
constexpr int mrOk = 1;
constexpr int mrCancel = 2;
constexpr int mrAbort = 3;
constexpr int mrRetry = 4;
constexpr int mrIgnore = 5;
constexpr int mrYes = 6;
constexpr int mrNo = 7;

class TForm : public QWidget {
    Q_OBJECT
public:
    // A top-level window; owner (a form or nullptr) keeps it above and frees it on destruction.
    explicit TForm(QWidget* owner, const char* className = "TForm");
    ~TForm() override;

    HWND Handle() const { return handle_; }
    // The component name (ASCII), the section name of the form's stored state.
    std::string Name() const { return objectName().toStdString(); }

    // Outer bounds in the coordinates of the primary screen, the window manager's frame included, as the
    // class library gives them; the client area is what lies inside the frame.
    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    void SetLeft(int left) { SetBounds(left, Top(), Width(), Height()); }
    void SetTop(int top) { SetBounds(Left(), top, Width(), Height()); }
    void SetWidth(int width) { SetBounds(Left(), Top(), width, Height()); }
    void SetHeight(int height) { SetBounds(Left(), Top(), Width(), height); }
    void SetBounds(int left, int top, int width, int height);
    int ClientWidth() const { return width(); }
    int ClientHeight() const { return height(); }
    void SetClientWidth(int width) { resize(width, height()); }
    void SetClientHeight(int height) { resize(width(), height); }
    // The smallest outer size the user can give the form (the class library's Constraints).
    void SetMinimumBounds(int width, int height);

    // No minimise or maximise box: the caption carries the close box alone.
    void SetCloseBoxOnly(TCloseBoxFrame frame);

    // Where a window manager keeps the window's state, a change the program asks for reaches it at the
    // next turn of the event loop: until then WindowState is the state asked for, and a window asked to
    // be normal has its normal bounds (those it takes when the manager has made it normal again). Asking
    // back the state the window is in sends nothing, so a window fitted meanwhile stays as it is.
    TWindowState WindowState() const;
    void SetWindowState(TWindowState state);
    // Brings a minimised window back in the state it had before, maximised or normal, as a task bar does.
    void Restore();

    // Shows the form modally and returns its modal result; setting a non-zero modal result while it runs
    // closes it through the close query.
    int ShowModal();
    int ModalResult() const { return modalResult_; }
    void SetModalResult(int result);
    bool Modal() const { return loop_ != nullptr; }
    // Closed with caFree: the form is hidden and goes at the next turn of the event loop; code that still
    // holds it must treat it as gone.
    bool Released() const { return released_; }
    // Asks the close query, then runs the close action.
    void Close();
    // Raises the window to the top of the z-order without activating it.
    void BringToFront();
    // Raises and activates the window (the class library's SetFocus on a form).
    void SetFocus();

    // The window procedure of the form's handle: messages sent or posted to it arrive here. Here WM_CLOSE
    // closes the form (through the close query); every other message gives 0.
    virtual LRESULT Dispatch(UINT message, WPARAM wParam, LPARAM lParam);

signals:
    void Activated();
    // The form is about to be shown (not sent again when a minimised window is restored).
    void Shown();
    void Resized();
    void CloseQuery(bool& canClose);
    void Closed(Vcl::TCloseAction& action);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    // Fits a maximised window to the place its WM_GETMINMAXINFO answer gives (relative to the work area),
    // where no window manager keeps the state (under one, the bar's reservation gives that place).
    void ApplyMaximizedBounds();

    // The button whose click gives Cancel; Escape presses it (a form without one ignores Escape).
    void SetCancelButton(QWidget* button) { cancelButton_ = button; }

private:
    // The state as the window system has it.
    TWindowState ShownState() const;
    void SetShownState(TWindowState state);
    bool StateKeptByManager() const;
    void ApplyWantedState();
    void NoteNormalBounds();
    QRect Bounds() const;

    std::optional<TWindowState> wantedState_;
    bool stateQueued_ = false;
    TWindowState shownAtWish_ = wsNormal;
    // The outer bounds while the window was last normal, and those to take when it is next normal.
    std::optional<QRect> normalBounds_;
    std::optional<QRect> pendingNormal_;

    bool closing_ = false;
    bool released_ = false;
    w32::WindowTarget* target_ = nullptr;
    HWND handle_ = 0;
    int modalResult_ = mrNone;
    QEventLoop* loop_ = nullptr;
    QWidget* cancelButton_ = nullptr;
};

} // namespace Vcl
