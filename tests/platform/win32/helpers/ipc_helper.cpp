// A second process for the tests of the process layer. Every mode ends by itself within a minute.
//   mutex <name> <ready-file>                 holds the named mutex; ready file: "existed=<0|1>"
//   mapping <name> <size> <text> <ready-file> holds a block with the text at its start
//   window <class> <owner> <flags> <ready-file> <log-file>
//       registers a window and serves its messages; ready file: its handle in hex. flags: "m" starts
//       minimised, "h" hangs in message 0x8100, "-" none. Each message is logged as "msg wParam lParam".
//       0x8101 answers lParam * 2; 0x8102 sends 0x8103 (lParam) to the window wParam and answers what
//       that gave plus 1; WM_CLOSE (0x10) ends the program.
#include "platform/win32/filemap.h"
#include "platform/win32/message.h"
#include "platform/win32/mutex.h"
#include "platform/win32/window.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

void WriteReady(const char* path, const std::string& text)
{
    std::string temporary = std::string(path) + ".tmp";
    FILE* f = std::fopen(temporary.c_str(), "w");
    if (!f)
        std::exit(3);
    std::fputs(text.c_str(), f);
    std::fclose(f);
    std::rename(temporary.c_str(), path); // appears whole
}

class HelperWindow : public w32::WindowTarget {
public:
    bool minimized = false;
    bool hang = false;
    bool closed = false;
    FILE* log = nullptr;

    LRESULT WindowProc(HWND, UINT message, WPARAM wParam, LPARAM lParam) override
    {
        std::fprintf(log, "%X %llu %lld\n", message, static_cast<unsigned long long>(wParam),
                     static_cast<long long>(lParam));
        std::fflush(log);
        switch (message) {
        case 0x10:
            closed = true;
            return 0;
        case 0x8100:
            if (hang)
                sleep(60);
            return 1;
        case 0x8101:
            return lParam * 2;
        case 0x8102:
            return SendMessageA(static_cast<HWND>(wParam), 0x8103, 0, lParam) + 1;
        }
        return 0;
    }
    bool IsMinimized() override { return minimized; }
    bool Show(int command) override
    {
        if (command == SW_RESTORE)
            minimized = false;
        return true;
    }
};

} // namespace

int main(int argc, char** argv)
{
    std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "mutex" && argc == 4) {
        HKOBJECT mutex = CreateMutexA(nullptr, FALSE, argv[2]);
        WriteReady(argv[3], mutex && GetLastError() == ERROR_ALREADY_EXISTS ? "existed=1" : "existed=0");
        sleep(60);
        return 0;
    }
    if (mode == "mapping" && argc == 6) {
        HKOBJECT mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                              static_cast<DWORD>(std::atoi(argv[3])), argv[2]);
        void* view = mapping ? MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0) : nullptr;
        if (!view)
            return 2;
        std::memcpy(view, argv[4], std::strlen(argv[4]));
        WriteReady(argv[5], "ok");
        sleep(60);
        return 0;
    }
    if (mode == "window" && argc == 7) {
        HelperWindow window;
        window.minimized = std::strchr(argv[4], 'm') != nullptr;
        window.hang = std::strchr(argv[4], 'h') != nullptr;
        window.log = std::fopen(argv[6], "w");
        HWND handle = window.log ? w32::RegisterWindow(argv[2], static_cast<HWND>(std::strtoul(argv[3], nullptr, 16)),
                                                         &window)
                                 : 0;
        if (!handle)
            return 2;
        char text[16];
        std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(handle));
        WriteReady(argv[5], text);
        w32::PumpMessages(60000, [&] { return window.closed; });
        w32::UnregisterWindow(handle);
        return 0;
    }
    std::fprintf(stderr, "ipc_helper: bad arguments\n");
    return 1;
}
