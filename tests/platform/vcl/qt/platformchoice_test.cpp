// The platforms the program starts on, from the environment it reads, and how a start that reached none of
// them names them.
#include "platform/vcl/qt/platformchoice.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(PlatformChoice, XFirstWhereverAnXDisplayIsNamedUnlessTheUserChose)
{
    struct Case {
        const char* what;
        Vcl::APlatformEnvironment environment;
        const char* platforms; // empty: the user's choice stands
        const char* described; // the platforms tried, as a failed start names them
    };
    const Case cases[] = {
        {"Wayland session with XWayland", {nullptr, ":0", "wayland-1"}, "xcb;wayland",
         "X display :0, Wayland display wayland-1"},
        {"X session", {nullptr, ":1", nullptr}, "xcb;wayland", "X display :1, Wayland display wayland-0"},
        {"empty platform counts as unset", {"", ":0", "wayland-0"}, "xcb;wayland",
         "X display :0, Wayland display wayland-0"},
        {"Wayland without XWayland", {nullptr, nullptr, "wayland-0"}, "wayland", "Wayland display wayland-0"},
        {"empty display counts as unset", {nullptr, "", "wayland-1"}, "wayland", "Wayland display wayland-1"},
        {"nothing set", {}, "wayland", "Wayland display wayland-0"},
        {"the user's platform stands", {"offscreen", ":0", nullptr}, "", "Qt platform offscreen"},
        {"the user's list", {"xcb;wayland-egl:arg", nullptr, nullptr}, "",
         "X (no DISPLAY set), Wayland display wayland-0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string platforms = Vcl::ChoosePlatforms(c.environment);
        EXPECT_EQ(platforms, c.platforms);
        EXPECT_EQ(Vcl::DescribePlatforms(platforms.empty() ? c.environment.qpaPlatform : platforms, c.environment),
                  c.described);
    }
}

} // namespace
