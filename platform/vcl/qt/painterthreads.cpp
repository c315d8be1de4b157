#include "platform/vcl/qt/painterthreads.h"

#include <QSemaphore>
#include <QThreadPool>
#include <QtGlobal>

#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
#include <QtGui/private/qguiapplication_p.h>
#endif

#include <memory>

namespace {

// Threads start within milliseconds; one the system refused never does.
constexpr int kStartMs = 2000;

} // namespace

QThreadPool* PainterThreadPool()
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
    // Made on first use; none when QT_NO_GUI_THREADPOOL is set.
    return QGuiApplicationPrivate::qtGuiThreadPool();
#else
    return QThreadPool::globalInstance();
#endif
}

int KeepPainterThreads()
{
    QThreadPool* pool = PainterThreadPool();
    if (!pool)
        return -1;
    // Idle threads would end after a while and be made again when next needed, perhaps when memory is
    // short.
    pool->setExpiryTimeout(-1);
    const int count = pool->maxThreadCount();
    // Each task holds its thread until all have started, so that every task gets a thread of its own.
    // Shared: a task still waiting when this returns finds its semaphores alive.
    struct AGate {
        QSemaphore started;
        QSemaphore release;
    };
    const auto gate = std::make_shared<AGate>();
    for (int i = 0; i < count; ++i)
        pool->start([gate] {
            gate->started.release();
            gate->release.acquire();
        });
    int running = 0;
    while (running < count && gate->started.tryAcquire(1, kStartMs))
        ++running;
    gate->release.release(count);
    return running;
}
