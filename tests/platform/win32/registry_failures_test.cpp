// The settings store when its file cannot be written or cannot be read just now: the run keeps its settings
// in memory and says so once, the file keeps what it held, and what could not be written is written later.
#include "platform/win32/filereplacement.h"
#include "platform/win32/registry_file.h"
#include "platform/win32/registry_fixture.h"
#include "support/child_process.h"
#include "support/other_user.h"
#include "support/store_files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace regtest;

const std::string kOld = std::string(storefiles::kHeader) + "[A]\n\"v\"=1:\"old\"\n";

void SendErrorsTo(const fs::path& file)
{
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ::dup2(fd, STDERR_FILENO);
    ::close(fd);
}

// Makes a folder read-only, or writable again.
void ReadOnly(const fs::path& folder, bool on)
{
    fs::permissions(folder, fs::perms(on ? 0555 : 0755), fs::perm_options::replace);
}

// Runs body in a child process for which file modes count (a user's process), its stderr sent to `errors`, and
// makes the folder writable again after it. Body's result, or 2 when the child could not give up root's power
// over file modes.
int RunAsUser(const fs::path& folder, const fs::path& errors, const std::function<int()>& body)
{
    const int result = RunInChild([&] {
        if (!HonourFilePermissions())
            return 2;
        SendErrorsTo(errors);
        return body();
    });
    ReadOnly(folder, false);
    return result;
}

// Sets the value (by default "A"/"v") in a batch of its own; false when a call failed.
bool SetInABatch(const std::string& value, const char* key = "A", const char* name = "v")
{
    HKEY k = 0;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr) != Code(ERROR_SUCCESS))
        return false;
    const LONG rc = RegSetValueExA(k, name, 0, REG_BINARY, reinterpret_cast<const BYTE*>(value.data()),
                                   static_cast<DWORD>(value.size()));
    RegCloseKey(k);
    return rc == Code(ERROR_SUCCESS);
}

// Takes every descriptor this process may have left, under a low limit, into `taken`; false when it cannot.
bool UseUpDescriptors(std::vector<int>& taken)
{
    const rlimit few{32, 32};
    if (::setrlimit(RLIMIT_NOFILE, &few) != 0)
        return false;
    taken.reserve(few.rlim_cur);
    for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
        taken.push_back(fd);
    return errno == EMFILE;
}

void GiveBack(std::vector<int>& taken)
{
    for (int fd : taken)
        ::close(fd);
    taken.clear();
}

// A passing reason for the store's reads to fail, made and mended in a child process.
struct AReadFault {
    const char* what;
    std::function<bool()> fail; // false when it cannot be made
    std::function<void()> mend;
    const char* reason;
};

// No descriptor left (with `taken` for the ones taken) and an I/O error.
std::vector<AReadFault> ReadFaults(std::vector<int>& taken)
{
    return {{"no descriptor left (EMFILE)", [&] { return UseUpDescriptors(taken); }, [&] { GiveBack(taken); },
             std::strerror(EMFILE)},
            {"an I/O error (EIO)", [] { w32::reg::SetReadFault(EIO); return true; }, [] { w32::reg::SetReadFault(0); },
             std::strerror(EIO)}};
}

// The size of "A"/"v" as this process sees it (0: missing).
DWORD SizeOfValue()
{
    HKEY k = 0;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "A", 0, KEY_READ, &k) != Code(ERROR_SUCCESS))
        return 0;
    DWORD size = 0;
    const LONG rc = RegQueryValueExA(k, "v", nullptr, nullptr, nullptr, &size);
    RegCloseKey(k);
    return rc == Code(ERROR_SUCCESS) ? size : 0;
}

