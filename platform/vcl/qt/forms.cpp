#include "platform/vcl/qt/forms.h"

#include "platform/vcl/qt/application.h"
#include "platform/vcl/qt/framegeometry.h"
#include "platform/vcl/qt/windowmap.h"
#include "platform/vcl/qt/x11/dock.h"
#include "platform/vcl/qt/x11/frame.h"
#include "platform/vcl/qt/x11/keys.h"
#include "platform/vcl/qt/x11/strut.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>

#include <utility>

#include "platform/win32/gui.h"

namespace Vcl {

namespace {

// The layer's view of a form: messages go to Dispatch.
class AFormTarget : public w32::WindowTarget {
public:
    explicit AFormTarget(TForm* form) : form_(form) {}
    LRESULT WindowProc(HWND, UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (!form_)
            return 0;
        // As the class library's window procedure: what a handler lets escape is shown, and the sender
        // still gets its answer. Without the application object (tests) it goes on to the caller.
        auto* app = dynamic_cast<TApplication*>(QCoreApplication::instance());
        try {
            return form_->Dispatch(message, wParam, lParam);
        } catch (const std::exception& e) {
            if (!app)
                throw;
            app->ShowException(&e);
        } catch (...) {
            if (!app)
                throw;
            app->ShowException(nullptr);
        }
        return 0;
    }
    bool IsMinimized() override { return form_ && form_->isMinimized(); }
    bool Show(int command) override { return ShowWidget(form_, command); }
    bool BringToFront() override { return RaiseWidget(form_); }

private:
    QPointer<TForm> form_;
};

} // namespace

TForm::TForm(QWidget* owner, const char* className) : QWidget(owner, Qt::Window)
{
    target_ = new AFormTarget(this);
    handle_ = RegisterTopLevel(this, className, HandleOfWidget(owner ? owner->window() : nullptr), target_);
}

TForm::~TForm()
{
    ForgetWidget(this);
    delete target_;
}

// The frame's geometry is the layer's (framegeometry.h), not Qt's frameGeometry(): Qt learns a window
// manager's frame only some time after the window is mapped.
QRect TForm::Bounds() const
{
    auto* self = const_cast<TForm*>(this);
    if (WindowState() == wsNormal && ShownState() != wsNormal)
        return pendingNormal_.value_or(normalBounds_.value_or(OuterBounds(self)));
    return OuterBounds(self);
}

int TForm::Left() const
{
    return Bounds().left();
}

int TForm::Top() const
{
    return Bounds().top();
}

int TForm::Width() const
{
    return Bounds().width();
}

int TForm::Height() const
{
    return Bounds().height();
}

void TForm::SetBounds(int left, int top, int width, int height)
{
    // The work area holds the strip the bar reserves, where no other form goes (a stored place that
    // defaults to the work area's corner, for one).
    const QRect bounds = BelowReservedStrip(this, QRect(left, top, width, height));
    // Asked to be normal but not normal yet: the bounds wait for the manager's answer.
    if (WindowState() == wsNormal && ShownState() != wsNormal) {
        pendingNormal_ = bounds;
        return;
    }
    SetOuterBounds(this, bounds);
    NoteNormalBounds();
}

void TForm::SetMinimumBounds(int width, int height)
{
    SetOuterMinimumSize(this, QSize(width, height));
}

TWindowState TForm::ShownState() const
{
    Qt::WindowStates s = windowState();
    if (s & Qt::WindowMinimized)
        return wsMinimized;
    if (s & Qt::WindowMaximized)
        return wsMaximized;
    return wsNormal;
}

TWindowState TForm::WindowState() const
{
    return wantedState_.value_or(ShownState());
}

bool TForm::StateKeptByManager() const
{
    return isVisible() && X11FramesAnnounced();
}

void TForm::SetCloseBoxOnly(TCloseBoxFrame frame)
{
    setWindowFlags((frame == cfToolWindow ? Qt::Tool : Qt::Dialog) | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
}

void TForm::SetWindowState(TWindowState state)
{
    if (StateKeptByManager()) {
        if (ShownState() == wsNormal)
            NoteNormalBounds();
        wantedState_ = state;
        if (!stateQueued_) {
            stateQueued_ = true;
            shownAtWish_ = ShownState();
            QTimer::singleShot(0, this, [this] { ApplyWantedState(); });
        }
        return;
    }
    wantedState_.reset();
    SetShownState(state);
}

void TForm::Restore()
{
    if (WindowState() != wsMinimized)
        return;
    // Asked to minimise and not minimised yet: it stays as it is.
    if (ShownState() != wsMinimized) {
        SetWindowState(ShownState());
        return;
    }
    // A manager keeps the state it restores. Asked through Qt, it would restore a maximised window to
    // normal and maximise it again.
    if (StateKeptByManager() && X11RestoreMinimised(this))
        return;
    SetWindowState(windowState() & Qt::WindowMaximized ? wsMaximized : wsNormal);
}

void TForm::SetShownState(TWindowState state)
{
    // A minimised window keeps the state it comes back to. Asked through Qt, a manager would restore a
    // maximised window to normal before it minimises it.
    if (state == wsMinimized) {
        if (!(StateKeptByManager() && X11Minimise(this)))
            setWindowState(windowState() | Qt::WindowMinimized);
        return;
    }
    Qt::WindowStates s = windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
    if (state == wsMaximized)
        s |= Qt::WindowMaximized;
    setWindowState(s);
}

void TForm::ApplyWantedState()
{
    stateQueued_ = false;
    if (!wantedState_)
        return;
    const TWindowState state = *wantedState_;
    wantedState_.reset();
    // The manager changed the state meanwhile (the user asked it): that is the newer wish. Bounds given
    // for the normal window hold if it is normal now; otherwise they went with the wish.
    if (ShownState() != shownAtWish_) {
        if (ShownState() == wsNormal && pendingNormal_)
            SetOuterBounds(this, *pendingNormal_);
        pendingNormal_.reset();
        return;
    }
    if (state == ShownState()) {
        if (state == wsNormal && pendingNormal_)
            SetOuterBounds(this, *std::exchange(pendingNormal_, std::nullopt));
        return;
    }
    SetShownState(state);
}

void TForm::NoteNormalBounds()
{
    if (isVisible() && ShownState() == wsNormal)
        normalBounds_ = OuterBounds(this);
}

int TForm::ShowModal()
{
    modalResult_ = mrNone;
    setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    loop_ = &loop;
    QPointer<TForm> self(this);
    show();
    if (modalResult_ == mrNone)
        loop.exec();
    if (!self)
        return mrCancel;
    loop_ = nullptr;
    hide();
    setWindowModality(Qt::NonModal);
    return modalResult_;
}

void TForm::SetModalResult(int result)
{
    modalResult_ = result;
    if (result != mrNone && loop_)
        Close();
}

void TForm::Close()
{
    if (closing_)
        return;
    closing_ = true;
    // A close that a handler's exception breaks off must not block the next one.
    struct AReset {
        bool& flag;
        ~AReset() { flag = false; }
    } reset{closing_};
    // The one exit of a modal form: a close without a result (the close box) is a Cancel, which the
    // close query already sees.
    if (loop_ && modalResult_ == mrNone)
        modalResult_ = mrCancel;
    bool canClose = true;
    emit CloseQuery(canClose);
    if (!canClose) {
        if (loop_)
            modalResult_ = mrNone;
        return;
    }
    if (loop_) {
        loop_->quit();
        return;
    }
    TCloseAction action = caHide;
    emit Closed(action);
    switch (action) {
    case caNone:
        break;
    case caMinimize:
        showMinimized();
        break;
    case caFree:
        released_ = true;
        hide();
        deleteLater();
        break;
    case caHide:
    default:
        hide();
        break;
    }
}

void TForm::BringToFront()
{
    raise();
}

void TForm::SetFocus()
{
    NoteKeysGiven();
    raise();
    TakeKeysFromADock(this);
    activateWindow();
}

LRESULT TForm::Dispatch(UINT message, WPARAM, LPARAM)
{
    if (message == WM_CLOSE)
        Close();
    return 0;
}

void TForm::closeEvent(QCloseEvent* event)
{
    // The close box and the window manager go through the same close query and action.
    event->ignore();
    Close();
}

void TForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The window system's own show events (a minimised window restored) are not the form being shown.
    if (event->spontaneous())
        return;
    emit Shown();
}

void TForm::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    NoteNormalBounds();
    emit Resized();
}

