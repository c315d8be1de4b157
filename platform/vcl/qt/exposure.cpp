#include "platform/vcl/qt/exposure.h"

#include "platform/vcl/qt/x11/frame.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <utility>

namespace {

// Exposed in a manager's frame not sized yet, the window shows nothing: what it paints there is cut away.
// Its exposure as the frame is sized is the one that counts.
bool ExposedToBeSeen(QWidget* window)
{
    QWindow* handle = window->windowHandle();
    return handle && handle->isExposed() && !X11InUnsizedFrame(window);
}

class AWatch : public QObject {
public:
    AWatch(QWidget* window, QObject* owner, std::function<void()> then)
        : QObject(owner), window_(window), then_(std::move(then))
    {
        if (QWindow* handle = window->windowHandle())
            handle->installEventFilter(this);
        if (owner != window)
            connect(window, &QObject::destroyed, this, &AWatch::Run);
    }

    void Run()
    {
        if (!then_)
            return;
        QTimer::singleShot(0, parent(), std::exchange(then_, nullptr));
        deleteLater();
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Expose && window_ && ExposedToBeSeen(window_))
            Run();
        return false;
    }

private:
    QPointer<QWidget> window_;
    std::function<void()> then_;
};

} // namespace

void AfterFirstExposure(QWidget* window, int waitMs, std::function<void()> then, QObject* owner)
{
    auto* watch = new AWatch(window, owner ? owner : window, std::move(then));
    if (ExposedToBeSeen(window))
        watch->Run();
    else if (waitMs >= 0)
        QTimer::singleShot(waitMs, watch, [watch] { watch->Run(); });
}
