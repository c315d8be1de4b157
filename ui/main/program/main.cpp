// The program's entry point: one instance at a time. A second start hands its file names to the
// running instance and ends, after reporting the names it could not hand over; the first runs the
// application with its main window until that window closes. The program ends with 0, except a second
// start that could not hand its names over to the running instance (1), a start that starts no display
// platform (1, after one line on stderr, platformchoice.h) and a start that fails before its main window
// is up (1, after one line on stderr, Startfailure.h).
#include "lib/Failurebox.h"
#include "lib/Messagebox.h"
#include "platform/vcl/qt/application.h"
#include "platform/vcl/qt/clipboard.h"
#include "platform/vcl/qt/desktop.h"
#include "platform/vcl/qt/input.h"
#include "platform/vcl/qt/platformchoice.h"
#include "platform/win32/cmdline.h"
#include "platform/win32/exceptions.h"
#include "platform/win32/runtime.h"
#include "platform/win32/startup.h"
#include "ui/main/MainForm.h"
#include "ui/main/ToolbarImages.h"
#include "ui/main/UnusableNames.h"
#include "ui/main/program/Startfailure.h"
#include "ui/services/Interproc.h"

#include <dlfcn.h>

#include <exception>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// Reads the font configuration on a thread of its own while the application connects to the display
// and builds the main window, whose first text would otherwise wait for it. The font library comes with
// the toolkit; where it is not loaded nothing is done.
std::thread ReadFontConfiguration()
{
    using AInit = int (*)();
    auto init = reinterpret_cast<AInit>(::dlsym(RTLD_DEFAULT, "FcInit"));
    return init ? std::thread(init) : std::thread();
}

// Runs the application and its main window; its exit status. A start that fails before the main window is
// up says so in one line and gives 1; afterwards, whatever escapes is shown in the standard error box.
int RunApplication(int& argc, char** argv)
{
    struct AJoin {
        std::thread thread;
        ~AJoin()
        {
            if (thread.joinable())
                thread.join();
        }
    } fonts{ReadFontConfiguration()};
    // The menu bar is part of the main window, never the desktop's global menu (no bus to ask).
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
    AStartWatch watch;
    Vcl::APlatformStart start;
    TApplication app(argc, argv);
    start.Started();
    std::unique_ptr<TFormQuorvane> form;
    const char* step = "the program's version information cannot be read";
    try {
        app.SetTitle(QStringLiteral("Glimmerpress"));
        // Read now, so that no box needs the program file later.
        ReadMessageBoxCaption();
        step = "the main window cannot be made";
        // Every window of the program carries its icon, and About shows it.
        app.setWindowIcon(MakeProgramIcon());
        InstallQtDesktop();
        InstallQtClipboard();
        InstallQtCursors();
        // The application ends when its main form closes, whatever other windows are still up.
        app.setQuitOnLastWindowClosed(false);
        app.BeginStart();
        form.reset(new TFormQuorvane(nullptr));
        // Without its handle a second start could not find the window to hand its names to.
        step = "the main window cannot be registered";
        if (!form->Handle())
            throw _TK::ASystemError();
        FormQuorvane = form.get();
        QObject::connect(form.get(), &Vcl::TForm::Closed, &app, [] { QCoreApplication::exit(0); });
        step = "the main window cannot be shown";
        form->show();
        if (const std::exception_ptr failure = app.EndStart())
            std::rethrow_exception(failure);
    } catch (...) {
        app.EndStart();
        FormQuorvane = nullptr;
        return ReportStartFailure(step, std::current_exception());
    }
    watch.Done();
    try {
        app.exec();
    } catch (const std::exception& e) {
        app.ShowException(&e);
    } catch (...) {
        app.ShowException(nullptr);
    }
    FormQuorvane = nullptr;
    return 0;
}

// A second start has handed its usable names to the running instance, or tried to; the names without a
// Shift-JIS form and the ones the instance did not take it reports itself. Its exit status.
int EndSecondStart(int& argc, char** argv, const AEnsureUnique& guard)
{
    const int status = guard.HandedOver() ? 0 : 1;
    try {
        std::vector<std::string> notOpened;
        for (const std::string& argument : w32::DroppedArguments())
            notOpened.push_back(ShownName(argument));
        for (const AFileName& name : guard.NamesNotHandedOver())
            notOpened.push_back(name.CStr());
        if (notOpened.empty())
            return status;
        Vcl::APlatformStart start;
        TApplication app(argc, argv);
        start.Started();
        app.setWindowIcon(MakeProgramIcon());
        InstallQtDesktop();
        ReportNamesNotOpened(0, notOpened, 0);
    } catch (...) {
        // Nothing more to show without an application; the status still tells.
    }
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    w32::PrepareProcess();
    // The application shows the exceptions that reach it as failure boxes, in spent memory too.
    SetFailureBoxHooks({ShowFailureBoxWith, TakeBackFailureBoxRoom});
    Vcl::ApplyPlatformChoice();
    w32::InitCommandLine(argc, argv);
    try {
        // Without its private runtime folder a start could neither find the running instance nor be found.
        if (const std::string problem = w32::RuntimeDirectoryProblem(); !problem.empty())
            return ReportStartFailure(problem.c_str(), nullptr);
        AEnsureUnique guard("TFormQuorvane");
        // Another instance runs: it has our file names now, or this process names the ones it has not.
        if (!guard.IsUnique())
            return EndSecondStart(argc, argv, guard);
        // The guard is given up on the way out, however the start ends.
        return RunApplication(argc, argv);
    } catch (...) {
        return ReportStartFailure("the program cannot start", std::current_exception());
    }
}
