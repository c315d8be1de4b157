// GLib's fatal error during a start ends the program with its one line and status 1 even when no memory is
// left: nothing thrown from the program's handler unwinds through GLib's C frames.
#include "support/failing_allocations.h"
#include "ui/main/program/Startfailure.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace {

TEST(StartWatch, GLibsFatalErrorEndsTheStartWithItsLineWhenMemoryIsSpent)
{
    // The library under Qt's event loops (Qt's core library needs it), loaded as the program has it.
    void* glib = ::dlopen("libglib-2.0.so.0", RTLD_NOW | RTLD_GLOBAL);
    ASSERT_NE(glib, nullptr);
    using AGLog = void (*)(const char* domain, int level, const char* format, ...);
    const auto log = reinterpret_cast<AGLog>(::dlsym(glib, "g_log"));
    ASSERT_NE(log, nullptr);
    constexpr int kError = 1 << 2;
    EXPECT_EXIT(
        {
            AStartWatch watch;
            spentmemory::SpendMemoryAfter(0);
            log("GLib", kError, "%s", "Creating pipes for GWakeup: Too many open files");
        },
        ::testing::ExitedWithCode(1),
        "glimmerpress: the program cannot start \\(GLib: Creating pipes for GWakeup: Too many open files\\); "
        "the program ends.");
}

} // namespace
