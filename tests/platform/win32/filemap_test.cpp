#include "platform/win32/filemap.h"

#include "platform/win32/process_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using testproc::Child;
using testproc::RuntimeFolder;

bool BlockExists(const char* name)
{
    int fd = shm_open(w32::SharedMemoryName(name).c_str(), O_RDONLY, 0);
    if (fd >= 0)
        close(fd);
    return fd >= 0;
}

TEST(FileMapping, SharedBetweenHandlesPrivateAndGoneWithTheLast)
{
    RuntimeFolder folder;
    EXPECT_EQ(OpenFileMappingA(FILE_MAP_WRITE, FALSE, "Block"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

    HKOBJECT made = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 20, "Block");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    struct stat st{};
    int fd = shm_open(w32::SharedMemoryName("Block").c_str(), O_RDONLY, 0);
    ASSERT_GE(fd, 0);
    fstat(fd, &st);
    close(fd);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    auto* view = static_cast<unsigned char*>(MapViewOfFile(made, FILE_MAP_WRITE, 0, 0, 0));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(w32::ViewSize(view), 20u);
    EXPECT_EQ(view[19], 0);
    std::memcpy(view, "hello", 5);

    HKOBJECT again = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4000, "Block");
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    auto* other = static_cast<unsigned char*>(MapViewOfFile(again, FILE_MAP_WRITE, 0, 0, 0));
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(w32::ViewSize(other), 20u) << "the maker's size holds";
    EXPECT_EQ(std::memcmp(other, "hello", 5), 0);
    EXPECT_EQ(MapViewOfFile(again, FILE_MAP_WRITE, 0, 0, 21), nullptr);

    CloseHandle(made);
    EXPECT_TRUE(BlockExists("Block"));
    EXPECT_EQ(std::memcmp(view, "hello", 5), 0) << "views outlive the handle";
    CloseHandle(again);
    EXPECT_FALSE(BlockExists("Block"));
    EXPECT_TRUE(UnmapViewOfFile(view));
    EXPECT_TRUE(UnmapViewOfFile(other));
    EXPECT_FALSE(UnmapViewOfFile(other));
    EXPECT_EQ(w32::ViewSize(view), 0u);
}

TEST(FileMapping, OtherProcessesBlockIsSeenUntilItIsKilled)
{
    RuntimeFolder folder;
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
    EXPECT_EQ(OpenFileMappingA(FILE_MAP_WRITE, FALSE, "Held"), nullptr) << "nobody holds it: taken for gone";
    EXPECT_FALSE(BlockExists("Held"));
    HKOBJECT fresh = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 8, "Held");
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    CloseHandle(fresh);
}

TEST(FileMapping, RefusesABlockOthersCouldReadOrWrite)
{
    RuntimeFolder folder;
    std::string name = w32::SharedMemoryName("Open");
    int fd = shm_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, 64), 0);
    fchmod(fd, 0666);
    EXPECT_EQ(OpenFileMappingA(FILE_MAP_WRITE, FALSE, "Open"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 64, "Open"), nullptr);
    close(fd);
    shm_unlink(name.c_str());

    EXPECT_EQ(CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 0, "Empty"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

} // namespace
