#include "platform/vcl/qt/paintevents.h"

#include <QCoreApplication>
#include <QEventLoop>

void ServePaintEvents()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers);
}
