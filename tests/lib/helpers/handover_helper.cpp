// A second process for the tests of the single-instance guard and the shared-block hand-over. Every
// mode ends by itself within two minutes.
//   receiver <ready-file> <log-file> <flags>
//       the first instance: the guard on "TFormQuorvane" (it must be unique), an owner window of class
//       "TApplication" and the main window it owns, both minimised; flag "s" makes each hand-over
//       slow. Flags "w" (before reading the block), "p" (between copying its data and marking it taken)
//       and "l" (after reading it, before answering) hold the first hand-over there: the receiver writes
//       <ready-file>.held and serves nothing until <ready-file>.go exists. Logs "name <text>" for every
//       block received (the bytes up to the first zero), "nothing" when there was none, "show <h>" and
//       "front <h>" for the restore calls; WM_CLOSE ends it. Ready file: "<owner> <main>" in hex.
//   sender <name>...
//       a second start: the guard's hand-over sends each name in a 260-byte block. Exit status 0 when
//       the guard found the first instance and it took every name, 1 when the start was unique, 2 when
//       an instance runs but did not take them all. GP_GUARD_WAIT_MS sets the guard's bound.
// GP_HELPER_USER=<uid>, given to a helper started by root, makes it run as that user (its group of the
// same number, no other groups) from the start; status 99 when it cannot.
#include "lib/EnsureUniqueProcess.h"
#include "lib/SharedMem.h"
#include "lib/SharedMem_testing.h"
#include "platform/win32/message.h"
#include "platform/win32/window.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <grp.h>
#include <string>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

FILE* logFile = nullptr;
bool slow = false;
char holdAt = 0; // 'w', 'p', 'l' or none
std::string holdFile;
bool closed = false;

// Holds the first hand-over at the named point until the test lets it go.
void Hold(char point)
{
    static bool held = false;
    if (point != holdAt || held)
        return;
    held = true;
    // Written aside and renamed, so that the test never reads it half-written.
    const std::string markFile = holdFile + ".held";
    FILE* mark = std::fopen((markFile + ".tmp").c_str(), "w");
    if (mark) {
        std::fputs("held", mark);
        std::fclose(mark);
        std::rename((markFile + ".tmp").c_str(), markFile.c_str());
    }
    const std::string go = holdFile + ".go";
    for (int i = 0; i < 6000 && access(go.c_str(), F_OK) != 0; ++i)
        usleep(5000);
}

class Window : public w32::WindowTarget {
public:
    bool minimized = true;
    HWND handle = 0;

    LRESULT WindowProc(HWND, UINT message, WPARAM, LPARAM lParam) override
    {
        if (message == 0x10)
            closed = true;
        if (message != WM_INTERPROCOPEN)
            return 0;
        Hold('w');
        _TK::_CVec<unsigned char> bytes;
        if (!ReceiveSharedBlock(static_cast<HWND>(lParam), bytes)) {
            std::fprintf(logFile, "nothing\n");
        } else {
            size_t length = 0;
            while (length < bytes.size() && bytes[length] != 0)
                ++length;
            std::fprintf(logFile, "name %.*s\n", static_cast<int>(length), reinterpret_cast<const char*>(bytes.data()));
        }
        std::fflush(logFile);
        if (slow)
            usleep(20000);
        Hold('l');
        return 1;
    }
    bool IsMinimized() override { return minimized; }
    bool Show(int command) override
    {
        std::fprintf(logFile, "show %X %d\n", static_cast<unsigned>(handle), command);
        minimized = false;
        return true;
    }
    bool BringToFront() override
    {
        std::fprintf(logFile, "front %X\n", static_cast<unsigned>(handle));
        return true;
    }
};

class SendingGuard : public _TK::AEnsureUniqueProcess {
public:
    SendingGuard(int count, char** names) : AEnsureUniqueProcess("TFormQuorvane"), count(count), names(names) {}
    bool OnAlreadyRunning(HWND window) override
    {
        _TK::_CVec<unsigned char> block(260, 0);
        for (; count > 0; --count, ++names) {
            std::memcpy(block.data(), names[0], std::strlen(names[0]) + 1);
            if (!SendSharedBlock(window, block))
                return false;
        }
        return true;
    }
    int count;
    char** names;
};

// Takes the identity GP_HELPER_USER names, if any.
bool BecomeTheUserAsked()
{
    const char* asked = std::getenv("GP_HELPER_USER");
    if (!asked)
        return true;
    const auto uid = static_cast<uid_t>(std::atoi(asked));
    const auto gid = static_cast<gid_t>(uid);
    // The sanitizers' leak check at the end looks at the process itself, which a change of identity forbids
    // unless it is allowed again.
    return setgroups(0, nullptr) == 0 && setresgid(gid, gid, gid) == 0 && setresuid(uid, uid, uid) == 0 &&
           prctl(PR_SET_DUMPABLE, 1) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (!BecomeTheUserAsked())
        return 99;
    std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "receiver" && argc == 5) {
        _TK::AEnsureUniqueProcess guard("TFormQuorvane");
        if (!guard.IsUnique())
            return 2;
        logFile = std::fopen(argv[3], "w");
        slow = std::strchr(argv[4], 's') != nullptr;
        for (char point : {'w', 'p', 'l'})
            if (std::strchr(argv[4], point))
                holdAt = point;
        holdFile = argv[2];
        SetSharedBlockCopiedHook([] { Hold('p'); });
        Window owner, main;
        owner.handle = w32::RegisterWindow("TApplication", 0, &owner);
        main.handle = w32::RegisterWindow("TFormQuorvane", owner.handle, &main);
        if (!logFile || !owner.handle || !main.handle)
            return 3;
        char text[32];
        std::snprintf(text, sizeof text, "%X %X", static_cast<unsigned>(owner.handle), static_cast<unsigned>(main.handle));
        std::string temporary = std::string(argv[2]) + ".tmp";
        FILE* ready = std::fopen(temporary.c_str(), "w");
        std::fputs(text, ready);
        std::fclose(ready);
        std::rename(temporary.c_str(), argv[2]);
        w32::PumpMessages(60000, [] { return closed; });
        return 0;
    }
    if (mode == "sender") {
        if (const char* wait = std::getenv("GP_GUARD_WAIT_MS"))
            _TK::AEnsureUniqueProcess::SetWaitForWindow(std::atoi(wait));
        SendingGuard guard(argc - 2, argv + 2);
        if (guard.IsUnique())
            return 1;
        return guard.HandedOver() ? 0 : 2;
    }
    std::fprintf(stderr, "handover_helper: bad arguments\n");
    return 1;
}