// Each store is written to twice by a process that, as root, has first given up its power over file modes
// (a user's process, as dotfile managers leave read-only targets behind). Neither write reaches the file; the
// process reads its own values back and has said so once, naming the file and why.
TEST_F(RegistryStore, AStoreThatCannotBeWrittenSaysSoOnceAndKeepsTheRunsSettings)
{
    struct Case {
        const char* what;
        bool permissions;        // the case needs file modes to count
        const char* target;      // the file that holds the store, below the test's folder
        const char* link;        // the store's name when it is a link to the target, else null
        const char* readOnly;    // a folder made read-only
        const char* reason;
        size_t size;             // of the values set
    } cases[] = {
        {"a change past 16 MiB", false, "big/user.reg", nullptr, nullptr, "16 MiB", 17 * 1024 * 1024},
        {"a store in a read-only folder", true, "locked/user.reg", nullptr, "locked", "Permission denied", 16},
        {"a link into a read-only folder", true, "dotfiles/settings.reg", "store/user.reg", "dotfiles",
         "Permission denied", 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path target = dir_ / c.target, store = c.link ? dir_ / c.link : target;
        fs::create_directories(target.parent_path());
        fs::create_directories(store.parent_path());
        ASSERT_TRUE(storefiles::Write(target, kOld));
        if (c.link)
            fs::create_symlink(target, store);
        if (c.readOnly)
            ReadOnly(dir_ / c.readOnly, true);
        const fs::path errors = dir_ / "errors";
        const int result = RunInChild([&] {
            if (c.permissions && !HonourFilePermissions())
                return 2;
            SendErrorsTo(errors);
            Point(store.parent_path());
            for (char last : {'1', '2'}) {
                if (!SetInABatch(std::string(c.size - 1, 'x') + last))
                    return 3;
            }
            return SizeOfValue() == c.size ? 0 : 4;
        });
        if (c.readOnly)
            ReadOnly(dir_ / c.readOnly, false);
        if (result == 2)
            GTEST_SKIP() << "the child process could not give up root's power over file modes";
        EXPECT_EQ(result, 0);
        EXPECT_EQ(Text(target), kOld);
        for (const auto& entry : fs::directory_iterator(target.parent_path())) {
            const std::string name = entry.path().filename().string();
            EXPECT_TRUE(name == target.filename() || name == "user.reg.lock") << "left behind: " << name;
        }
        const std::vector<std::string> lines = Lines(errors);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(store.string()), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find(c.reason), std::string::npos) << lines[0];
    }
}

// A run with another account's home (root's, under a sudo that keeps HOME) makes no settings folder there,
// nor in any folder of that home: its settings stay in memory, as with a read-only folder, and it says so
// once. The account's own run makes the folder and writes the store.
TEST_F(RegistryStore, ARunWithAnotherAccountsHomeMakesNoSettingsFolderThere)
{
    if (!OtherUsersUnavailable().empty())
        GTEST_SKIP() << OtherUsersUnavailable();
    const fs::path home = dir_ / "home", store = home / ".config/glimmerpress/user.reg", errors = dir_ / "errors";
    ::chmod(dir_.c_str(), 0755); // the account reaches its home
    for (const char* present : {"", ".config"}) {
        SCOPED_TRACE(std::string("home/") + present);
        fs::remove_all(home);
        ASSERT_TRUE(MakeOwnFolder(home.string(), kUserB));
        if (*present) {
            ASSERT_TRUE(MakeOwnFolder((home / present).string(), kUserB));
        }
        for (uid_t runner : {uid_t(0), kUserB}) {
            SCOPED_TRACE(runner);
            const int result = RunInChild([&] {
                SendErrorsTo(errors);
                if (!BecomeUser(runner))
                    return 2;
                ::unsetenv("GLIMMERPRESS_REGISTRY");
                ::unsetenv("XDG_CONFIG_HOME");
                ::setenv("HOME", home.c_str(), 1);
                for (char last : {'1', '2'}) {
                    if (!SetInABatch(std::string("v") + last))
                        return 3;
                }
                return Get("A", "v") == "v2" ? 0 : 4;
            });
            EXPECT_EQ(result, 0);
            if (runner == 0) {
                EXPECT_FALSE(fs::exists(store.parent_path()));
                const std::vector<std::string> lines = Lines(errors);
                ASSERT_EQ(lines.size(), 1u);
                EXPECT_NE(lines[0].find(store.string()), std::string::npos) << lines[0];
                EXPECT_NE(lines[0].find(std::strerror(EACCES)), std::string::npos) << lines[0];
            } else {
                EXPECT_NE(Text(store).find("v2"), std::string::npos);
                struct stat st {};
                EXPECT_EQ(::stat(store.parent_path().c_str(), &st), 0);
                EXPECT_EQ(st.st_uid, kUserB);
            }
        }
    }
}

