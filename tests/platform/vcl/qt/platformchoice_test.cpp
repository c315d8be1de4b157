// The platform the program starts on, from the environment it reads.
#include "platform/vcl/qt/platformchoice.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(PlatformChoice, XWhereverAnXDisplayIsThereUnlessTheUserChose)
{
    struct Case {
        const char* what;
        Vcl::APlatformEnvironment environment;
        const char* platform; // null: Qt's own choice
        bool cannotPlace;
    };
    const Case cases[] = {
        {"Wayland session with XWayland", {nullptr, ":0", "wayland-0", "wayland"}, "xcb", false},
        {"X session", {nullptr, ":1", nullptr, "x11"}, "xcb", false},
        {"empty platform counts as unset", {"", ":0", "wayland-0", "wayland"}, "xcb", false},
        {"the user's platform stands", {"offscreen", ":0", nullptr, nullptr}, nullptr, false},
        {"the user's xcb", {"xcb", nullptr, "wayland-0", "wayland"}, nullptr, false},
        {"the user's Wayland cannot place", {"wayland", ":0", "wayland-0", "wayland"}, nullptr, true},
        {"Wayland without XWayland", {nullptr, nullptr, "wayland-0", "wayland"}, nullptr, true},
        {"empty display counts as unset", {nullptr, "", "wayland-1", nullptr}, nullptr, true},
        {"Wayland session, default socket", {nullptr, nullptr, nullptr, "wayland"}, nullptr, true},
        {"no display at all: Qt says so itself", {nullptr, nullptr, nullptr, "tty"}, nullptr, false},
        {"nothing set", {}, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Vcl::APlatformChoice choice = Vcl::ChoosePlatform(c.environment);
        EXPECT_EQ(std::string(choice.platform ? choice.platform : "(Qt)"), c.platform ? c.platform : "(Qt)");
        EXPECT_EQ(choice.cannotPlace, c.cannotPlace);
    }
}

} // namespace
