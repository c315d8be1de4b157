#include "platform/vcl/qt/exposure.h"

#include "platform/vcl/qt/x11/frame.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <utility>

namespace {

class AWatch : public QObject {
public:
    AWatch(QWidget* window, std::function<void()> then) : QObject(window), window_(window), then_(std::move(then))
    {
        if (QWindow* handle = window->windowHandle())
            handle->installEventFilter(this);
    }

    void Run()
    {
        if (!then_)
            return;
        QTimer::singleShot(0, parent(), std::exchange(then_, nullptr));
        deleteLater();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Exposed in a manager's frame not sized yet, the window shows nothing: what it paints there is cut
        // away. Its exposure as the frame is sized is the one that counts.
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed() &&
            !X11InUnsizedFrame(window_))
            Run();
        return false;
    }

private:
    QWidget* window_;
    std::function<void()> then_;
};

} // namespace

void AfterFirstExposure(QWidget* window, int waitMs, std::function<void()> then)
{
    auto* watch = new AWatch(window, std::move(then));
    if (waitMs >= 0)
        QTimer::singleShot(waitMs, watch, [watch] { watch->Run(); });
}