// A write through a link replaces the file it leads to with one of the same mode and owner.
TEST_F(RegistryStore, AWriteThroughALinkKeepsTheTargetsModeAndOwner)
{
    const fs::path target = dir_ / "dotfiles/settings.reg";
    fs::create_directories(target.parent_path());
    fs::create_directories(dir_ / "store");
    ASSERT_TRUE(storefiles::Write(target, kOld));
    fs::create_symlink(target, dir_ / "store/user.reg");
    for (mode_t mode : {0644u, 0444u}) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(::chmod(target.c_str(), mode), 0);
        // Root gives the file away first: the new one is given to the same owner.
        const bool root = ::geteuid() == 0;
        if (root) {
            ASSERT_EQ(::chown(target.c_str(), 65534, 65534), 0);
        }
        Point(dir_ / "store");
        ASSERT_TRUE(SetInABatch(std::to_string(mode)));
        struct stat st;
        ASSERT_EQ(::stat(target.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, mode);
        if (root) {
            EXPECT_EQ(st.st_uid, 65534u);
            EXPECT_EQ(st.st_gid, 65534u);
        }
        EXPECT_NE(Text(target).find("\"v\"=3:\"" + std::to_string(mode) + "\""), std::string::npos);
        EXPECT_TRUE(fs::is_symlink(dir_ / "store/user.reg"));
    }
}

// A read that fails for a passing reason sets nothing aside: the run has the defaults and writes nothing, says
// so once, and the next run finds the store with its settings.
TEST_F(RegistryStore, AStoreThatCannotBeReadJustNowStaysWithItsSettings)
{
    std::vector<int> taken;
    ASSERT_TRUE(storefiles::Write(dir_ / "user.reg", kOld));
    for (const AReadFault& c : ReadFaults(taken)) {
        SCOPED_TRACE(c.what);
        const fs::path errors = dir_ / "errors";
        const int result = RunInChild([&] {
            // The store as a new process finds it: not read yet.
            Point(dir_ / "elsewhere");
            Get("A", "v");
            Point(dir_);
            SendErrorsTo(errors);
            if (!c.fail())
                return 2;
            if (Get("A", "v") != "<no key>")
                return 3; // the defaults
            c.mend();
            if (!SetInABatch("new") || Get("A", "v") != "new")
                return 4;
            return SetInABatch("newer") && Get("A", "v") == "newer" ? 0 : 5;
        });
        EXPECT_EQ(result, 0);
        EXPECT_EQ(Text(dir_ / "user.reg"), kOld);
        EXPECT_FALSE(fs::exists(dir_ / "user.reg.damaged"));
        const std::vector<std::string> lines = Lines(errors);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find((dir_ / "user.reg").string()), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find(c.reason), std::string::npos) << lines[0];
        EXPECT_EQ(Get("A", "v"), "old");
    }
}

// A batch that could not be written (its folder read-only for a moment) stays due: the next batch, or the event
// loop's turn a moment later, writes it with what came since; the failure was said once.
TEST_F(RegistryStore, ABatchThatFailedIsWrittenWithTheNextOrAtTheLoopsTurn)
{
    const fs::path store = dir_ / "user.reg";
    struct Case {
        const char* what;
        std::function<bool()> retry; // false when the file never held the value
    } cases[] = {
        {"with the next batch",
         [&] { return SetInABatch("next", "B", "w") && Text(store).find("\"first\"") != std::string::npos; }},
        {"at the event loop's turn",
         [&] {
             const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
             while (Text(store).find("\"first\"") == std::string::npos) {
                 if (std::chrono::steady_clock::now() > deadline)
                     return false;
                 std::this_thread::sleep_for(std::chrono::milliseconds(20));
                 w32::WriteSettings();
             }
             return true;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(storefiles::Write(store, kOld));
        const fs::path errors = dir_ / "errors";
        const int result = RunAsUser(dir_, errors, [&] {
            ReadOnly(dir_, true);
            const bool set = SetInABatch("first");
            ReadOnly(dir_, false);
            if (!set || Get("A", "v") != "first" || Text(store) != kOld)
                return 3;
            return c.retry() ? 0 : 4;
        });
        if (result == 2)
            GTEST_SKIP() << "the child process could not give up root's power over file modes";
        EXPECT_EQ(result, 0);
        EXPECT_NE(FileText().find("\"v\"=3:\"first\""), std::string::npos) << FileText();
        const std::vector<std::string> lines = Lines(errors);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(std::strerror(EACCES)), std::string::npos) << lines[0];
    }
}

// Another process replaced the store, and this process's reads fail just then: the settings read before stay
// (not the defaults), and a change made meanwhile waits. Once a read succeeds, the other process's values are
// seen with this run's change made on them, and the next batch writes both. Only the write that could not be
// made was said.
TEST_F(RegistryStore, AReadThatFailsAfterTheStoreWasReplacedKeepsWhatWasRead)
{
    const fs::path store = dir_ / "user.reg";
    const std::string theirs = std::string(storefiles::kHeader) + "[A]\n\"v\"=1:\"theirs\"\n\"t\"=1:\"1\"\n";
    std::vector<int> taken;
    std::vector<AReadFault> faults = ReadFaults(taken);
    faults.push_back({"a new file this process may not read (EACCES)",
                      [&] { return HonourFilePermissions() && ::chmod(store.c_str(), 0) == 0; },
                      [&] { ::chmod(store.c_str(), 0644); }, std::strerror(EACCES)});
    for (const AReadFault& c : faults) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(storefiles::Write(store, kOld));
        const fs::path errors = dir_ / "errors";
        const int result = RunInChild([&] {
            SendErrorsTo(errors);
            if (Get("A", "v") != "old")
                return 2;
            // The other process writes its store beside and puts it in place.
            if (!storefiles::Write((dir_ / "theirs").string(), theirs) ||
                ::rename((dir_ / "theirs").c_str(), store.c_str()) != 0)
                return 3;
            if (!c.fail())
                return 4;
            if (Get("A", "v") != "old" || !SetInABatch("mine", "Mine") || Get("Mine", "v") != "mine" ||
                Get("A", "v") != "old")
                return 5;
            c.mend();
            if (Get("A", "v") != "theirs" || Get("A", "t") != "1" || Get("Mine", "v") != "mine")
                return 6;
            return SetInABatch("next", "Mine", "w") ? 0 : 7;
        });
        EXPECT_EQ(result, 0);
        const std::string text = FileText();
        for (const char* line :
             {"\"v\"=1:\"theirs\"", "\"t\"=1:\"1\"", "[Mine]", "\"v\"=3:\"mine\"", "\"w\"=3:\"next\""})
            EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
        const std::vector<std::string> lines = Lines(errors);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("cannot be written"), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find(c.reason), std::string::npos) << lines[0];
    }
}

