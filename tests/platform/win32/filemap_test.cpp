/*
 * Tests the emulated named file mappings, each a file under the test's private runtime folder.
 * Creating a name makes a 0600 regular file whose size the first creator fixes, and later creates
 * or opens of that name share its contents. Views stay readable after their handles close, and the
 * file goes when the last handle closes. A block left by a killed process is removed by the next
 * open that finds nobody holding it. Entries at a block's path that are not the process's private
 * regular file are refused and left in place.
 */
#include "platform/win32/filemap.h"

#include "platform/win32/process_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using testproc::Child;
using testproc::RuntimeFolder;

// lstat does not follow a link at the path, so a planted link or folder also counts as existing.
bool BlockExists(const char* name)
{
    struct stat st{};
    return lstat(w32::SharedMemoryPath(name).c_str(), &st) == 0;
}

TEST(FileMapping, SharedBetweenHandlesPrivateAndGoneWithTheLast)
{
    RuntimeFolder folder;
    EXPECT_EQ(OpenFileMappingA(FILE_MAP_WRITE, FALSE, "Block"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

    // High size 0 and low size 20 make a 20-byte block; ERROR_SUCCESS tells that it was newly
    // made.
    HKOBJECT made = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 20, "Block");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    struct stat st{};
    ASSERT_EQ(lstat(w32::SharedMemoryPath("Block").c_str(), &st), 0);
    EXPECT_EQ(w32::SharedMemoryPath("Block").rfind(folder.dir + "/", 0), 0u) << "in the private runtime folder";
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // Length 0 maps the whole block, so ViewSize reports the maker's 20 bytes.
    auto* view = static_cast<unsigned char*>(MapViewOfFile(made, FILE_MAP_WRITE, 0, 0, 0));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(w32::ViewSize(view), 20u);
    EXPECT_EQ(view[19], 0);
    std::memcpy(view, "hello", 5);

    // The name already exists, so the 4000 asked here is ignored and the 20-byte block is opened.
    HKOBJECT again = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4000, "Block");
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    auto* other = static_cast<unsigned char*>(MapViewOfFile(again, FILE_MAP_WRITE, 0, 0, 0));
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(w32::ViewSize(other), 20u) << "the maker's size holds";
    EXPECT_EQ(std::memcmp(other, "hello", 5), 0);
    // 21 bytes is one past the block's 20, so the view is refused.
    EXPECT_EQ(MapViewOfFile(again, FILE_MAP_WRITE, 0, 0, 21), nullptr);

    // The file stays while `again` is open; only closing that last handle removes it.
    CloseHandle(made);
    EXPECT_TRUE(BlockExists("Block"));
    EXPECT_EQ(std::memcmp(view, "hello", 5), 0) << "views outlive the handle";
    CloseHandle(again);
    EXPECT_FALSE(BlockExists("Block"));
    EXPECT_TRUE(UnmapViewOfFile(view));
    EXPECT_TRUE(UnmapViewOfFile(other));
    // A view can be unmapped only once, and an unmapped view reports size 0.
    EXPECT_FALSE(UnmapViewOfFile(other));
    EXPECT_EQ(w32::ViewSize(view), 0u);
}

TEST(FileMapping, OtherProcessesBlockIsSeenUntilItIsKilled)
{
    RuntimeFolder folder;
    // The helper holds a 64-byte block named Held with that text, then writes "ok" to the ready
    // file.
    Child holder({GP_IPC_HELPER, "mapping", "Held", "64", "from the helper", folder.File("ready")});
    ASSERT_EQ(testproc::WaitForFile(folder.File("ready")), "ok");

    HKOBJECT opened = OpenFileMappingA(FILE_MAP_WRITE, FALSE, "Held");
    ASSERT_NE(opened, nullptr);
    void* view = MapViewOfFile(opened, FILE_MAP_WRITE, 0, 0, 0);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(std::memcmp(view, "from the helper", 15), 0);
    UnmapViewOfFile(view);
    CloseHandle(opened);
    EXPECT_TRUE(BlockExists("Held")) << "the helper still holds it";

    holder.KillNow();
    EXPECT_TRUE(BlockExists("Held")) << "a killed holder cannot remove it itself";
    // With its holder killed, the open finds nobody holding the block, removes it and fails, so
    // the next create is new.
    EXPECT_EQ(OpenFileMappingA(FILE_MAP_WRITE, FALSE, "Held"), nullptr) << "nobody holds it: taken for gone";
    EXPECT_FALSE(BlockExists("Held"));
    HKOBJECT fresh = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 8, "Held");
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    CloseHandle(fresh);
}

// What may stand under a block's name in the runtime folder besides a block: only the user (or root)
// could have put it there, and it is left alone.
TEST(FileMapping, RefusesWhatIsNotAPrivateBlockOfOurs)
{
    RuntimeFolder folder;
    const std::string path = w32::SharedMemoryPath("Open");
    const std::string target = folder.File("target");
    ASSERT_TRUE(std::ofstream(target) << "keep");
    // Plants a 0666 file, chmod'ed after creation so the umask cannot narrow it, then a link to
    // target, then a folder.
    const std::function<bool()> makes[] = {
        [&] { return close(open(path.c_str(), O_RDWR | O_CREAT | O_EXCL, 0666)) == 0 && chmod(path.c_str(), 0666) == 0; },
        [&] { return symlink(target.c_str(), path.c_str()) == 0; },
        [&] { return mkdir(path.c_str(), 0700) == 0; },
    };
    for (size_t i = 0; i < std::size(makes); ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(makes[i]());
        EXPECT_EQ(OpenFileMappingA(FILE_MAP_WRITE, FALSE, "Open"), nullptr);
        EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
        EXPECT_EQ(CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 64, "Open"), nullptr);
        EXPECT_TRUE(BlockExists("Open")) << "left alone";
        // Clears the planted entry so the next case starts from a free name.
        std::filesystem::remove(path);
    }
    std::ifstream in(target);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "keep") << "a link is not followed";

    // A block of size zero is refused.
    EXPECT_EQ(CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 0, "Empty"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

} // namespace
