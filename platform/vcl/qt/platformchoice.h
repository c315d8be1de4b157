// The Qt platform the program starts on. The program places its windows (the main window across the top of
// the work area, the pictures below it), which a Wayland client cannot do: where an X display is there
// (XWayland on a Wayland session) it runs on X; elsewhere it runs on what Qt offers and says once that its
// windows cannot be placed.
#pragma once

namespace Vcl {

// The environment the choice reads; null or empty stands for unset.
struct APlatformEnvironment {
    const char* qpaPlatform = nullptr;    // QT_QPA_PLATFORM
    const char* display = nullptr;        // DISPLAY
    const char* waylandDisplay = nullptr; // WAYLAND_DISPLAY
    const char* sessionType = nullptr;    // XDG_SESSION_TYPE
};

struct APlatformChoice {
    const char* platform = nullptr; // the QT_QPA_PLATFORM to set; null leaves the choice to Qt
    bool cannotPlace = false;       // the program will run as a Wayland client
};

APlatformChoice ChoosePlatform(const APlatformEnvironment& environment);

// Reads the environment and applies the choice: sets QT_QPA_PLATFORM, or writes the line on stderr. Runs
// before the application object is made.
void ApplyPlatformChoice();

} // namespace Vcl
