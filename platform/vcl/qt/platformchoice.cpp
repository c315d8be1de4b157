#include "platform/vcl/qt/platformchoice.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Vcl {

namespace {

bool isSet(const char* value)
{
    return value && *value;
}

bool isWayland(const char* platform)
{
    return std::strncmp(platform, "wayland", 7) == 0;
}

} // namespace

APlatformChoice ChoosePlatform(const APlatformEnvironment& e)
{
    APlatformChoice choice;
    if (isSet(e.qpaPlatform)) {
        // The user's own choice stands.
        choice.cannotPlace = isWayland(e.qpaPlatform);
        return choice;
    }
    if (isSet(e.display)) {
        choice.platform = "xcb";
        return choice;
    }
    choice.cannotPlace = isSet(e.waylandDisplay) || (isSet(e.sessionType) && isWayland(e.sessionType));
    return choice;
}

void ApplyPlatformChoice()
{
    const APlatformChoice choice = ChoosePlatform({std::getenv("QT_QPA_PLATFORM"), std::getenv("DISPLAY"),
                                                   std::getenv("WAYLAND_DISPLAY"), std::getenv("XDG_SESSION_TYPE")});
    if (choice.platform)
        ::setenv("QT_QPA_PLATFORM", choice.platform, 1);
    if (choice.cannotPlace)
        std::fputs("glimmerpress: running as a Wayland client without an X display (XWayland): the program "
                   "cannot place its windows, so the main window and the pictures may not stand where they "
                   "belong.\n",
                   stderr);
}

} // namespace Vcl
