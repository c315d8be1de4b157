// The settings store when memory runs out: ending a batch throws out of no close, settings object or exit
// handler, a batch that could not be written is kept and written later, and a change or a reading of the file
// is made whole or not at all, whichever allocation fails.
#include "lib/Registry.h"
#include "platform/win32/filereplacement.h"
#include "platform/win32/registry_file.h"
#include "platform/win32/process_support.h"
#include "platform/win32/registry_fixture.h"
#include "support/failing_allocations.h"
#include "support/store_files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

namespace {

using namespace regtest;

// A store of a few keys, some with names enough for a table: "A" with "v", "Eight" with e0..e7, "Many" with
// m0..m11, and "Keys\k0".."Keys\k11" with "v" each. `a` is the text of "A"/"v".
std::string Store(const std::string& a)
{
    std::string text = std::string(storefiles::kHeader) + "[A]\n\"v\"=1:\"" + a + "\"\n[Eight]\n";
    for (int i = 0; i < 8; ++i)
        text += "\"e" + std::to_string(i) + "\"=1:\"" + std::to_string(i) + "\"\n";
    text += "[Many]\n";
    for (int i = 0; i < 12; ++i)
        text += "\"m" + std::to_string(i) + "\"=1:\"" + std::to_string(i) + "\"\n";
    for (int i = 0; i < 12; ++i)
        text += "[Keys\\\\k" + std::to_string(i) + "]\n\"v\"=1:\"" + std::to_string(i) + "\"\n";
    return text;
}

// Another process puts a store of the same text in the file's place: read again, it gives what the file holds
// with this run's unwritten changes made on it.
void ReplaceWithTheSameText(const fs::path& store)
{
    fs::copy_file(store, store.string() + ".other");
    fs::rename(store.string() + ".other", store);
}

class SpentMemory : public RegistryStore {
protected:
    void SetUp() override
    {
        RegistryStore::SetUp();
        w32::SetStoreNotices(false); // each store below fails to be written once
    }
    void TearDown() override
    {
        w32::SetStoreNotices(true);
        RegistryStore::TearDown();
    }

    // A fresh folder with the store of Store("old"), and this process pointed at it.
    fs::path Fresh()
    {
        const fs::path folder = dir_ / std::to_string(folders_++);
        fs::create_directory(folder);
        storefiles::Write((folder / "user.reg").string(), Store("old"));
        Point(folder);
        return folder;
    }

    // What this process reads of the store, where the changes below touch it and beside them.
    static std::string Seen()
    {
        static const std::pair<const char*, const char*> probes[] = {
            {"A", "v"},      {"Eight", "e0"},      {"Eight", "e8"},     {"Many", "m3"},
            {"Many", "m11"}, {"Many", "new"},      {"Keys\\k3", "v"},  {"Keys\\k11", "v"},
            {"New", "x"},    {"New\\Deeper", "x"}, {"New\\Deeper\\Deepest", "x"}, {"Mine", "v"}};
        std::string seen;
        for (const auto& [key, name] : probes)
            seen.append(key).append("/").append(name).append("=").append(Get(key, name)).append("; ");
        return seen;
    }

    // What read() gives in a process that reads the folder's store afresh.
    static std::string Afresh(const fs::path& folder, const std::function<std::string()>& read = Seen)
    {
        const fs::path afresh = folder / "afresh";
        fs::create_directory(afresh);
        fs::copy_file(folder / "user.reg", afresh / "user.reg", fs::copy_options::overwrite_existing);
        Point(afresh);
        std::string seen = read();
        Point(folder);
        return seen;
    }

