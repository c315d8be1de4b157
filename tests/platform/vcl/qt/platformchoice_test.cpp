// The platforms the program starts on, from the environment it reads, and how a start that reached none of
// them names them and what failed.
#include "platform/vcl/qt/platformchoice.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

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

// What Qt says when a platform fails, as Qt 6 words it.
const Vcl::AQtMessage kNoX{"qt.qpa.xcb", "could not connect to display :1"};
const Vcl::AQtMessage kXNotLoaded{"qt.qpa.plugin", "Could not load the Qt platform plugin \"xcb\" in \"\" even though it was found."};
const Vcl::AQtMessage kWaylandNotLoaded{"qt.qpa.plugin",
                                        "Could not load the Qt platform plugin \"wayland\" in \"\" even though it was found."};
Vcl::AQtMessage NoPlugin(const char* name)
{
    return {"qt.qpa.plugin", std::string("Could not find the Qt platform plugin \"") + name + "\" in \"\""};
}

// "No display" where no display could be reached, whatever plugins Qt has: a platform plugin that Qt lacks, or
// one that does not start, is named only where its display is there.
TEST(PlatformChoice, AStartThatStartedNoPlatformNamesWhatFailed)
{
    // A folder with a Wayland display's socket "wayland-1".
    char pattern[] = "/tmp/gp-platform-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::string runtime = pattern;
    const int listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, (runtime + "/wayland-1").c_str());
    ASSERT_EQ(::bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const std::string socketPath = runtime + "/wayland-1";

    struct Case {
        const char* what;
        const char* platforms;
        Vcl::APlatformEnvironment environment;
        std::vector<Vcl::AQtMessage> qtSaid;
        std::string line;
    };
    const Case cases[] = {
        {"X and Wayland unreachable", "xcb;wayland", {nullptr, ":1", nullptr, runtime.c_str()},
         {kNoX, kXNotLoaded, kWaylandNotLoaded},
         "no display can be reached (tried X display :1, Wayland display wayland-0)"},
        {"no runtime folder for Wayland's socket", "wayland", {}, {kWaylandNotLoaded},
         "no display can be reached (tried Wayland display wayland-0)"},
        {"a Wayland desktop without Qt's Wayland plugin", "wayland", {nullptr, nullptr, "wayland-1", runtime.c_str()},
         {NoPlugin("wayland")},
         "no Qt platform can be started: Qt has no platform plugin \"wayland\" (for Wayland display wayland-1)"},
        // No display to reach: whether Qt has the plugin for it does not matter.
        {"X unreachable, no Wayland plugin and no Wayland display", "xcb;wayland",
         {nullptr, ":1", nullptr, runtime.c_str()}, {kNoX, kXNotLoaded, NoPlugin("wayland")},
         "no display can be reached (tried X display :1, Wayland display wayland-0)"},
        {"no display at all, no Wayland plugin", "wayland", {}, {NoPlugin("wayland")},
         "no display can be reached (tried Wayland display wayland-0)"},
        {"X chosen without DISPLAY, no X plugin", "xcb", {"xcb", nullptr, nullptr, nullptr}, {NoPlugin("xcb")},
         "no display can be reached (tried X (no DISPLAY set))"},
        {"X unreachable, a Wayland display there without Qt's plugin", "xcb;wayland",
         {nullptr, ":1", "wayland-1", runtime.c_str()}, {kNoX, kXNotLoaded, NoPlugin("wayland")},
         "no Qt platform can be started: X display :1 cannot be reached; Qt has no platform plugin \"wayland\" "
         "(for Wayland display wayland-1)"},
        {"a Wayland display that is there", "wayland", {nullptr, nullptr, "wayland-1", runtime.c_str()},
         {kWaylandNotLoaded},
         "no Qt platform can be started: Qt's platform plugin \"wayland\" cannot be started (for Wayland display "
         "wayland-1)"},
        {"a Wayland display named by its path", "wayland", {nullptr, nullptr, socketPath.c_str(), nullptr},
         {kWaylandNotLoaded},
         "no Qt platform can be started: Qt's platform plugin \"wayland\" cannot be started (for Wayland display " +
             socketPath + ")"},
        {"X's plugin does not load, its display unknown", "xcb", {nullptr, ":0", nullptr, nullptr}, {kXNotLoaded},
         "no Qt platform can be started: Qt's platform plugin \"xcb\" cannot be started (for X display :0)"},
        {"a typo in the user's choice", "XCBB", {"XCBB", ":0", nullptr, nullptr}, {NoPlugin("XCBB")},
         "no Qt platform can be started: Qt has no platform plugin \"xcbb\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Vcl::NoPlatformLine(c.platforms, c.environment, c.qtSaid),
                  "glimmerpress: " + c.line + "; the program ends.");
    }
    ::close(listening);
    std::filesystem::remove_all(runtime);
}

} // namespace
