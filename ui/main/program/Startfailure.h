// A start that fails before the main window is up ends the program: one line on stderr names what failed
// ("glimmerpress: the main window cannot be shown (too few file descriptors: the limit is 16); the program
// ends.") and the program ends with status 1, so that no process stays without a window, holding the
// single-instance guard that every later start would wait for.
#pragma once

#include <exception>

// The line for a start that failed at `step` ("the main window cannot be made") with `failure`, written on
// stderr; 1, the program's status. The reason in brackets: too few file descriptors when the process has
// (next to) none left, out of memory, or the failure's own text where it has one.
int ReportStartFailure(const char* step, const std::exception_ptr& failure) noexcept;

// While it lives, a fatal error of GLib, the library under Qt's event loops (a thread's event loop that
// cannot be made when descriptors are short), ends the program with its start line and status 1 instead
// of a trap; its other messages go where they went. The program keeps it from before the application is
// made until its main window is up.
class AStartWatch {
public:
    AStartWatch();
    ~AStartWatch();
    AStartWatch(const AStartWatch&) = delete;
    AStartWatch& operator=(const AStartWatch&) = delete;

    // The start is over: GLib's fatal errors are its own again.
    void Done() noexcept;
};