// A store that stays unwritable is not tried at every turn of the event loop: each batch that fails (the next
// batch tries at once) doubles the pause before the loop's turn tries again, from a second up to 64 seconds, and
// a turn within the pause leaves the batch waiting also once the store could be written; the next batch
// writes it.
TEST_F(RegistryStore, AFailedBatchWaitsAPauseThatDoublesUpTo64Seconds)
{
    using std::chrono::seconds;
    using std::chrono::steady_clock;
    const fs::path store = dir_ / "user.reg";
    ASSERT_TRUE(storefiles::Write(store, kOld));
    const int result = RunAsUser(dir_, dir_ / "errors", [&] {
        if (w32::SettingsRetryAt())
            return 3;
        ReadOnly(dir_, true);
        int n = 0;
        for (int pause : {1, 2, 4, 8, 16, 32, 64, 64}) {
            const auto before = steady_clock::now();
            if (!SetInABatch("try " + std::to_string(++n)))
                return 4;
            const auto after = steady_clock::now();
            const auto at = w32::SettingsRetryAt();
            if (!at || *at < before + seconds(pause) || *at > after + seconds(pause))
                return 5;
        }
        ReadOnly(dir_, false);
        w32::WriteSettings();
        if (Text(store) != kOld)
            return 6;
        if (!SetInABatch("next", "B", "w") || w32::SettingsRetryAt())
            return 7;
        return Text(store).find("\"try 8\"") != std::string::npos ? 0 : 8;
    });
    if (result == 2)
        GTEST_SKIP() << "the child process could not give up root's power over file modes";
    EXPECT_EQ(result, 0) << "3: a retry waits before any failure, 4: a call failed, 5: the pause is not the one "
                            "due, 6: a loop's turn within the pause wrote, 7: the next batch left a retry waiting, "
                            "8: the batch was not written";
}

