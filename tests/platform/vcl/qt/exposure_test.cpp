// Work that waits for a window's first exposure: the command line's pictures open one after another on it,
// so it must not wait for an exposure that came already, nor stop where the window goes first.
#include "platform/vcl/qt/exposure.h"

#include <QCoreApplication>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

TEST(FirstExposure, RunsOnceTheWindowIsExposedOrGoneAsItsOwnerWants)
{
    const struct {
        const char* what;
        bool shown, otherOwner, deleted, runs;
    } cases[] = {
        {"exposed already", true, false, false, true},
        {"not exposed yet", false, false, false, false},
        {"gone before its exposure, the work another's", false, true, true, true},
        {"gone before its exposure, the work its own", false, false, true, false},
    };
    for (const auto& c : cases) {
        QObject owner;
        auto* window = new QWidget;
        if (c.shown) {
            window->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(window)) << c.what;
        } else {
            window->winId();
        }
        bool ran = false;
        AfterFirstExposure(window, -1, [&ran] { ran = true; }, c.otherOwner ? &owner : nullptr);
        if (c.deleted) {
            delete window;
            window = nullptr;
        }
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        EXPECT_EQ(ran, c.runs) << c.what;
        delete window;
    }
}

} // namespace
