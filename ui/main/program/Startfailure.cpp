#include "ui/main/program/Startfailure.h"

#include "platform/win32/descriptors.h"

#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

namespace {

void WriteLine(const char* what) noexcept
{
    std::fflush(stdout);
    std::fprintf(stderr, "glimmerpress: %s; the program ends.\n", what);
    std::fflush(stderr);
}

// GLib's log handler, as the library declares it (the level is a bit set; 1 << 2 is an error, always fatal).
using AGLogFunc = void (*)(const char* domain, int level, const char* message, void* data);
using ASetDefaultHandler = AGLogFunc (*)(AGLogFunc handler, void* data);
constexpr int kGLogLevelError = 1 << 2;

ASetDefaultHandler setDefaultHandler = nullptr;
AGLogFunc glibHandler = nullptr;

// Called from GLib's C frames, which no exception may unwind: the line is written without allocating.
void EndOnGLibError(const char* domain, int level, const char* message, void* data) noexcept
{
    if (level & kGLogLevelError) {
        // GLib would trap right after this handler; the start ends here instead, from whatever thread. A
        // second thread that fails meanwhile waits for the end: one line.
        static std::atomic_flag ending = ATOMIC_FLAG_INIT;
        if (ending.test_and_set())
            for (;;)
                ::pause();
        char what[1024];
        std::snprintf(what, sizeof what, "the program cannot start (%s: %s)", domain ? domain : "GLib",
                      message ? message : "");
        WriteLine(what);
        std::_Exit(1);
    }
    if (glibHandler)
        glibHandler(domain, level, message, data);
}

} // namespace

int ReportStartFailure(const char* step, const std::exception_ptr& failure) noexcept
{
    try {
        std::string reason = w32::DescriptorShortage();
        if (reason.empty()) {
            try {
                if (failure)
                    std::rethrow_exception(failure);
            } catch (const std::bad_alloc&) {
                reason = "out of memory";
            } catch (const std::exception& e) {
                // The class library's system errors carry no text of their own.
                if (std::strcmp(e.what(), "std::exception") != 0)
                    reason = e.what();
            } catch (...) {
            }
        }
        WriteLine((reason.empty() ? std::string(step) : std::string(step) + " (" + reason + ")").c_str());
    } catch (...) {
        // No memory even for the line: the status still tells.
    }
    return 1;
}

AStartWatch::AStartWatch()
{
    // GLib comes with the toolkit where its event loops are GLib's; elsewhere there is nothing to watch.
    setDefaultHandler = reinterpret_cast<ASetDefaultHandler>(::dlsym(RTLD_DEFAULT, "g_log_set_default_handler"));
    if (setDefaultHandler)
        glibHandler = setDefaultHandler(EndOnGLibError, nullptr);
}

AStartWatch::~AStartWatch()
{
    Done();
}

void AStartWatch::Done() noexcept
{
    if (setDefaultHandler)
        setDefaultHandler(glibHandler, nullptr);
    setDefaultHandler = nullptr;
}
