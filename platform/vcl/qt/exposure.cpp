#include "platform/vcl/qt/exposure.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <utility>

namespace {

class AWatch : public QObject {
public:
    AWatch(QWidget* window, QObject* owner, std::function<void()> then) : QObject(owner), then_(std::move(then))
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
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed())
            Run();
        return false;
    }

private:
    std::function<void()> then_;
};

} // namespace

void AfterFirstExposure(QWidget* window, int waitMs, std::function<void()> then, QObject* owner)
{
    auto* watch = new AWatch(window, owner ? owner : window, std::move(then));
    if (window->windowHandle() && window->windowHandle()->isExposed())
        watch->Run();
    else if (waitMs >= 0)
        QTimer::singleShot(waitMs, watch, [watch] { watch->Run(); });
}
