// Modal dialogs in tests: the Qt desktop with recorded beeps, injected screen metrics, recorded message
// boxes with scripted answers, a fresh settings store per test, and a way to act inside a modal form.
#pragma once

#include "platform/vcl/qt/desktop.h"
#include "platform/vcl/qt/forms.h"
#include "platform/vcl/qt/runtime_env.h"
#include "platform/win32/drives.h"
#include "platform/win32/gui.h"
#include "support/scripted_boxes.h"
#include "support/test_data.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class ARecordingDesktop : public AQtDesktop {
public:
    void Beep(UINT type) override { beeps.push_back(type); }
    std::vector<UINT> beeps;
};

struct ADialogTest : ::testing::Test, AScriptedBoxes {
    void SetUp() override
    {
        const std::string& dir = TestTempDir();
        static int run = 0;
        registry = dir + "/registry-" + std::to_string(++run);
        std::filesystem::create_directories(registry);
        setenv("GLIMMERPRESS_REGISTRY", registry.c_str(), 1);
        // The settings key comes from the program's own file, which needs a drive letter.
        setenv("GLIMMERPRESS_DRIVES", ("T=" + dir + ";B=" GP_BINARY_DIR ";P=" + fixture::Photos()).c_str(), 1);
        w32::ReloadDriveTable();
        SetGuiDesktop(&desktop);
        SetDesktopMetricsSource([this] { return metrics; });
        AnswerBoxes();
    }
    void TearDown() override
    {
        QCoreApplication::processEvents();
        SetMessageBoxResponder(nullptr);
        SetDesktopMetricsSource(nullptr);
        SetGuiDesktop(nullptr);
    }

    // Acts inside the next modal form once its loop runs. The step should end the form (OK, Cancel);
    // a form it leaves open is cancelled and the test fails, so no test waits for a person.
    static void WhenModal(std::function<void(Vcl::TForm&)> step)
    {
        QTimer::singleShot(0, [step] {
            auto* form = qobject_cast<Vcl::TForm*>(QApplication::activeModalWidget());
            if (!form) {
                ADD_FAILURE() << "no modal form came up";
                return;
            }
            step(*form);
            if (form->ModalResult() == Vcl::mrNone) {
                ADD_FAILURE() << "the step left the modal form open";
                form->SetModalResult(Vcl::mrCancel);
            }
        });
    }

    ADesktopMetrics metrics = [] {
        ADesktopMetrics m;
        m.screenWidth = 1280;
        m.screenHeight = 1024;
        m.workArea = RECT{0, 0, 1280, 984};
        m.taskbar = RECT{0, 984, 1280, 1024};
        return m;
    }();
    ARecordingDesktop desktop;
    std::string registry;
};