void TForm::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    NoteNormalBounds();
}

void TForm::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        w32::NoteWindowActivated(handle_);
        emit Activated();
    }
    if (event->type() != QEvent::WindowStateChange)
        return;
    // Normal again: the bounds given meanwhile are taken.
    if (ShownState() == wsNormal && pendingNormal_ && !wantedState_)
        SetOuterBounds(this, *std::exchange(pendingNormal_, std::nullopt));
    // A manager that keeps the state places a maximised window in its work area, which the bar's
    // reservation (x11/strut.h) makes the window's maximised place; without one the layer places it.
    if (ShownState() == wsMaximized && !StateKeptByManager())
        QTimer::singleShot(0, this, [this] { ApplyMaximizedBounds(); });
}

void TForm::ApplyMaximizedBounds()
{
    if (!(windowState() & Qt::WindowMaximized))
        return;
    // The window may narrow its maximised place: it answers WM_GETMINMAXINFO, filled first with the
    // work area, and the answer is applied as its outer bounds.
    RECT area{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
    MINMAXINFO info{};
    info.ptMaxSize = POINT{area.right - area.left, area.bottom - area.top};
    info.ptMaxPosition = POINT{0, 0};
    info.ptMaxTrackSize = info.ptMaxSize;
    Dispatch(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    SetOuterBounds(this, QRect(area.left + info.ptMaxPosition.x, area.top + info.ptMaxPosition.y, info.ptMaxSize.x,
                               info.ptMaxSize.y));
}

void TForm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (cancelButton_ && cancelButton_->isEnabled())
            SetModalResult(mrCancel);
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace Vcl
