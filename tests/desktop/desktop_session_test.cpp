// The desktop session's end: it removes the lock file and socket that an X server of its own left, and
// leaves those of another server that took the display number as the session's own ended. The session's
// "server" here is a shell that holds a number as an X server does (its process id in the lock file, a
// socket beside it).
#include "support/desktop_session.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// A number far from those of the servers the tests start, and free now.
int FreeNumber()
{
    for (int number = 30000 + getpid() % 20000;; ++number)
        if (!fs::exists(ADesktopSession::LockFile(number)) && !fs::exists("/tmp/.X11-unix/X" + std::to_string(number)))
            return number;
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
        const std::string lock = ADesktopSession::LockFile(number);
        const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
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
            EXPECT_EQ(ADesktopSession::LockHolder(number), getpid()) << "the other server's lock file is as it wrote it";
        }
        fs::remove(lock);
        fs::remove(socket);
    }
}

} // namespace
