// The application object, each case in a child process with an application of its own: a settings batch that
// could not be written is written by an idle program once it can be, and the failure boxes of the library
// above the layer are run through the hooks handed down to it.
#include "platform/vcl/qt/application.h"
#include "platform/win32/gui.h"
#include "platform/win32/registry.h"
#include "support/child_process.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int kChildMs = 60000;

std::string Text(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A folder of the test's own, the settings store's.
struct Application : ::testing::Test {
    void SetUp() override
    {
        char pattern[] = "/tmp/gp-application-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override
    {
        fs::permissions(dir, fs::perms(0755), fs::perm_options::replace);
        fs::remove_all(dir);
    }
    fs::path dir;
    int argc = 1;
    char name[8] = "test";
    char* argv[2] = {name, nullptr};
};

// The settings folder is read-only while a batch is written; then it is writable again and the program waits
// for events that never come. The loop's own timer writes the batch; the check comes after three seconds,
// before the loop's turn that follows it.
TEST_F(Application, AnIdleProgramWritesAFailedSettingsBatchOnceTheStoreCanBeWritten)
{
    const fs::path store = dir / "user.reg";
    const int result = RunInChild(
        [&] {
            if (!HonourFilePermissions())
                return 2;
            ::setenv("GLIMMERPRESS_REGISTRY", dir.c_str(), 1);
            ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
            if (!std::freopen("/dev/null", "w", stderr))
                return 3;
            TApplication app(argc, argv);
            fs::permissions(dir, fs::perms(0555), fs::perm_options::replace);
            HKEY key = 0;
            const char value[] = "kept";
            if (RegCreateKeyExA(HKEY_CURRENT_USER, "A", 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) != 0 ||
                RegSetValueExA(key, "v", 0, REG_SZ, reinterpret_cast<const BYTE*>(value), sizeof value - 1) != 0)
                return 4;
            RegCloseKey(key);
            fs::permissions(dir, fs::perms(0755), fs::perm_options::replace);
            if (fs::exists(store))
                return 5;
            bool written = false;
            QTimer::singleShot(3000, &app, [&] {
                written = Text(store).find("\"kept\"") != std::string::npos;
                app.quit();
            });
            app.exec();
            return written ? 0 : 6;
        },
        kChildMs);
    if (result == 2)
        GTEST_SKIP() << "the child process could not give up root's power over file modes";
    EXPECT_EQ(result, 0) << "4: a call failed, 5: the read-only folder was written, 6: nothing written while idle, "
                            "-1: hung or crashed";
}

// An exception that reaches the application is shown through the hook that shows failure boxes, and the
// hook that takes their room back runs when the loop is about to wait. Without hooks the box is shown all
// the same, and a box that throws leaves nothing.
TEST_F(Application, FailureBoxesRunThroughTheHooksHandedDown)
{
    const int result = RunInChild(
        [&] {
            ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
            TApplication app(argc, argv);
            static int shown, takenBack;
            std::string said;
            SetMessageBoxResponder([&](HWND, const std::string& text, const std::string&, UINT) {
                said = text;
                return IDOK;
            });
            const std::runtime_error failure("the disk is gone");
            app.ShowException(&failure);
            if (said != failure.what())
                return 2;
            said.clear();
            SetFailureBoxHooks({[](int (*box)(const void*), const void* context) noexcept {
                                    ++shown;
                                    try {
                                        return box(context);
                                    } catch (...) {
                                        return 0;
                                    }
                                },
                                []() noexcept { ++takenBack; }});
            app.ShowException(&failure);
            RunIdleHandlers();
            if (shown != 1 || takenBack != 1 || said != failure.what())
                return 3;
            SetFailureBoxHooks({});
            SetMessageBoxResponder([](HWND, const std::string&, const std::string&, UINT) -> int { throw 1; });
            app.ShowException(nullptr);
            return 0;
        },
        kChildMs);
    EXPECT_EQ(result, 0) << "2: no box without hooks, 3: the hooks were not used, 1: a box's failure left the "
                            "application, -1: hung or crashed";
}

} // namespace
