// The Qt platform the program starts on. The program places its windows (the main window across the top of
// the work area, the pictures below it), which a Wayland client cannot do: where an X display is named
// (XWayland on a Wayland session) it runs on X, falling back to Wayland when X cannot be reached; without
// one it runs on Wayland. Where no platform can be started, Qt's own messages come out and after them one
// line of the program's, which says that no display can be reached when that is what failed and otherwise
// names what did (a platform plugin Qt does not have, or one that does not start); the program then ends
// with status 1 (Qt itself would abort). A program that runs as a Wayland client says once that it cannot
// place its windows.
#pragma once

#include <string>
#include <vector>

namespace Vcl {

// The environment the choice reads; null or empty stands for unset.
struct APlatformEnvironment {
    const char* qpaPlatform = nullptr;    // QT_QPA_PLATFORM
    const char* display = nullptr;        // DISPLAY
    const char* waylandDisplay = nullptr; // WAYLAND_DISPLAY
    const char* runtimeDir = nullptr;     // XDG_RUNTIME_DIR, where a Wayland display's socket is
};

// A message Qt gave while the application was being made: its category ("qt.qpa.plugin") and text.
struct AQtMessage {
    std::string category;
    std::string text;
};

// The QT_QPA_PLATFORM to set: Qt's platforms in the order they are tried, separated by ";". Empty where
// the user chose (QT_QPA_PLATFORM set): that choice stands.
std::string ChoosePlatforms(const APlatformEnvironment& environment);

// The platforms of a QT_QPA_PLATFORM list as a user knows them, for the line of a start that reached none
// ("X display :1, Wayland display wayland-0").
std::string DescribePlatforms(const std::string& platforms, const APlatformEnvironment& environment);

// The line of a start that started none of the platforms, from what Qt said meanwhile: "glimmerpress: no
// display can be reached (tried ...); the program ends." when each platform tried is a display that
// cannot be reached (no DISPLAY set or Qt could not connect to it, no Wayland display's socket is there),
// whether or not Qt has the platform's plugin; otherwise "glimmerpress: no Qt platform can be started: ...; the program ends." with what failed for
// each (the display, a plugin that Qt does not have, or a plugin that does not start). No newline.
std::string NoPlatformLine(const std::string& platforms, const APlatformEnvironment& environment,
                           const std::vector<AQtMessage>& qtSaid);

// Reads the environment and sets QT_QPA_PLATFORM. Runs before the application object is made.
void ApplyPlatformChoice();

// Watches the making of the application object, from construction to Started: Qt's messages meanwhile are
// held back. Where no platform can be started, they are let out (with what QT_DEBUG_PLUGINS asked for), the
// program writes its one line on stderr after them and ends with status 1 at once. Started lets the held
// messages out and, on Wayland, says that windows cannot be placed; a watch that ends without it lets them
// out too.
class APlatformStart {
public:
    APlatformStart();
    ~APlatformStart();
    APlatformStart(const APlatformStart&) = delete;
    APlatformStart& operator=(const APlatformStart&) = delete;

    void Started();

private:
    bool watching_ = true;
};

} // namespace Vcl
