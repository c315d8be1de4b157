// Entry point of the test programs that create widgets: the process set up as the program's own start
// does, and one QApplication for the whole run.
#include "platform/win32/startup.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    w32::PrepareProcess();
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                     : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
