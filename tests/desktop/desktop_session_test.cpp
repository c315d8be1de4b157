// The end of a test's X servers: the desktop session's and the tests' own (AXServer) leave no lock file or
// socket behind, and the session's end leaves those of another server that took the display number as the
// session's own ended. The session's "server" in the second test is a shell that holds a number as an X
// server does (its process id in the lock file, a socket beside it).
#include "support/desktop_session.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// A number far from those of the servers the tests start, and free now.
int FreeNumber()
{
    for (int number = 30000 + getpid() % 20000;; ++number)
        if (!fs::exists(AXServer::LockFile(number)) && !fs::exists(AXServer::Socket(number)))
            return number;
}

// The number of an X server's display (":n").
int NumberOf(const std::string& display)
{
    return std::atoi(display.c_str() + 1);
}

TEST(DesktopSession, ATestsXServerLeavesNoLockFileOrSocket)
{
    const struct {
        const char* name;
        // Starts the server, and a manager on it where the case has one; the display, or empty.
        std::function<std::string(std::unique_ptr<AXServer>&, std::unique_ptr<ADesktopSession>&)> start;
    } cases[] = {
        {"a test's own server",
         [](std::unique_ptr<AXServer>& server, std::unique_ptr<ADesktopSession>&) {
             server = std::make_unique<AXServer>("640x480x24");
             return server->Display();
         }},
        {"a test's own server with its manager",
         [](std::unique_ptr<AXServer>& server, std::unique_ptr<ADesktopSession>&) {
             server = std::make_unique<AXServer>("640x480x24");
             return server->StartWindowManager() ? server->Display() : std::string();
         }},
        {"a desktop session's server with a manager started later",
         [](std::unique_ptr<AXServer>&, std::unique_ptr<ADesktopSession>& session) {
             const ADesktopRecipe openbox{ADesktopRecipe::kOnXvfb, {"openbox", "--sm-disable"}, {"openbox"}, "openbox"};
             session = std::make_unique<ADesktopSession>(ADesktopRecipe{ADesktopRecipe::kOnXvfb, {}, {}, ""}, 640, 480);
             return session->skip.empty() && session->StartManager(openbox) ? session->Display() : std::string();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<AXServer> server;
        std::unique_ptr<ADesktopSession> session;
        const std::string display = c.start(server, session);
        if (display.empty())
            GTEST_SKIP() << "Xvfb or openbox could not start (scripts/install-deps installs them)";
        const int number = NumberOf(display);
        ASSERT_TRUE(fs::exists(AXServer::Socket(number)));
        session.reset();
        server.reset();
        EXPECT_FALSE(fs::exists(AXServer::LockFile(number)));
        EXPECT_FALSE(fs::exists(AXServer::Socket(number)));
    }
}

TEST(DesktopSession, ItsEndRemovesWhatItsOwnServersLeftAndNothingOfAnotherServers)
{
    const struct {
        const char* name;
        // What the session's server does as it is asked to end.
        std::string onEnd;
        bool removed;
    } cases[] = {
        {"its server ended, leaving its files", "exit 0", true},
        // Its server cleaned up, and another server (this test's process) took the number at once.
        {"another server took the number as it ended",
         "rm -f \"$lock\" \"$socket\"; printf \"%10d\\n\" " + std::to_string(getpid()) +
             " > \"$lock\"; : > \"$socket\"; exit 0",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int number = FreeNumber();
        const std::string lock = AXServer::LockFile(number);
        const std::string socket = AXServer::Socket(number);
        const std::string script = "lock=" + lock + " socket=" + socket + "\n" +
                                   "printf '%10d\\n' $$ > \"$lock\"; : > \"$socket\"\n" + "trap '" + c.onEnd +
                                   "' TERM\n" + "DISPLAY=:" + std::to_string(number) + " {session} &\nwait\n";
        {
            ADesktopSession session({ADesktopRecipe::kSessionCommand, {"sh", "-c", script}, {"sh"}, "dash"}, 640, 480);
            if (!session.skip.empty())
                GTEST_SKIP() << session.skip;
            ASSERT_EQ(session.Display(), ":" + std::to_string(number)) << session.Output();
            ASSERT_TRUE(fs::exists(lock));
        }
        EXPECT_EQ(fs::exists(lock), !c.removed);
        EXPECT_EQ(fs::exists(socket), !c.removed);
        if (!c.removed) {
            EXPECT_EQ(AXServer::LockHolder(number), getpid()) << "the other server's lock file is as it wrote it";
        }
        fs::remove(lock);
        fs::remove(socket);
    }
}

} // namespace
