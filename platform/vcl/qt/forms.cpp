#include "platform/vcl/qt/forms.h"

#include "platform/vcl/qt/application.h"
#include "platform/vcl/qt/framegeometry.h"
#include "platform/vcl/qt/windowmap.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>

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
int TForm::Left() const
{
    return OuterBounds(const_cast<TForm*>(this)).left();
}

int TForm::Top() const
{
    return OuterBounds(const_cast<TForm*>(this)).top();
}

int TForm::Width() const
{
    return OuterBounds(const_cast<TForm*>(this)).width();
}

int TForm::Height() const
{
    return OuterBounds(const_cast<TForm*>(this)).height();
}

void TForm::SetBounds(int left, int top, int width, int height)
{
    SetOuterBounds(this, QRect(left, top, width, height));
}

void TForm::SetMinimumBounds(int width, int height)
{
    SetOuterMinimumSize(this, QSize(width, height));
}

TWindowState TForm::WindowState() const
{
    Qt::WindowStates s = windowState();
    if (s & Qt::WindowMinimized)
        return wsMinimized;
    if (s & Qt::WindowMaximized)
        return wsMaximized;
    return wsNormal;
}

void TForm::SetCloseBoxOnly(TCloseBoxFrame frame)
{
    setWindowFlags((frame == cfToolWindow ? Qt::Tool : Qt::Dialog) | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
}

void TForm::SetWindowState(TWindowState state)
{
    Qt::WindowStates s = windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
    if (state == wsMinimized)
        s |= Qt::WindowMinimized;
    else if (state == wsMaximized)
        s |= Qt::WindowMaximized;
    setWindowState(s);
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
    raise();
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
    emit Resized();
}

void TForm::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        w32::NoteWindowActivated(handle_);
        emit Activated();
    }
    if (event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMaximized))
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