    // A batch that writes the ones that wait.
    static void NextBatch() { RegCloseKey(Create("Next")); }

private:
    int folders_ = 0;
};

// A batch that could not be written as it ended (memory spent as a settings object ends or as a key is closed,
// its folder read-only for a moment) leaves the program going on with the value, is said once, and is in the
// file after a normal end. A program that ends in spent memory ends normally all the same.
TEST_F(RegistryStore, ABatchThatCouldNotBeWrittenIsInTheFileAfterANormalEnd)
{
    struct Case {
        const char* how;
        const char* reason;
        bool written;
    } cases[] = {
        {"object", std::strerror(ENOMEM), true},
        {"close", std::strerror(ENOMEM), true},
        {"exit", std::strerror(ENOMEM), false},
        {"readonly", std::strerror(EACCES), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        fs::remove(dir_ / "user.reg");
        const fs::path errors = dir_.string() + ".errors";
        const pid_t pid = testproc::Start({GP_SETTINGS_END_HELPER, c.how}, {{"GLIMMERPRESS_REGISTRY", dir_.string()}},
                                          [&](posix_spawn_file_actions_t& actions) {
                                              posix_spawn_file_actions_addopen(&actions, STDERR_FILENO,
                                                                               errors.c_str(),
                                                                               O_WRONLY | O_CREAT | O_TRUNC, 0644);
                                          });
        ASSERT_GT(pid, 0);
        const int status = testproc::WaitForExit(pid);
        fs::permissions(dir_, fs::perms(0700), fs::perm_options::replace);
        const std::vector<std::string> lines = Lines(errors);
        fs::remove(errors);
        if (status == 4)
            GTEST_SKIP() << "the helper could not give up root's power over file modes";
        EXPECT_EQ(status, 0) << "the program ended as it should";
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("cannot be written"), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find(c.reason), std::string::npos) << lines[0];
        EXPECT_EQ(FileText().find("\"kept\"=1:\"1\\x00\"") != std::string::npos, c.written) << FileText();
    }
}

// A batch ended while memory runs out at each allocation in turn (and at every one after): neither a close nor
// a settings object's end throws, the value reads back, and the next batch writes it.
TEST_F(SpentMemory, ABatchEndedAsMemoryRunsOutIsKeptAndWrittenWithTheNext)
{
    struct Case {
        const char* what;
        std::function<std::function<void()>()> begin; // makes the batch and gives what ends it
        const char* key;
        const char* name;
        std::string value;
    } cases[] = {
        {"a key closed",
         [] {
             const HKEY k = Create("A");
             Set(k, "v", "new");
             return std::function<void()>([k] { RegCloseKey(k); });
         },
         "A", "v", "new"},
        {"a settings object ends",
         [] {
             auto store = std::make_shared<_TK::ARegistry>(_TK::rrCurrentUser, "Software\\Test", _TK::reSjis);
             store->WriteString("global", "kept", "1");
             return std::function<void()>([store]() mutable { store.reset(); });
         },
         "Software\\Test\\global", "kept", std::string("1", 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (long n = 0;; ++n) {
            SCOPED_TRACE(n);
            const fs::path folder = Fresh();
            std::function<void()> end = c.begin();
            bool threw = false;
            spentmemory::SpendMemoryAfter(n);
            try {
                end();
            } catch (...) {
                threw = true;
            }
            spentmemory::RestoreMemory();
            const bool refused = spentmemory::Refused();
            EXPECT_FALSE(threw);
            EXPECT_EQ(Get(c.key, c.name), c.value);
            NextBatch();
            EXPECT_EQ(Afresh(folder, [&] { return Get(c.key, c.name); }), c.value) << "written";
            if (!refused || HasFailure())
                break;
        }
    }
}

// A change made while memory runs out at each allocation in turn is made whole or not at all, and the log of
// changes agrees with the tree: the file read again gives the same, and what a process reading the written file
// afresh sees is the same again.
TEST_F(SpentMemory, EveryChangeIsMadeWholeOrNotAtAll)
{
    struct Case {
        const char* what;
        const char* opened; // the key opened for the change, or null
        std::function<void(HKEY opened, HKEY& made)> change;
    } cases[] = {
        {"a value added to a key of eight names, which gives its names a table", "Eight",
         [](HKEY k, HKEY&) { Set(k, "e8", "8"); }},
        {"a value added to a key of many names", "Many", [](HKEY k, HKEY&) { Set(k, "new", "n"); }},
        {"a value made longer", "A", [](HKEY k, HKEY&) { Set(k, "v", std::string(100, 'l')); }},
        {"a value deleted from a key of many names", "Many", [](HKEY k, HKEY&) { RegDeleteValueA(k, "m3"); }},
        {"a key deleted among many", nullptr, [](HKEY, HKEY&) { RegDeleteKeyA(HKEY_CURRENT_USER, "Keys\\k3"); }},
        {"a path of three new keys", nullptr,
         [](HKEY, HKEY& made) {
             RegCreateKeyExA(HKEY_CURRENT_USER, "New\\Deeper\\Deepest", 0, nullptr, 0, KEY_WRITE, nullptr, &made,
                             nullptr);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string before, whole;
        for (long n = -1;; ++n) { // -1: with memory enough, to learn what the change makes
            SCOPED_TRACE(n);
            const fs::path folder = Fresh();
            before = Seen();
            HKEY opened = 0, made = 0;
            if (c.opened) {
                ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, c.opened, 0, KEY_WRITE, &opened), Code(ERROR_SUCCESS));
            }
            bool threw = false;
            if (n >= 0)
                spentmemory::SpendMemoryAfter(n);
            try {
                c.change(opened, made);
            } catch (const std::bad_alloc&) {
                threw = true;
            }
            spentmemory::RestoreMemory();
            const bool refused = n >= 0 && spentmemory::Refused();
            const std::string after = Seen();
            if (n < 0) {
                whole = after;
                ASSERT_NE(whole, before);
            } else {
                EXPECT_EQ(after, threw ? before : whole);
            }
            ReplaceWithTheSameText(folder / "user.reg");
            EXPECT_EQ(Seen(), after) << "read again";
            RegCloseKey(opened);
            RegCloseKey(made);
            NextBatch();
            EXPECT_EQ(Afresh(folder), after) << "written";
            if ((n >= 0 && !refused) || HasFailure())
                break;
        }
    }
}

// Another process replaced the store, and reading it runs out of memory at each allocation in turn: nothing of
// what was read before or of this run's change is lost, the next read gives the other process's values with
// this run's change made on them, and the batch's end writes both.
TEST_F(SpentMemory, AReadOfAReplacedStoreThatRunsOutOfMemoryLosesNothing)
{
    for (long n = 0;; ++n) {
        SCOPED_TRACE(n);
        const fs::path folder = Fresh();
        ASSERT_EQ(Get("A", "v"), "old");
        const HKEY mine = Create("Mine");
        Set(mine, "v", "mine");
        storefiles::Write((folder / "theirs").string(), Store("theirs"));
        fs::rename(folder / "theirs", folder / "user.reg");
        spentmemory::SpendMemoryAfter(n);
        try {
            Get("A", "v");
        } catch (const std::bad_alloc&) {
        }
        spentmemory::RestoreMemory();
        const bool refused = spentmemory::Refused();
        const std::string expected = Seen();
        EXPECT_NE(expected.find("A/v=theirs; "), std::string::npos) << expected;
        EXPECT_NE(expected.find("Mine/v=mine; "), std::string::npos) << expected;
        EXPECT_NE(expected.find("Many/m11=11; "), std::string::npos) << expected;
        RegCloseKey(mine);
        EXPECT_EQ(Afresh(folder), expected) << "written";
        if (!refused || HasFailure())
            break;
    }
}

// The descriptors this process has open now.
std::size_t OpenDescriptors()
{
    std::size_t count = 0;
    if (DIR* dir = ::opendir("/proc/self/fd")) {
        while (::readdir(dir))
            ++count;
        ::closedir(dir);
    }
    return count;
}

// The store's file replaced as memory runs out at each allocation in turn, reached through links (the
// store's own link and a folder's) and beside a stale temporary and a name spelt like one: whichever
// allocation fails, every descriptor opened on the way (the folders held while links are followed, the
// file found, the temporary, the clean-up's listing and the candidates it holds) is closed again.
TEST_F(SpentMemory, AStoreWriteThatRunsOutOfMemoryLeavesNoDescriptorOpen)
{
    fs::create_directory(dir_ / "real");
    storefiles::Write((dir_ / "real/user.reg").string(), Store("old"));
    fs::create_directory_symlink("real", dir_ / "folder");
    fs::create_symlink("folder/user.reg", dir_ / "user.reg");
    std::ofstream(dir_ / "real/user.reg.~glimmerpress-Planted00000") << "theirs";
    // A stale temporary: a replacement that ends, as a killed one, once its temporary is made.
    const pid_t child = ::fork();
    if (child == 0) {
        w32::AFileReplacement::UseUnnamedTemporaries(false);
        w32::AFileReplacement r;
        ::_exit(r.Begin((dir_ / "real/user.reg").string(), 0600) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    w32::reg::AKey top;
    MakePath(top, {"A"});
    for (long n = 0;; ++n) {
        SCOPED_TRACE(n);
        const std::size_t before = OpenDescriptors();
        std::string reason;
        spentmemory::FailOneAfter(n);
        try {
            w32::reg::WriteStore((dir_ / "user.reg").string(), top, reason);
        } catch (const std::bad_alloc&) {
        }
        const bool refused = spentmemory::Refused();
        spentmemory::RestoreMemory();
        EXPECT_EQ(OpenDescriptors(), before);
        if (!refused || HasFailure())
            break;
    }
    EXPECT_TRUE(fs::is_symlink(dir_ / "user.reg"));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "real"), {}), 2); // the store, the planted name
}

} // namespace
