// An allocation that fails between an open and its close leaves no descriptor open and no file behind:
// each allocation of a call fails in turn.
#include "platform/win32/drives.h"
#include "platform/win32/filemap.h"
#include "platform/win32/process_support.h"
#include "platform/win32/version.h"
#include "support/failing_allocations.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <functional>
#include <new>
#include <sys/stat.h>
#include <utility>

namespace {

// The descriptors this process has open.
int OpenDescriptors()
{
    int count = 0;
    if (DIR* folder = opendir("/proc/self/fd")) {
        while (dirent* entry = readdir(folder))
            count += entry->d_name[0] != '.';
        closedir(folder);
    }
    return count - 1; // the listing's own
}

// Runs the call with its first allocation failing, then its second, and so on until a run in which none
// failed. After each run, with memory back, `settle` ends what the call made; then as many descriptors
// are open as before it.
void EachAllocationFailingInTurn(const std::function<void()>& call, const std::function<void()>& settle = [] {})
{
    call(); // what is set up once for the process is not what is looked for
    settle();
    for (long n = 0;; ++n) {
        SCOPED_TRACE("allocation " + std::to_string(n) + " failing");
        const int before = OpenDescriptors();
        spentmemory::FailOneAfter(n);
        try {
            call();
        } catch (const std::bad_alloc&) {
        }
        const bool failed = spentmemory::Refused();
        spentmemory::RestoreMemory();
        settle();
        EXPECT_EQ(OpenDescriptors(), before);
        if (!failed || n == 1000)
            break;
    }
}

bool BlockExists(const char* name)
{
    struct stat st{};
    return lstat(w32::SharedMemoryPath(name).c_str(), &st) == 0;
}

TEST(SpentMemory, ReadingAVersionBlockLeavesNoDescriptor)
{
    ::setenv("GLIMMERPRESS_DRIVES", "T=" GP_TEST_DATA_DIR "/version", 1);
    w32::ReloadDriveTable();
    EachAllocationFailingInTurn([] { GetFileVersionInfoSizeA("T:\\complete.bin", nullptr); });
    ::unsetenv("GLIMMERPRESS_DRIVES");
    w32::ReloadDriveTable();
}

// Made afresh, made again while another handle holds it, opened and closed: no descriptor stays open, and a
// block that could not be handed out is not left in the folder.
TEST(SpentMemory, SharedBlocksLeaveNoDescriptorAndNoBlock)
{
    testproc::RuntimeFolder folder;
    const auto make = [](const char* name) {
        return CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, name);
    };
    HKOBJECT got = nullptr;
    const auto close = [&] {
        if (got)
            CloseHandle(got);
        got = nullptr;
    };
    EachAllocationFailingInTurn([&] { got = make("Fresh"); }, [&] {
        EXPECT_EQ(BlockExists("Fresh"), got != nullptr);
        close();
    });
    HKOBJECT held = make("Held");
    ASSERT_NE(held, nullptr);
    EachAllocationFailingInTurn([&] { got = make("Held"); }, close);
    EachAllocationFailingInTurn([&] { got = OpenFileMappingA(FILE_MAP_WRITE, FALSE, "Held"); }, close);
    // Closed: a handle made afresh before each run is what the run closes.
    got = make("Closed");
    EachAllocationFailingInTurn([&] { CloseHandle(std::exchange(got, nullptr)); }, [&] { got = make("Closed"); });
    close();
    CloseHandle(held);
}

} // namespace
