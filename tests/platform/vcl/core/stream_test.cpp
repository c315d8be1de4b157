// The file stream's open and its lock: what another account can do to a picture by locking it, and what the
// stream's own lock still keeps out.
#include "platform/vcl/core/stream.h"
#include "support/other_user.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace Classes;

namespace {

const std::string kBytes = "picture bytes";

struct FileStream : ::testing::Test {
    void SetUp() override
    {
        char pattern[] = "/tmp/gp-stream-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
        ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0); // other accounts reach the files below
        path_ = dir_ + "/picture.bmp";
        std::ofstream(path_, std::ios::binary) << kBytes;
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
    // Opens the file as the stream does and reads it whole: 0 when it read the file's bytes, 3 when it read
    // others, 4 when the open was refused.
    int OpenAndRead(unsigned short mode) const
    {
        try {
            TFileStream stream(path_, mode);
            const std::vector<std::uint8_t> read = stream.ReadRest();
            return std::string(read.begin(), read.end()) == kBytes ? 0 : 3;
        } catch (const EFOpenError&) {
            return 4;
        }
    }

    std::string dir_, path_;
};

// 1002's picture, readable by all: while 1001 holds an exclusive lock on it, 1002 opens and reads it in every
// mode the toolkit opens files for reading (the picture reader's among them).
TEST_F(FileStream, OpensAPictureAnotherAccountHoldsAnExclusiveLockOn)
{
    if (const std::string why = OtherUsersUnavailable(); !why.empty())
        GTEST_SKIP() << why;
    ASSERT_EQ(::chown(path_.c_str(), kUserB, kUserB), 0);
    ASSERT_EQ(::chmod(path_.c_str(), 0644), 0);
    AOtherUsersLock lock(kUserA, path_);
    ASSERT_TRUE(lock.Held());
    for (const unsigned short mode : {fmOpenRead, static_cast<unsigned short>(fmOpenRead | fmShareDenyWrite)}) {
        SCOPED_TRACE(mode & fmShareDenyWrite ? "denying writers" : "plain");
        EXPECT_EQ(RunAsUser(kUserB, [&] { return OpenAndRead(mode); }), 0) << "3: other bytes, 4: refused";
    }
}

// What the stream's lock is still for: while a stream opened to deny writers lives, this program's exclusive
// writers (which lock without waiting) are kept out; once it ends, or when it was opened without that mode,
// they are not.
TEST_F(FileStream, AStreamThatDeniesWritersKeepsExclusiveLocksOutWhileItLives)
{
    const int writer = ::open(path_.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    {
        TFileStream plain(path_, fmOpenRead);
        EXPECT_EQ(::flock(writer, LOCK_EX | LOCK_NB), 0);
        EXPECT_EQ(::flock(writer, LOCK_UN), 0);
    }
    {
        TFileStream denying(path_, fmOpenRead | fmShareDenyWrite);
        EXPECT_NE(::flock(writer, LOCK_EX | LOCK_NB), 0);
        EXPECT_EQ(errno, EWOULDBLOCK);
    }
    EXPECT_EQ(::flock(writer, LOCK_EX | LOCK_NB), 0);
    ::close(writer);
}

} // namespace
