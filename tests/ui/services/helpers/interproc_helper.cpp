// A second process for the tests of the program's guard and hand-over. Every mode ends within a minute.
//   receiver <ready-file> <log-file>
//       the running instance: AEnsureUnique on "TFormQuorvane" (must be unique) and a main window of
//       that class, minimised; logs "open <name>" for each name received, "none" for an empty one,
//       "restored" when restored; WM_CLOSE ends it. Ready file: the window's handle in hex.
//   sender <path>...
//       a second start whose command line holds the paths; exit status 0 when it found the running
//       instance.
#include "lib/SharedMem.h"
#include "platform/win32/cmdline.h"
#include "platform/win32/message.h"
#include "platform/win32/window.h"
#include "ui/services/Interproc.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

FILE* logFile = nullptr;
bool closed = false;
class MainWindow : public w32::WindowTarget {
public:
    bool minimized = true;
    LRESULT WindowProc(HWND, UINT message, WPARAM, LPARAM lParam) override
    {
        if (message == 0x10)
            closed = true;
        if (message == WM_INTERPROCOPEN) {
            AFileName name = ReceiveFileName(static_cast<HWND>(lParam));
            if (name.Empty())
                std::fprintf(logFile, "none\n");
            else
                std::fprintf(logFile, "open %s\n", name.CStr());
            std::fflush(logFile);
        }
        return 0;
    }
    bool IsMinimized() override { return minimized; }
    bool Show(int command) override
    {
        if (command == SW_RESTORE && minimized) {
            minimized = false;
            std::fprintf(logFile, "restored\n");
            std::fflush(logFile);
        }
        return true;
    }
};

} // namespace

int main(int argc, char** argv)
{
    std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "receiver" && argc == 4) {
        AEnsureUnique guard("TFormQuorvane");
        if (!guard.IsUnique())
            return 2;
        logFile = std::fopen(argv[3], "w");
        MainWindow window;
        HWND handle = logFile ? w32::RegisterWindow("TFormQuorvane", 0, &window) : 0;
        if (!handle)
            return 3;
        std::string temporary = std::string(argv[2]) + ".tmp";
        FILE* ready = std::fopen(temporary.c_str(), "w");
        std::fprintf(ready, "%X", static_cast<unsigned>(handle));
        std::fclose(ready);
        std::rename(temporary.c_str(), argv[2]);
        w32::PumpMessages(60000, [] { return closed; });
        return 0;
    }
    if (mode == "sender") {
        // The command line is the program and the names, without the mode word.
        std::vector<char*> arguments{argv[0]};
        arguments.insert(arguments.end(), argv + 2, argv + argc);
        arguments.push_back(nullptr);
        w32::InitCommandLine(argc - 1, arguments.data());
        AEnsureUnique guard("TFormQuorvane");
        return guard.IsUnique() ? 1 : 0;
    }
    std::fprintf(stderr, "interproc_helper: bad arguments\n");
    return 1;
}