// While this run's batch could not be written, another process wrote the store. When the batch is tried again,
// a name that process wrote (or deleted) after this run changed it keeps what that process left; this run's
// changes of the names it left alone are written, a name changed twice in the batch with its last value.
TEST_F(RegistryStore, ARetriedBatchDoesNotUndoANewerValueOfTheSameName)
{
    const fs::path store = dir_ / "user.reg";
    const std::string header = storefiles::kHeader;
    const struct {
        const char* what;
        std::string theirs; // the store the other process wrote
        const char* v;      // "A"/"v" after the retry (this run changed it from "old")
        const char* n;      // "A"/"n" after the retry (this run made it)
    } cases[] = {
        {"another name written", header + "[A]\n\"v\"=1:\"old\"\n\"t\"=1:\"1\"\n", "mine", "mine"},
        {"both names written", header + "[A]\n\"v\"=1:\"theirs\"\n\"n\"=1:\"theirs\"\n", "theirs", "theirs"},
        {"the changed value deleted", header + "[A]\n", "<missing>", "mine"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(storefiles::Write(store, kOld));
        const int result = RunAsUser(dir_, dir_ / "errors", [&] {
            ReadOnly(dir_, true);
            HKEY k = Create("A");
            Set(k, "v", "first", REG_BINARY);
            Set(k, "v", "mine", REG_BINARY);
            Set(k, "n", "mine", REG_BINARY);
            RegCloseKey(k);
            ReadOnly(dir_, false);
            if (Text(store) != kOld)
                return 3;
            if (!storefiles::Write(dir_ / "theirs", c.theirs) || ::rename((dir_ / "theirs").c_str(), store.c_str()) != 0)
                return 4;
            return SetInABatch("next", "B", "w") ? 0 : 5;
        });
        if (result == 2)
            GTEST_SKIP() << "the child process could not give up root's power over file modes";
        ASSERT_EQ(result, 0);
        EXPECT_EQ(Get("A", "v"), c.v) << FileText();
        EXPECT_EQ(Get("A", "n"), c.n) << FileText();
        EXPECT_EQ(Get("B", "w"), "next") << FileText();
    }
}

// The store a write is replacing; the step hook below closes the descriptor of the new file once it is there.
std::string replacing;

// Closes, under the replacement, the descriptor of the file that has just taken the store's name, so that its
// close fails as a failing disk's may: the write fails with its file in place.
void CloseTheNewFile(w32::AFileReplacement::AStep at)
{
    struct stat placed;
    if (at != w32::AFileReplacement::AStep::Replaced || ::stat(replacing.c_str(), &placed) != 0)
        return;
    DIR* fds = ::opendir("/proc/self/fd");
    if (!fds)
        return;
    std::vector<int> open;
    while (const dirent* e = ::readdir(fds))
        if (e->d_name[0] != '.')
            open.push_back(std::atoi(e->d_name));
    ::closedir(fds);
    for (const int fd : open) {
        struct stat st;
        if (::fstat(fd, &st) == 0 && st.st_dev == placed.st_dev && st.st_ino == placed.st_ino)
            ::close(fd);
    }
}

// A write that fails once its file holds the store's name (its close failed) wrote this run's change all the
// same: another process that then sets the name back to the value the change replaced keeps it, and one that
// writes another name keeps this run's value.
TEST_F(RegistryStore, AWriteThatFailsWithItsFileInPlaceDoesNotUndoANameSetBackByAnother)
{
    const fs::path store = dir_ / "user.reg";
    replacing = store.string();
    const std::string header = storefiles::kHeader;
    const struct {
        const char* what;
        std::string theirs; // the store the other process wrote after the failed write
        const char* v;      // "A"/"v" afterwards (this run changed it from "old" to "mine")
    } cases[] = {
        {"the name set back", header + "[A]\n\"v\"=1:\"old\"\n", "old"},
        {"another name written", header + "[A]\n\"v\"=3:\"mine\"\n\"t\"=1:\"1\"\n", "mine"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(storefiles::Write(store, kOld));
        const int result = RunInChild([&] {
            SendErrorsTo(dir_ / "errors");
            w32::AFileReplacement::RunAtEachStep(CloseTheNewFile);
            const bool set = SetInABatch("mine");
            w32::AFileReplacement::RunAtEachStep(nullptr);
            if (!set || Lines(dir_ / "errors").size() != 1)
                return 3; // the write did not fail
            if (Text(store).find("\"mine\"") == std::string::npos)
                return 4; // its file is not in place
            if (!storefiles::Write(dir_ / "theirs", c.theirs) || ::rename((dir_ / "theirs").c_str(), store.c_str()) != 0)
                return 5;
            return SetInABatch("next", "B", "w") ? 0 : 6;
        });
        ASSERT_EQ(result, 0) << "3: the write did not fail, 4: its file is not in place, 5: no store of theirs, "
                                "6: a call failed";
        EXPECT_EQ(Get("A", "v"), c.v) << FileText();
        EXPECT_EQ(Get("B", "w"), "next") << FileText();
    }
}

} // namespace
