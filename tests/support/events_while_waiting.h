// While it lives, the waits of a test whose windows live in its own event loop run that loop a moment
// between two reads, so that the windows go on answering (wait_until.h).
#pragma once

#include "support/wait_until.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <chrono>
#include <thread>

class ARunEventsWhileWaiting {
public:
    ARunEventsWhileWaiting()
    {
        testwait::Meanwhile() = [] {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        };
    }
    ~ARunEventsWhileWaiting() { testwait::Meanwhile() = nullptr; }
    ARunEventsWhileWaiting(const ARunEventsWhileWaiting&) = delete;
    ARunEventsWhileWaiting& operator=(const ARunEventsWhileWaiting&) = delete;
};
