// Replacing a file: what the new file takes from the file it replaces, where links lead in every part of
// the path (for the settings store's read as for every write), what a clean-up of stale temporaries
// takes and what names planted beside the target cost it, what another program's file put at the name
// meanwhile keeps, and what saves leave on file systems of other kinds.
#include "platform/win32/filereplacement.h"
#include "platform/win32/helpers/killed_at_call.h"
#include "platform/win32/helpers/replaced_files.h"
#include "platform/win32/registry_file.h"
#include "support/access_lists.h"
#include "support/mounted_fs.h"
#include "support/other_user.h"
#include "support/store_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <linux/magic.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using w32::AFileReplacement;
using ARefusal = AFileReplacement::ARefusal;
using AStep = AFileReplacement::AStep;

constexpr char kMark[] = "user.glimmerpress.temporary";

// The users' private state folders, each its user's (0700), in a folder beside the test's.
std::string states;

// This process takes its user's private state folder, where saves keep their records.
void UseOwnState()
{
    ::setenv("XDG_STATE_HOME", (states + "/" + std::to_string(::geteuid())).c_str(), 1);
}

class FileReplacement : public ::testing::Test {
protected:
    void SetUp() override
    {
        char folder[] = "/tmp/gp-replace-XXXXXX";
        ASSERT_NE(::mkdtemp(folder), nullptr);
        dir_ = folder;
        ::chmod(folder, 0755); // other users reach what the tests give them
        char statesFolder[] = "/tmp/gp-states-XXXXXX";
        ASSERT_NE(::mkdtemp(statesFolder), nullptr);
        states = statesFolder;
        ::chmod(statesFolder, 0755);
        for (uid_t user : {::geteuid(), kUserA, kUserB, kUserC}) {
            const std::string state = states + "/" + std::to_string(user);
            ::mkdir(state.c_str(), 0700);
            (void)!::chown(state.c_str(), user, static_cast<gid_t>(user)); // where this process may
        }
        state_ = ::getenv("XDG_STATE_HOME") ? ::getenv("XDG_STATE_HOME") : "";
        UseOwnState();
    }
    void TearDown() override
    {
        AFileReplacement::UseUnnamedTemporaries(true);
        AFileReplacement::UseExchanges(true);
        AFileReplacement::RunAtEachExaminedName(nullptr);
        AFileReplacement::FailAccessListsWith(0);
        AFileReplacement::ReportFileSystemKindAs(0);
        AFileReplacement::RunAtEachStep(nullptr);
        AFileReplacement::RunAtEachCall(nullptr);
        std::error_code ec; // a mount a failed test left would make the throwing form skip the rest
        fs::remove_all(dir_, ec);
        fs::remove_all(states, ec);
        if (state_.empty())
            ::unsetenv("XDG_STATE_HOME");
        else
            ::setenv("XDG_STATE_HOME", state_.c_str(), 1);
    }

    std::string Path(const std::string& leaf) const { return (dir_ / leaf).string(); }
    // "old" in a file of user B's, in a folder of B's below the test's, with an access list and a user
    // attribute; else why the machine cannot make it.
    std::string MakeBsFileWithAListAndAnAttribute(const std::string& file) const;
    std::vector<std::string> Entries(const std::string& folder = ".") const
    {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_ / folder))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path dir_;
    std::string state_; // the process's own, given back at the end
};

void Put(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

std::string Text(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct stat Status(const std::string& path)
{
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st;
}

std::string FileReplacement::MakeBsFileWithAListAndAnAttribute(const std::string& file) const
{
    if (!OtherUsersUnavailable().empty())
        return OtherUsersUnavailable();
    if (!MakeOwnFolder(fs::path(file).parent_path().string(), kUserB))
        return "a folder of another user cannot be made";
    Put(file, "old");
    if (!replaced::GiveAListAndAnAttribute(file, kUserB))
        return "the file system keeps no access lists or user attributes";
    return {};
}

// Replaces the file of path with text as a save does; the refusal in `refusal` where asked.
bool Replace(const std::string& path, const std::string& text, ARefusal* refusal = nullptr)
{
    AFileReplacement r;
    const bool ok = r.Begin(path, 0666) && r.Write(text.data(), text.size()) && r.Commit(true);
    if (refusal)
        *refusal = r.Refusal();
    return ok;
}

// Three processes of user B save the file twenty times each, all at once; how many saves each made (99:
// it could not become B; -1: it did not end by itself). Refusals are told on the error stream.
std::vector<int> ThreeSaversAtOnce(const std::string& file, const std::string& text)
{
    std::vector<pid_t> savers;
    for (int saver = 0; saver < 3; ++saver) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            if (!BecomeUser(kUserB))
                ::_exit(99);
            UseOwnState();
            int saved = 0;
            for (int i = 0; i < 20; ++i) {
                ARefusal refusal = ARefusal::none;
                if (Replace(file, text, &refusal))
                    ++saved;
                else
                    std::cerr << "refused (" << static_cast<int>(refusal) << "): " << std::strerror(errno) << "\n";
            }
            ::_exit(saved);
        }
        savers.push_back(pid);
    }
    std::vector<int> saved;
    for (pid_t pid : savers) {
        int status = 0;
        saved.push_back(::waitpid(pid, &status, 0) == pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    }
    return saved;
}

// Whether the file system of path keeps user attributes (the program's marks).
bool KeepsMarks(const std::string& path)
{
    Put(path, "");
    const bool keeps = ::setxattr(path.c_str(), "user.test", "1", 1, 0) == 0;
    ::unlink(path.c_str());
    return keeps;
}

// The contents of every file under folder, in every folder within.
std::vector<std::string> AllTexts(const std::string& folder)
{
    std::vector<std::string> texts;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        if (e.is_regular_file())
            texts.push_back(Text(e.path().string()));
    return texts;
}

bool Holds(const std::vector<std::string>& texts, const std::string& text)
{
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

std::string Kana(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "\xE3\x81\x82"; // three bytes
    return text;
}

// A saver who may not give the new file the old file's owner gives it the old group, being a member of it.
TEST_F(FileReplacement, ASaverWhoCannotGiveTheOwnerStillGivesTheGroup)
{
    if (!OtherUsersUnavailable().empty())
        GTEST_SKIP() << OtherUsersUnavailable();
    ASSERT_TRUE(MakeOwnFolder(Path("b"), kUserB));
    Put(Path("b/theirs"), "old");
    ASSERT_EQ(::chown(Path("b/theirs").c_str(), kUserA, kUserC), 0);
    ASSERT_EQ(::chmod(Path("b/theirs").c_str(), 0664), 0);
    const int result = RunInChild([&] {
        const gid_t groups[] = {static_cast<gid_t>(kUserC)};
        if (::setgroups(1, groups) != 0 || ::setresgid(kUserB, kUserB, kUserB) != 0 ||
            ::setresuid(kUserB, kUserB, kUserB) != 0)
            return 99;
        return Replace(Path("b/theirs"), "new") ? 0 : 1;
    });
    ASSERT_EQ(result, 0);
    const struct stat st = Status(Path("b/theirs"));
    EXPECT_EQ(st.st_uid, kUserB);
    EXPECT_EQ(st.st_gid, static_cast<gid_t>(kUserC));
    EXPECT_EQ(st.st_mode & 07777, 0664u);
    EXPECT_EQ(Text(Path("b/theirs")), "new");
}

// The temporary's name keeps as much of a long target name as fits within the 255 bytes a name may have,
// cut at the start of a character: 228 bytes of this one would end inside its 76th kana.
TEST_F(FileReplacement, ALongNameIsCutForItsTemporaryAtTheStartOfACharacter)
{
    const std::string leaf = std::string("x") + Kana(83) + ".bmp"; // 254 bytes
    AFileReplacement::UseUnnamedTemporaries(false);
    AFileReplacement r;
    ASSERT_TRUE(r.Begin(Path(leaf), 0666));
    const std::vector<std::string> names = Entries();
    ASSERT_EQ(names.size(), 1u);
    const std::string kept = std::string("x") + Kana(75) + ".~glimmerpress-";
    EXPECT_EQ(names[0].substr(0, kept.size()), kept);
    EXPECT_EQ(names[0].size(), kept.size() + 12);
}

// Two long names alike in their first 228 bytes spell their temporaries alike: the mark tells whose a
// stale one is, and only a save of its own target removes it.
TEST_F(FileReplacement, ACleanUpTakesOnlyTemporariesMarkedForItsOwnTarget)
{
    if (!KeepsMarks(Path("probe")))
        GTEST_SKIP() << "the file system keeps no user attributes";
    const std::string base = std::string("x") + Kana(80), a = base + "a.bmp", b = base + "b.bmp";
    // A replacement of b that ends, as a killed one, once its temporary is made.
    ASSERT_EQ(RunInChild([&] {
                  AFileReplacement::UseUnnamedTemporaries(false);
                  AFileReplacement r;
                  if (r.Begin(Path(b), 0666))
                      ::_exit(0);
                  return 1;
              }),
              0);
    std::vector<std::string> names = Entries();
    ASSERT_EQ(names.size(), 1u);
    ASSERT_TRUE(Replace(Path(a), "a"));
    names.push_back(a);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(Entries(), names);
    ASSERT_TRUE(Replace(Path(b), "b"));
    EXPECT_EQ(Entries(), (std::vector<std::string>{a, b}));
}

// `entries` with the number, size, seconds and nanoseconds of st in place of $i, $s, $t and $n.
std::string Listing(std::string entries, const struct stat& st)
{
    const std::pair<const char*, long long> parts[] = {{"$i", static_cast<long long>(st.st_ino)},
                                                       {"$s", st.st_size},
                                                       {"$t", st.st_mtim.tv_sec},
                                                       {"$n", st.st_mtim.tv_nsec}};
    for (const auto& [name, value] : parts)
        for (std::size_t at; (at = entries.find(name)) != std::string::npos;)
            entries.replace(at, 2, std::to_string(value));
    return entries;
}

// A mark, or where the file system keeps none the saver's record, that does not read whole proves nothing:
// the save goes on, and the file in the folder stays there, neither removed nor moved beside the target.
// One that reads lets the file it lists go, one made before 1970 too, or listed by its number alone as an
// earlier version listed it.
TEST_F(FileReplacement, AMarkOrRecordThatDoesNotReadWholeProvesNothing)
{
    const struct {
        const char* what;
        const char* entries; // after the target's name and a zero
        bool goes;
        bool beforeEpoch = false;   // the file's modification time
        bool lengthWraps = false;   // a record whose length is 2^64 more than its text's
    } cases[] = {
        {"listed", "r:$i:$s:$t:$n ", true},
        {"listed, made before 1970", "r:$i:$s:$t:$n ", true, true},
        {"its number alone", "$i ", true},
        {"a bare colon", ": ", false},
        {"a listing and a bare colon", "r:$i:$s:$t:$n : ", false},
        {"a number past 64 bits", "r:99999999999999999999:$s:$t:$n ", false},
        {"a number alone past 64 bits", "18446744073709551616 ", false},
        {"a part too many", "r:$i:$s:$t:$n:0 ", false},
        {"a kind no save writes", "x:$i:$s:$t:$n ", false},
        {"a record's length past 64 bits", "r:$i:$s:$t:$n ", false, false, true},
    };
    const std::string letters = "AAAAAAAAAAAA";
    const std::string records = states + "/" + std::to_string(::geteuid()) + "/glimmerpress/saves";
    fs::create_directories(records);
    ::chmod(fs::path(records).parent_path().c_str(), 0700);
    ::chmod(records.c_str(), 0700);
    AMountedFs ramfs(AFsKind::ramfs, dir_.string());
    std::string unavailable;
    for (bool recorded : {false, true}) {
        SCOPED_TRACE(recorded ? "recorded, on ramfs" : "marked");
        const std::string folder = recorded ? ramfs.Path() : Path("marked");
        ::mkdir(folder.c_str(), 0755);
        if (recorded ? !ramfs.Unavailable().empty() : !KeepsMarks(folder + "/probe")) {
            unavailable += recorded ? ramfs.Unavailable() + "; " : "the file system keeps no marks; ";
            continue;
        }
        const std::string target = folder + "/p", planted = folder + "/p.~glimmerpress-" + letters;
        for (const auto& c : cases) {
            if (c.lengthWraps && !recorded)
                continue;
            SCOPED_TRACE(c.what);
            Put(target, "old");
            ASSERT_EQ(::mkdir(planted.c_str(), 0700), 0);
            Put(planted + "/file", "planted");
            if (c.beforeEpoch) {
                const timespec times[2] = {{-86400, 500000000}, {-86400, 500000000}};
                ASSERT_EQ(::utimensat(AT_FDCWD, (planted + "/file").c_str(), times, 0), 0);
                ASSERT_LT(Status(planted + "/file").st_mtim.tv_sec, 0);
            }
            const std::string text = "p" + std::string(1, '\0') + Listing(c.entries, Status(planted + "/file"));
            if (recorded) {
                unsigned __int128 length = text.size();
                if (c.lengthWraps)
                    length += static_cast<unsigned __int128>(1) << 64;
                std::string digits;
                for (; length > 0 || digits.empty(); length /= 10)
                    digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(length % 10)));
                Put(records + "/" + letters, digits + "\n" + text);
            } else {
                ASSERT_EQ(::setxattr(planted.c_str(), kMark, text.data(), text.size(), 0), 0);
            }
            bool saved = false;
            EXPECT_NO_THROW(saved = Replace(target, "new"));
            EXPECT_TRUE(saved);
            EXPECT_EQ(Text(target), "new");
            std::vector<std::string> left;
            for (const auto& e : fs::directory_iterator(folder))
                left.push_back(e.path().filename().string());
            std::sort(left.begin(), left.end());
            if (c.goes) {
                EXPECT_EQ(left, std::vector<std::string>{"p"});
                EXPECT_TRUE(fs::is_empty(records));
            } else {
                EXPECT_EQ(left, (std::vector<std::string>{"p", fs::path(planted).filename().string()}));
                EXPECT_EQ(Text(planted + "/file"), "planted");
            }
            for (const std::string& name : left)
                fs::remove_all(folder + "/" + name);
            fs::remove(records + "/" + letters);
        }
    }
    if (!unavailable.empty())
        std::cout << "[ NOTE ] " << unavailable << "\n";
}

// A replacement ended at each of its steps, with and without the exchanging rename, by the file's owner
// and by root over it: the name holds the old file or the new one, with the owner, mode, access list and
// attributes of the old one, and the next replacement by the same saver leaves nothing else beside it.
TEST_F(FileReplacement, AReplacementEndedAtAnyStepLeavesTheOldFileOrTheNewOneAsTheOldOneWas)
{
    const std::string file = Path("b/p");
    if (const std::string unavailable = MakeBsFileWithAListAndAnAttribute(file); !unavailable.empty())
        GTEST_SKIP() << unavailable;
    const replaced::AAttributes kept = replaced::Of(file);
    const struct {
        uid_t saver;
        bool exchanges;
    } savers[] = {{kUserB, true}, {kUserB, false}, {0, true}};
    int saves = 0;
    for (const auto& s : savers)
        for (bool unnamed : {true, false})
            for (AStep step : {AStep::Created, AStep::Synced, AStep::Prepared, AStep::Named, AStep::Replaced}) {
                SCOPED_TRACE(std::string(s.saver == 0 ? "root" : "the owner") + (s.exchanges ? "" : ", no exchange") +
                             (unnamed ? ", unnamed" : ", named") + ", step " + std::to_string(static_cast<int>(step)));
                const std::string before = Text(file), text = "new " + std::to_string(++saves);
                const auto save = [&](const std::string& content) {
                    AFileReplacement::UseUnnamedTemporaries(unnamed);
                    AFileReplacement::UseExchanges(s.exchanges);
                    return Replace(file, content);
                };
                ASSERT_TRUE(replaced::EndedAtStep(s.saver, step, [&] { save(text); })) << "the step was not reached";
                const std::string left = Text(file);
                EXPECT_TRUE(left == before || left == text) << left;
                EXPECT_EQ(replaced::Of(file), kept);
                if (step == AStep::Named) { // the new file has it all before it takes the name
                    for (const std::string& left : replaced::LeftInFolders(Path("b")))
                        EXPECT_EQ(replaced::Of(left), kept);
                }
                EXPECT_EQ(RunAsUser(s.saver, [&] { return save(text + " again") ? 0 : 1; }), 0);
                EXPECT_EQ(Entries("b"), std::vector<std::string>{"p"});
                EXPECT_EQ(Text(file), text + " again");
                EXPECT_EQ(replaced::Of(file), kept);
            }
}

// Without the exchanging rename nothing proves which file a rename displaced: only the saver's own file is
// replaced, keeping what it had. Another user's is refused and stays whole, never made the saver's nor
// opened to those its list shuts out; so is one that is not the file found, unless it is the saver's own.
TEST_F(FileReplacement, WithoutTheExchangingRenameAnotherUsersFileIsRefusedAndTheSaversOwnKept)
{
    if (!OtherUsersUnavailable().empty())
        GTEST_SKIP() << OtherUsersUnavailable();
    ASSERT_TRUE(MakeOwnFolder(Path("b"), kUserB));
    const std::string file = Path("b/p");
    const struct {
        uid_t owner, saver;
        mode_t mode;
        bool kept;
    } cases[] = {
        {kUserB, 0, 0640, false},   // another user's, with a list
        {kUserB, 0, 0600, false},   // another user's, private
        {kUserA, 0, 06755, false},  // set-id, another user's
        {kUserB, kUserB, 0640, true}, // the saver's own, with a list
        {0, 0, 0640, true},         // root's own
    };
    for (const auto& c : cases)
        for (bool unnamed : {true, false}) {
            SCOPED_TRACE(std::to_string(c.owner) + " by " + std::to_string(c.saver) + " mode " + std::to_string(c.mode) +
                         (unnamed ? ", unnamed" : ", named"));
            Put(file, "old");
            if (!replaced::GiveAListAndAnAttribute(file, c.owner))
                GTEST_SKIP() << "the file system keeps no access lists or user attributes";
            ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
            const replaced::AAttributes before = replaced::Of(file);
            const ino_t old = Status(file).st_ino;
            EXPECT_EQ(RunAsUser(c.saver,
                                [&] {
                                    AFileReplacement::UseUnnamedTemporaries(unnamed);
                                    AFileReplacement::UseExchanges(false);
                                    ARefusal refusal = ARefusal::none;
                                    const bool saved = Replace(file, "new", &refusal);
                                    return saved == c.kept && refusal == (c.kept ? ARefusal::none : ARefusal::othersFile) ? 0 : 1;
                                }),
                      0);
            EXPECT_EQ(Text(file), c.kept ? "new" : "old");
            EXPECT_EQ(replaced::Of(file), before);
            if (!c.kept) {
                EXPECT_EQ(Status(file).st_ino, old);
            }
            EXPECT_EQ(Entries("b"), std::vector<std::string>{"p"});
        }
}

// Two saves of one file at once, with and without the exchanging rename: the one that comes second
// replaces the first one's new file, not the file it found, and keeps it only as that file has it (0640,
// with a list that shuts a user out). A file of other permissions put there meanwhile stays, and the save
// is refused; without the exchange it is replaced, giving its permissions, as the saver's own. Then the
// saves run freely against each other.
TEST_F(FileReplacement, TwoSavesAtOnceNeverOpenTheFileWiderThanTheOneReplaced)
{
    if (!OtherUsersUnavailable().empty())
        GTEST_SKIP() << OtherUsersUnavailable();
    ASSERT_TRUE(MakeOwnFolder(Path("b"), kUserB));
    const std::string file = Path("b/p"), other = Path("b/other");
    const auto plant = [&] {
        Put(file, "old");
        using namespace acls;
        return ::chown(file.c_str(), kUserB, kUserB) == 0 && ::chmod(file.c_str(), 0640) == 0 &&
               Give(file, {{kUserObj, 6}, {kUser, 0, kUserC}, {kGroupObj, 4}, {kMask, 4}, {kOther, 0}});
    };
    if (!plant())
        GTEST_SKIP() << "the file system keeps no access lists";
    const replaced::AAttributes kept = replaced::Of(file);
    for (bool exchanges : {true, false})
        for (bool unnamed : {true, false})
            for (bool anotherSave : {true, false}) {
                SCOPED_TRACE(std::string(exchanges ? "" : "no exchange, ") + (unnamed ? "unnamed, " : "named, ") +
                             (anotherSave ? "another save" : "another file"));
                ASSERT_TRUE(plant());
                Put(other, "other");
                ASSERT_EQ(::chown(other.c_str(), kUserB, kUserB), 0);
                ASSERT_EQ(::chmod(other.c_str(), 0644), 0);
                const replaced::AAttributes others = replaced::Of(other);
                const bool refused = exchanges && !anotherSave;
                EXPECT_EQ(RunAsUser(kUserB,
                                    [&] {
                                        AFileReplacement::UseUnnamedTemporaries(unnamed);
                                        AFileReplacement::UseExchanges(exchanges);
                                        AFileReplacement r;
                                        if (!r.Begin(file, 0666) || !r.Write("first", 5))
                                            return 2;
                                        // The other save, whole, while this one has its data written.
                                        const bool second = anotherSave ? Replace(file, "second")
                                                                        : ::rename(other.c_str(), file.c_str()) == 0;
                                        const bool saved = r.Commit(true);
                                        return second && saved != refused &&
                                                       r.Refusal() == (refused ? ARefusal::changed : ARefusal::none)
                                                   ? 0
                                                   : 1;
                                    }),
                          0);
                EXPECT_EQ(Text(file), refused ? "other" : "first");
                EXPECT_EQ(replaced::Of(file), anotherSave ? kept : others);
                ::unlink(other.c_str());
                EXPECT_EQ(Entries("b"), std::vector<std::string>{"p"});
            }
    ASSERT_TRUE(plant());
    for (bool exchanges : {true, false}) {
        SCOPED_TRACE(exchanges ? "free race" : "free race, no exchange");
        AFileReplacement::UseExchanges(exchanges);
        EXPECT_EQ(ThreeSaversAtOnce(file, "raced"), (std::vector<int>{20, 20, 20}));
        AFileReplacement::UseExchanges(true);
        EXPECT_EQ(replaced::Of(file), kept);
        EXPECT_EQ(RunAsUser(kUserC, [&] { return ::open(file.c_str(), O_RDONLY | O_CLOEXEC) < 0 && errno == EACCES ? 0 : 1; }), 0);
        EXPECT_EQ(Replace(file, "after"), true);
        EXPECT_EQ(Entries("b"), std::vector<std::string>{"p"});
    }
}

// A new file in a folder with a default access list gets what the system gives any new file there (the
// list, and no umask), as a file the saver makes by hand.
TEST_F(FileReplacement, ANewFileInAFolderWithADefaultListGetsWhatTheSystemGivesNewFilesThere)
{
    fs::create_directory(dir_ / "d");
    using namespace acls;
    const std::string list = Encode({{kUserObj, 7}, {kUser, 6, kUserC}, {kGroupObj, 5}, {kMask, 7}, {kOther, 5}});
    if (::setxattr(Path("d").c_str(), "system.posix_acl_default", list.data(), list.size(), 0) != 0)
        GTEST_SKIP() << "the file system keeps no access lists";
    const mode_t mask = ::umask(022);
    ::close(::open(Path("d/by-hand").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666));
    const replaced::AAttributes expected = replaced::Of(Path("d/by-hand"));
    for (bool unnamed : {true, false}) {
        SCOPED_TRACE(unnamed ? "unnamed" : "named");
        AFileReplacement::UseUnnamedTemporaries(unnamed);
        const std::string file = Path(std::string("d/") + (unnamed ? "u" : "n"));
        EXPECT_TRUE(Replace(file, "new"));
        EXPECT_EQ(replaced::Of(file), expected);
        EXPECT_EQ(Status(file).st_mode & 07777, 0664u);
    }
    ::umask(mask);
    EXPECT_EQ(Entries("d"), (std::vector<std::string>{"by-hand", "n", "u"}));
}

// A save takes no lock on the file it replaces nor on the one it makes: at each of its steps another
// open of the name may lock it, and a lock held on the old file all along holds nothing back.
TEST_F(FileReplacement, ASaveTakesNoLock)
{
    static std::string target;
    static std::vector<int> lockedAt;
    target = Path("p");
    for (bool existing : {true, false})
        for (bool unnamed : {true, false}) {
            SCOPED_TRACE(std::string(existing ? "existing" : "new") + (unnamed ? ", unnamed" : ", named"));
            ::unlink(target.c_str());
            if (existing)
                Put(target, "old");
            lockedAt.clear();
            AFileReplacement::UseUnnamedTemporaries(unnamed);
            AFileReplacement::RunAtEachStep([](AStep step) {
                w32::AFd fd(::open(target.c_str(), O_RDONLY | O_CLOEXEC));
                if (fd && ::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0)
                    lockedAt.push_back(static_cast<int>(step));
            });
            EXPECT_TRUE(Replace(target, "new"));
            AFileReplacement::RunAtEachStep(nullptr);
            EXPECT_EQ(lockedAt, std::vector<int>{});
            w32::AFd holder(::open(target.c_str(), O_RDONLY | O_CLOEXEC));
            ASSERT_EQ(::flock(holder.Get(), LOCK_EX | LOCK_NB), 0);
            EXPECT_TRUE(Replace(target, "again"));
            EXPECT_EQ(Text(target), "again");
        }
}

// A read-only file (a settings store kept so on purpose) replaced by its owner, whom the mode binds as it
// does not bind root, carries no mark of a temporary afterwards, and keeps its mode.
TEST_F(FileReplacement, AReadOnlyFileKeepsNoMarkOfATemporary)
{
    if (!OtherUsersUnavailable().empty())
        GTEST_SKIP() << OtherUsersUnavailable();
    if (!KeepsMarks(Path("probe")))
        GTEST_SKIP() << "the file system keeps no user attributes";
    ASSERT_TRUE(MakeOwnFolder(Path("b"), kUserB));
    for (bool unnamed : {true, false}) {
        SCOPED_TRACE(unnamed ? "unnamed" : "named");
        Put(Path("b/store"), "old");
        ASSERT_EQ(::chown(Path("b/store").c_str(), kUserB, kUserB), 0);
        ASSERT_EQ(::chmod(Path("b/store").c_str(), 0444), 0);
        EXPECT_EQ(RunAsUser(kUserB,
                            [&] {
                                AFileReplacement::UseUnnamedTemporaries(unnamed);
                                return Replace(Path("b/store"), "new") ? 0 : 1;
                            }),
                  0);
        char value[300];
        EXPECT_LT(::getxattr(Path("b/store").c_str(), kMark, value, sizeof value), 0);
        EXPECT_EQ(Status(Path("b/store")).st_mode & 07777, 0444u);
        EXPECT_EQ(Text(Path("b/store")), "new");
        EXPECT_EQ(Entries("b"), std::vector<std::string>{"store"});
    }
}

// The folder is held from the start: a temporary made before its folder was renamed goes from there when
// discarded, and a replacement begun before lands there.
TEST_F(FileReplacement, AFolderRenamedDuringAReplacementKeepsNoTemporary)
{
    AFileReplacement::UseUnnamedTemporaries(false);
    fs::create_directory(dir_ / "a");
    {
        AFileReplacement r;
        ASSERT_TRUE(r.Begin(Path("a/f"), 0666));
        fs::rename(dir_ / "a", dir_ / "moved");
        r.Discard();
        EXPECT_TRUE(Entries("moved").empty());
    }
    AFileReplacement r;
    ASSERT_TRUE(r.Begin(Path("moved/f"), 0666));
    fs::rename(dir_ / "moved", dir_ / "again");
    ASSERT_TRUE(r.Write("new", 3));
    ASSERT_TRUE(r.Commit(true));
    EXPECT_EQ(Entries("again"), std::vector<std::string>{"f"});
    EXPECT_EQ(Text(Path("again/f")), "new");
}

// An access list that cannot be given to the new file (here by a fault, as a full disk gives it) fails the
// replacement: the old file is back at its name with its list, and no temporary is left.
TEST_F(FileReplacement, AnAccessListThatCannotBeKeptLeavesTheOldFile)
{
    Put(Path("f"), "old");
    ASSERT_EQ(::chmod(Path("f").c_str(), 0644), 0);
    if (!acls::Give(Path("f"), acls::ShutOut(kUserC)))
        GTEST_SKIP() << "the file system keeps no access lists";
    const std::string list = acls::Of(Path("f"));
    const ino_t old = Status(Path("f")).st_ino;
    for (bool unnamed : {true, false}) {
        SCOPED_TRACE(unnamed ? "unnamed" : "named");
        AFileReplacement::UseUnnamedTemporaries(unnamed);
        AFileReplacement::FailAccessListsWith(ENOSPC);
        ARefusal refusal = ARefusal::none;
        EXPECT_FALSE(Replace(Path("f"), "new", &refusal));
        EXPECT_EQ(refusal, ARefusal::accessList);
        EXPECT_EQ(Text(Path("f")), "old");
        EXPECT_EQ(Status(Path("f")).st_ino, old);
        EXPECT_EQ(acls::Of(Path("f")), list);
        EXPECT_EQ(Entries(), std::vector<std::string>{"f"});
    }
    AFileReplacement::FailAccessListsWith(0);
    EXPECT_TRUE(Replace(Path("f"), "new"));
    EXPECT_EQ(acls::Of(Path("f")), list);
}

// Links in folders that every user may write, in every part of the path: another user's link there is not
// followed, whether it stands for the file or for a folder on the way, and whoever follows it (the saver's
// own link that leads through it included); the saver's own and the folder owner's are. The settings
// store's read follows links as every write does.
TEST_F(FileReplacement, LinksInStickyFoldersAtEveryPartOfThePath)
{
    if (!OtherUsersUnavailable().empty())
        GTEST_SKIP() << OtherUsersUnavailable();
    ASSERT_TRUE(MakeSharedFolder(Path("sticky")));
    ASSERT_TRUE(MakeOwnFolder(Path("b"), kUserB));
    const auto link = [&](const std::string& target, const std::string& name, uid_t owner) {
        return ::symlink(target.c_str(), Path(name).c_str()) == 0 &&
               ::lchown(Path(name).c_str(), owner, static_cast<gid_t>(owner)) == 0;
    };
    ASSERT_TRUE(link(Path("b"), "sticky/theirs", kUserA));
    ASSERT_TRUE(link(Path("b"), "sticky/own", kUserB));
    ASSERT_TRUE(link(Path("b"), "sticky/owner", 0));
    ASSERT_TRUE(link(Path("b/store"), "sticky/store", kUserA));
    ASSERT_TRUE(link(Path("sticky/theirs"), "b/hop", kUserB));
    ASSERT_TRUE(link("../sticky", "b/up", kUserB)); // relative, to the test's own sticky folder
    const struct {
        const char* path;
        uid_t reader; // and writer
        bool followed;
    } cases[] = {
        {"sticky/theirs/store", kUserB, false}, // another's link as a folder
        {"sticky/theirs/store", 0, false},      // ... for root too
        {"sticky/store", kUserB, false},        // another's link as the file
        {"sticky/store", 0, false},
        {"b/hop/store", kUserB, false},         // the saver's own link to another's
        {"b/up/theirs/store", kUserB, false},   // another's link reached through the saver's own
        {"sticky/own/store", kUserB, true},     // the saver's own link
        {"sticky/owner/store", kUserB, true},   // the folder owner's link
        {"b/up/own/store", kUserB, true},
    };
    const std::string mine = std::string(storefiles::kHeader) + "[A]\n\"v\"=1:\"mine\"\n";
    const std::string next = std::string(storefiles::kHeader) + "[A]\n\"v\"=1:\"next\"\n";
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path) + (c.reader == 0 ? " as root" : " as the saver"));
        Put(Path("b/store"), mine);
        ASSERT_EQ(::chown(Path("b/store").c_str(), kUserB, kUserB), 0);
        const auto body = [&] {
            w32::reg::AKey top;
            w32::reg::AFileIdentity id;
            errno = 0;
            const w32::reg::ALoadResult read = w32::reg::LoadFile(Path(c.path), top, id);
            EXPECT_EQ(read, c.followed ? w32::reg::ALoadResult::loaded : w32::reg::ALoadResult::unavailable);
            EXPECT_EQ(w32::reg::Lookup(top, {"A"}) != nullptr, c.followed);
            if (!c.followed) {
                EXPECT_EQ(errno, EACCES);
            }
            ARefusal refusal = ARefusal::none;
            EXPECT_EQ(Replace(Path(c.path), next, &refusal), c.followed);
            EXPECT_EQ(refusal, c.followed ? ARefusal::none : ARefusal::foreignLink);
            return ::testing::Test::HasFailure() ? 1 : 0;
        };
        EXPECT_EQ(c.reader == 0 ? body() : RunAsUser(c.reader, body), 0);
        EXPECT_EQ(Text(Path("b/store")), c.followed ? next : mine);
        EXPECT_EQ(Entries("b"), (std::vector<std::string>{"hop", "store", "up"}));
        EXPECT_EQ(Entries("sticky"), (std::vector<std::string>{"own", "owner", "store", "theirs"}));
    }
}

// Names spelt like the target's temporaries, which anyone may plant in a shared folder, cost a clean-up a
// number of looks that does not grow with their number.
std::size_t examined = 0;

TEST_F(FileReplacement, NamesPlantedLikeTemporariesCostACleanUpABoundedNumberOfLooks)
{
    AFileReplacement::RunAtEachExaminedName([] { ++examined; });
    std::vector<std::size_t> looks;
    for (int planted : {20, 10000}) {
        SCOPED_TRACE(planted);
        const std::string folder = Path(std::string("f") + std::to_string(planted));
        fs::create_directory(folder);
        for (int i = 0; i < planted; ++i) {
            char name[64];
            std::snprintf(name, sizeof name, "/p.~glimmerpress-%012d", i);
            const int fd = ::open((folder + name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            ASSERT_GE(fd, 0);
            if (OtherUsersUnavailable().empty()) {
                ASSERT_EQ(::fchown(fd, kUserA, kUserA), 0);
            }
            ::close(fd);
        }
        examined = 0;
        ASSERT_TRUE(Replace(folder + "/p", "new"));
        looks.push_back(examined);
    }
    EXPECT_LT(looks[0], 20u);
    EXPECT_EQ(looks[1], looks[0]);
}

// A file that another program puts at the name while a save runs goes back when the exchange brought it
// out; when it cannot (the rename back fails, a third program fills the name meanwhile, the save is
// killed there), it is kept, beside the target under the name the refusal gives or in the save's folder,
// and neither the save nor the next one removes it: the next one moves it out of the folder beside the
// target, where its owner reaches it. The new file left at the name is its owner's alone, over a file
// that others could read.
enum class AGoingBack { fails, thirdFillsTheName, neitherBackNorOut, killed };
std::string target, other, moved;
AGoingBack goingBack;

TEST_F(FileReplacement, AFileAnotherProgramPutAtTheNameIsNeverRemoved)
{
    target = Path("p.bmp"), other = Path("other"), moved = Path("moved");
    AFileReplacement::RunAtEachStep([](AStep step) {
        if (step == AStep::Named) // the other program's file takes the name just before the exchange
            ::rename(other.c_str(), target.c_str());
    });
    AFileReplacement::RunAtEachCall([](AFileReplacement::ACall call) {
        if (call == AFileReplacement::ACall::keepAside)
            return goingBack == AGoingBack::neitherBackNorOut ? EIO : 0;
        if (call != AFileReplacement::ACall::putBack)
            return 0;
        switch (goingBack) {
        case AGoingBack::thirdFillsTheName:
            ::rename(target.c_str(), moved.c_str());
            Put(target, "third");
            return 0;
        case AGoingBack::killed: ::raise(SIGKILL); return 0;
        default: return EIO;
        }
    });
    for (AGoingBack fault : {AGoingBack::fails, AGoingBack::thirdFillsTheName, AGoingBack::neitherBackNorOut,
                             AGoingBack::killed})
        for (bool unnamed : {true, false}) {
            SCOPED_TRACE(std::to_string(static_cast<int>(fault)) + (unnamed ? ", unnamed" : ", named"));
            for (const std::string& name : Entries())
                fs::remove_all(dir_ / name);
            Put(target, "old");
            ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
            Put(other, "theirs");
            ASSERT_EQ(::chmod(other.c_str(), 0644), 0);
            goingBack = fault;
            AFileReplacement::UseUnnamedTemporaries(unnamed);
            if (fault == AGoingBack::killed) {
                EXPECT_EQ(RunInChild([] { return Replace(target, "new") ? 0 : 1; }), -1);
            } else {
                AFileReplacement r;
                ASSERT_TRUE(r.Begin(target, 0666) && r.Write("new", 3));
                EXPECT_FALSE(r.Commit(true));
                EXPECT_EQ(r.Refusal(), ARefusal::changed);
                ASSERT_FALSE(r.KeptAside().empty());
                // Beside the target, unless it could not leave the save's folder.
                EXPECT_EQ(r.KeptAside().find('/') == std::string::npos, fault != AGoingBack::neitherBackNorOut)
                    << r.KeptAside();
                EXPECT_EQ(Text(Path(r.KeptAside())), fault == AGoingBack::thirdFillsTheName ? "third" : "theirs");
                EXPECT_EQ(r.NewFileAtName(), fault != AGoingBack::thirdFillsTheName);
                EXPECT_EQ(Text(target), r.NewFileAtName() ? "new" : "theirs");
                if (r.NewFileAtName()) {
                    EXPECT_EQ(Status(target).st_mode & 07777, 0600u);
                }
            }
            EXPECT_TRUE(Holds(AllTexts(dir_.string()), "theirs"));
            // The next save replaces what the name holds, and nothing else.
            const std::string kept = fault == AGoingBack::thirdFillsTheName ? "third" : "theirs";
            AFileReplacement::RunAtEachStep(nullptr);
            EXPECT_TRUE(Replace(target, "next"));
            EXPECT_TRUE(Holds(AllTexts(dir_.string()), kept));
            bool beside = false;
            for (const auto& e : fs::directory_iterator(dir_)) {
                EXPECT_FALSE(e.is_directory()) << e.path(); // no save's folder is left
                beside = beside || (e.is_regular_file() && Text(e.path().string()) == kept);
            }
            EXPECT_TRUE(beside);
            AFileReplacement::RunAtEachStep([](AStep step) {
                if (step == AStep::Named)
                    ::rename(other.c_str(), target.c_str());
            });
        }
}

// A name that goes while a save runs, at any step, with and without the exchanging rename, gets the new
// file as a new file: with what the system gives any new file there, not what the file gone had.
AStep removedAt;

TEST_F(FileReplacement, ANameRemovedAtAnyStepGetsTheNewFileAsANewFile)
{
    target = Path("p");
    Put(Path("by-hand"), "");
    const replaced::AAttributes fresh = replaced::Of(Path("by-hand"));
    AFileReplacement::RunAtEachStep([](AStep step) {
        if (step == removedAt)
            ::unlink(target.c_str());
    });
    for (bool exchanges : {true, false})
        for (bool unnamed : {true, false})
            for (AStep step : {AStep::Created, AStep::Synced, AStep::Prepared, AStep::Named}) {
                SCOPED_TRACE(std::string(exchanges ? "" : "no exchange, ") + (unnamed ? "unnamed" : "named") +
                             ", step " + std::to_string(static_cast<int>(step)));
                Put(target, "old");
                ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
                (void)::setxattr(target.c_str(), "user.comment", "harbour", 7, 0); // where kept
                removedAt = step;
                AFileReplacement::UseExchanges(exchanges);
                AFileReplacement::UseUnnamedTemporaries(unnamed);
                ARefusal refusal = ARefusal::changed;
                EXPECT_TRUE(Replace(target, "new", &refusal));
                EXPECT_EQ(refusal, ARefusal::none);
                EXPECT_EQ(Text(target), "new");
                EXPECT_EQ(replaced::Of(target), fresh);
                EXPECT_EQ(Entries(), (std::vector<std::string>{"by-hand", "p"}));
            }
}

// Without /proc the attributes still come from the files held, and unnamed temporaries are used only
// where they can be named: a save over a file with a list and an attribute keeps them, as root and as
// the file's owner.
TEST_F(FileReplacement, WithoutProcASaveOverAFileKeepsWhatItHad)
{
    const std::string file = Path("b/p");
    if (const std::string unavailable = MakeBsFileWithAListAndAnAttribute(file); !unavailable.empty())
        GTEST_SKIP() << unavailable;
    const replaced::AAttributes kept = replaced::Of(file);
    for (uid_t saver : {uid_t(0), kUserB}) {
        SCOPED_TRACE(saver);
        const int result = RunInChild([&] {
            if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                ::umount2("/proc", MNT_DETACH) != 0)
                return 98;
            if (::access("/proc/self/fd", F_OK) == 0)
                return 97;
            if (!BecomeUser(saver))
                return 99;
            return Replace(file, "new") ? 0 : 1;
        });
        if (result == 98 || result == 97)
            GTEST_SKIP() << "/proc cannot be taken away here";
        EXPECT_EQ(result, 0);
        EXPECT_EQ(Text(file), "new");
        EXPECT_EQ(replaced::Of(file), kept);
        EXPECT_EQ(Entries("b"), std::vector<std::string>{"p"});
    }
}

// Saves on file systems of other kinds: a save killed at any point (its folder made and not yet marked,
// its temporary named, the target replaced) leaves nothing the next save does not remove, where the file
// system keeps no marks too (the saver's records say what is its own) and on an overlay whose files report
// another device than their folders; a mark that fails fails the save and leaves nothing; a folder spelt
// like a save's, unmarked and unrecorded, keeps what it holds; three users' saves (on exfat, whose files
// are all one user's) and three saves at once succeed and leave nothing.
AFileReplacement::ACall failedCall;
int failure;

TEST_F(FileReplacement, OnFileSystemsOfOtherKindsNothingIsLeftAndNothingNotTheSavesRemoved)
{
    if (!OtherUsersUnavailable().empty())
        GTEST_SKIP() << OtherUsersUnavailable();
    std::string unavailable;
    int mountedKinds = 0;
    for (AFsKind kind :
         {AFsKind::tmpfs, AFsKind::ramfs, AFsKind::ext2, AFsKind::exfat, AFsKind::bindfs, AFsKind::overlay}) {
        SCOPED_TRACE(AMountedFs::Name(kind));
        AMountedFs mounted(kind, dir_.string());
        if (!mounted.Unavailable().empty()) {
            unavailable += mounted.Unavailable() + "; ";
            continue;
        }
        ++mountedKinds;
        const std::string folder = mounted.Path() + "/b", file = folder + "/p";
        ::mkdir(folder.c_str(), 0755);
        const bool oneOwner = kind == AFsKind::exfat; // every file is kUserB's there, and open to all
        if (!oneOwner) {
            ASSERT_TRUE(MakeOwnFolder(folder, kUserB));
        }
        const auto entries = [&] {
            std::vector<std::string> names;
            for (const auto& e : fs::directory_iterator(folder))
                names.push_back(e.path().filename().string());
            std::sort(names.begin(), names.end());
            return names;
        };
        const auto save = [&](uid_t saver, const std::string& text, bool unnamed) {
            return RunAsUser(saver, [&] {
                UseOwnState();
                AFileReplacement::UseUnnamedTemporaries(unnamed);
                ARefusal refusal = ARefusal::none;
                if (Replace(file, text, &refusal))
                    return 0;
                std::cerr << "refused (" << static_cast<int>(refusal) << "): " << std::strerror(errno) << "\n";
                return 1;
            });
        };
        for (bool unnamed : {true, false}) {
            SCOPED_TRACE(unnamed ? "unnamed" : "named");
            ASSERT_EQ(save(kUserB, "old", unnamed), 0);
            // Killed with its folder made and not marked, with its temporary named, with the target replaced.
            for (int at = 0; at < 3; ++at) {
                SCOPED_TRACE(at);
                const auto killed = [&] {
                    UseOwnState();
                    AFileReplacement::UseUnnamedTemporaries(unnamed);
                    if (at == 0)
                        AFileReplacement::RunAtEachCall([](AFileReplacement::ACall call) {
                            if (call == AFileReplacement::ACall::mark)
                                ::raise(SIGKILL);
                            return 0;
                        });
                    Replace(file, "killed");
                };
                if (at == 0) {
                    EXPECT_EQ(RunAsUser(kUserB, [&] { killed(); return 0; }), -1);
                } else {
                    EXPECT_TRUE(replaced::EndedAtStep(kUserB, at == 1 ? AStep::Named : AStep::Replaced, killed));
                }
                ASSERT_EQ(save(kUserB, "next", unnamed), 0);
                EXPECT_EQ(Text(file), "next");
                EXPECT_EQ(entries(), std::vector<std::string>{"p"});
            }
            // A mark that fails.
            failedCall = AFileReplacement::ACall::mark;
            failure = ENOSPC;
            EXPECT_EQ(RunAsUser(kUserB, [&] {
                          UseOwnState();
                          AFileReplacement::UseUnnamedTemporaries(unnamed);
                          AFileReplacement::RunAtEachCall([](AFileReplacement::ACall call) {
                              return call == failedCall ? failure : 0;
                          });
                          return !Replace(file, "unmarked") && errno == ENOSPC ? 0 : 1;
                      }),
                      0);
            EXPECT_EQ(Text(file), "next");
            EXPECT_EQ(entries(), std::vector<std::string>{"p"});
        }
        // A folder spelt like a save's that holds a file named as its temporary, unmarked, as one renamed
        // there would be: the saver's own, and another's.
        for (uid_t owner : {kUserB, uid_t(0)}) {
            const std::string planted = folder + "/p.~glimmerpress-AAAAAAAAAAAA";
            ASSERT_EQ(::mkdir(planted.c_str(), 0700), 0);
            Put(planted + "/file", "planted");
            ASSERT_TRUE(::chown(planted.c_str(), owner, owner) == 0 || oneOwner);
            ASSERT_TRUE(::chown((planted + "/file").c_str(), owner, owner) == 0 || oneOwner);
            EXPECT_EQ(save(kUserB, "over planted", true), 0);
            EXPECT_EQ(Text(planted + "/file"), "planted");
            fs::remove_all(planted);
        }
        // Three users' saves where all may write, over the file and as a new one.
        if (oneOwner)
            for (uid_t saver : {uid_t(0), kUserA, kUserB})
                for (bool existing : {true, false}) {
                    SCOPED_TRACE(std::to_string(saver) + (existing ? " over the file" : " as a new file"));
                    if (!existing)
                        ::unlink(file.c_str());
                    EXPECT_EQ(save(saver, "by " + std::to_string(saver), true), 0);
                    EXPECT_EQ(Text(file), "by " + std::to_string(saver));
                    EXPECT_EQ(entries(), std::vector<std::string>{"p"});
                }
        // Three saves at once, each twenty times.
        EXPECT_EQ(ThreeSaversAtOnce(file, "raced"), (std::vector<int>{20, 20, 20}));
        EXPECT_EQ(Text(file), "raced");
        EXPECT_EQ(entries(), std::vector<std::string>{"p"});
    }
    if (mountedKinds == 0)
        GTEST_SKIP() << unavailable;
    if (!unavailable.empty())
        std::cout << "[ NOTE ] " << unavailable << "\n";
}

// A state folder that can keep no record (on a file system full of data or of files, as a full home or a
// quota leaves it, or open to others) leaves saves where the file system keeps no marks to go on without
// one: a save over a file on ramfs and on exfat is made, keeps no record while it runs and leaves nothing
// beside the file.
std::string recordsFolder;
std::vector<std::string> recordsAtNaming;

TEST_F(FileReplacement, AStateFolderThatCanKeepNoRecordLeavesSavesToGoOnWithout)
{
    enum class AState { fullOfData, fullOfFiles, openToOthers };
    const struct {
        AState state;
        const char* what;
    } cases[] = {{AState::fullOfData, "full of data"}, {AState::fullOfFiles, "full of files"},
                 {AState::openToOthers, "open to others"}};
    std::string unavailable;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AMountedFs home(AFsKind::tmpfs, dir_.string());
        if (!home.Unavailable().empty())
            GTEST_SKIP() << home.Unavailable();
        ASSERT_EQ(::mount("tmpfs", home.Path().c_str(), "tmpfs", MS_REMOUNT, "size=64k,nr_inodes=32"), 0);
        recordsFolder = home.Path() + "/glimmerpress/saves";
        fs::create_directories(recordsFolder);
        ::chmod(fs::path(recordsFolder).parent_path().c_str(), 0700);
        ::chmod(recordsFolder.c_str(), c.state == AState::openToOthers ? 0755 : 0700);
        if (c.state == AState::fullOfData) {
            std::ofstream filler(home.Path() + "/filler", std::ios::binary);
            const std::string block(4096, 'x');
            while (filler.write(block.data(), block.size()) && filler.flush()) {
            }
        }
        for (int n = 0; c.state == AState::fullOfFiles; ++n) {
            const int fd = ::open((home.Path() + "/" + std::to_string(n)).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
            if (fd < 0)
                break;
            ::close(fd);
        }
        ::setenv("XDG_STATE_HOME", home.Path().c_str(), 1);
        for (AFsKind kind : {AFsKind::ramfs, AFsKind::exfat}) {
            SCOPED_TRACE(AMountedFs::Name(kind));
            AMountedFs mounted(kind, dir_.string());
            if (!mounted.Unavailable().empty()) {
                unavailable += mounted.Unavailable() + "; ";
                continue;
            }
            const std::string file = mounted.Path() + "/p";
            Put(file, "old");
            recordsAtNaming = {"not named"};
            AFileReplacement::RunAtEachStep([](AStep step) {
                if (step != AStep::Named)
                    return;
                recordsAtNaming.clear();
                for (const auto& e : fs::directory_iterator(recordsFolder))
                    recordsAtNaming.push_back(e.path().filename().string());
            });
            EXPECT_TRUE(Replace(file, "new")) << std::strerror(errno);
            AFileReplacement::RunAtEachStep(nullptr);
            EXPECT_EQ(Text(file), "new");
            EXPECT_EQ(recordsAtNaming, std::vector<std::string>{});
            std::vector<std::string> left;
            for (const auto& e : fs::directory_iterator(mounted.Path()))
                left.push_back(e.path().filename().string());
            EXPECT_EQ(left, std::vector<std::string>{"p"});
        }
    }
    if (!unavailable.empty())
        std::cout << "[ NOTE ] " << unavailable << "\n";
}

// Faults at the start of a save: the name the look-up opened gone before its status is read (as a file
// system that finds files by name loses one another save replaced), once with the file really gone, once
// while it stays, or at every look; reading the attributes the system gave the new temporary failing.
// The save goes on with what the name holds then, or fails with the old file whole and nothing beside it.
enum class AStartFault { goneForReal, lostOnce, lostAtEveryLook, attributes };
AStartFault startFault;
std::size_t targetDepth = 0, looked = 0;

TEST_F(FileReplacement, AFaultAtTheStartOfASaveLeavesTheOldFileOrSavesOverWhatTheNameHolds)
{
    target = Path("p");
    targetDepth = static_cast<std::size_t>(std::count(target.begin(), target.end(), '/'));
    Put(Path("by-hand"), "");
    const replaced::AAttributes fresh = replaced::Of(Path("by-hand"));
    AFileReplacement::RunAtEachCall([](AFileReplacement::ACall call) {
        if (call == AFileReplacement::ACall::freshAttributes)
            return startFault == AStartFault::attributes ? EIO : 0;
        if (call != AFileReplacement::ACall::lookUp || ++looked < targetDepth)
            return 0; // a folder on the way
        switch (startFault) {
        case AStartFault::goneForReal:
            if (looked == targetDepth)
                ::unlink(target.c_str());
            return looked == targetDepth ? ENOENT : 0;
        case AStartFault::lostOnce: return looked == targetDepth ? ENOENT : 0;
        case AStartFault::lostAtEveryLook: return ENOENT;
        default: return 0;
        }
    });
    const struct {
        AStartFault fault;
        bool saved;
        int error;  // when not saved
        bool fresh; // the new file has what the system gives any new file there, not the old file's
    } cases[] = {
        {AStartFault::goneForReal, true, 0, true},
        {AStartFault::lostOnce, true, 0, false},
        {AStartFault::lostAtEveryLook, false, ENOENT, false},
        {AStartFault::attributes, false, EIO, false},
    };
    for (const auto& c : cases)
        for (bool unnamed : {true, false}) {
            SCOPED_TRACE(std::to_string(static_cast<int>(c.fault)) + (unnamed ? ", unnamed" : ", named"));
            Put(target, "old");
            ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
            const replaced::AAttributes old = replaced::Of(target);
            startFault = c.fault;
            looked = 0;
            AFileReplacement::UseUnnamedTemporaries(unnamed);
            AFileReplacement r;
            const bool saved = r.Begin(target, 0666) && r.Write("new", 3) && r.Commit(true);
            const int error = errno;
            EXPECT_EQ(saved, c.saved);
            if (!c.saved) {
                EXPECT_EQ(error, c.error);
            }
            EXPECT_EQ(Text(target), c.saved ? "new" : "old");
            EXPECT_EQ(replaced::Of(target), c.fresh ? fresh : old);
            EXPECT_EQ(Entries(), (std::vector<std::string>{"by-hand", "p"}));
        }
}

// A file put in a killed save's folder under its temporary's name that got a number the save listed (a
// number freed is given again at once on ext4) is no file of the save's: the next save keeps it.
TEST_F(FileReplacement, AFileGivenANumberTheKilledSaveListedIsNotRemoved)
{
    if (!KeepsMarks(Path("probe")))
        GTEST_SKIP() << "the file system keeps no user attributes";
    target = Path("p.bmp");
    Put(target, "old");
    ASSERT_TRUE(replaced::EndedAtStep(::geteuid(), AStep::Replaced, [] { Replace(target, "new"); }));
    std::string inside;
    for (const auto& e : fs::directory_iterator(dir_))
        if (e.is_directory())
            inside = (e.path() / "file").string();
    ASSERT_FALSE(inside.empty());
    const ino_t listed = Status(inside).st_ino;
    ASSERT_EQ(Text(inside), "old");
    ASSERT_EQ(::unlink(inside.c_str()), 0);
    bool reused = false;
    for (int attempt = 0; attempt < 20 && !reused; ++attempt) {
        Put(inside, "own"); // as long as the file the save listed
        reused = Status(inside).st_ino == listed;
        if (!reused) {
            ::rename(inside.c_str(), Path("aside-" + std::to_string(attempt)).c_str());
        }
    }
    if (!reused)
        GTEST_SKIP() << "the file system gives no freed number again";
    ASSERT_TRUE(Replace(target, "next"));
    EXPECT_EQ(Text(target), "next");
    EXPECT_TRUE(Holds(AllTexts(dir_.string()), "own"));
}

// The files in the folders that killed saves left in `folder`.
std::vector<std::string> LeftBeside(const std::string& folder)
{
    std::vector<std::string> inside;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.is_directory())
            inside.push_back((e.path() / "file").string());
    return inside;
}

// Gives the file at path a new number, as a file system that numbers files anew does: a copy with the same
// content and times takes its name.
void GiveANewNumber(const std::string& path)
{
    const struct stat before = Status(path);
    const std::string copy = path + ".copy";
    Put(copy, Text(path));
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, copy.c_str(), times, 0), 0);
    ASSERT_EQ(::rename(copy.c_str(), path.c_str()), 0);
    ASSERT_NE(Status(path).st_ino, before.st_ino);
}

// A killed save's temporary, or the file it replaced, given a new number (as FAT-like, exfat, NTFS, network
// and FUSE file systems give one once nobody has the file open): where the kind of file system the system
// reports is one of those, the next save knows it by its size and modification time and removes it; where
// numbers are kept, it is no file of the save's, and is moved beside the target.
TEST_F(FileReplacement, ALeftoverGivenANewNumberGoesWhereTheFileSystemRenumbers)
{
    target = Path("p.bmp");
    const struct {
        const char* kind;
        std::uint32_t reported; // 0: as the system reports it
        bool renumbers;
    } kinds[] = {
        {"the test's own", 0, false},          {"vfat", MSDOS_SUPER_MAGIC, true}, {"exfat", EXFAT_SUPER_MAGIC, true},
        {"ntfs3", 0x7366746e, true},          {"nfs", NFS_SUPER_MAGIC, true},    {"cifs", CIFS_SUPER_MAGIC, true},
        {"smb2", SMB2_SUPER_MAGIC, true},     {"9p", V9FS_MAGIC, true},          {"fuse", FUSE_SUPER_MAGIC, true},
    };
    for (const auto& k : kinds)
        for (AStep step : {AStep::Named, AStep::Replaced}) { // its temporary left, or the file it replaced
            SCOPED_TRACE(std::string(k.kind) + (step == AStep::Named ? ", the temporary" : ", the file replaced"));
            for (const std::string& name : Entries())
                fs::remove_all(dir_ / name);
            Put(target, "old");
            ASSERT_TRUE(replaced::EndedAtStep(::geteuid(), step, [] { Replace(target, "new"); }));
            const std::vector<std::string> left = LeftBeside(dir_.string());
            ASSERT_EQ(left.size(), 1u);
            const std::string leftText = Text(left[0]);
            GiveANewNumber(left[0]);
            AFileReplacement::ReportFileSystemKindAs(k.reported);
            ASSERT_TRUE(Replace(target, "next"));
            AFileReplacement::ReportFileSystemKindAs(0);
            EXPECT_EQ(Text(target), "next");
            const std::vector<std::string> names = Entries();
            if (k.renumbers) {
                EXPECT_EQ(names, std::vector<std::string>{"p.bmp"});
            } else {
                ASSERT_EQ(names.size(), 2u);
                EXPECT_EQ(names[1].rfind("p.bmp.~glimmerpress-kept-", 0), 0u) << names[1];
                EXPECT_EQ(Text(Path(names[1])), leftText);
            }
        }
}

// The file a killed save replaced is the only copy of the picture once the name has gone: the next save of
// that name keeps it, and only the save after it, the name holding a file again, removes it.
TEST_F(FileReplacement, TheFileAKilledSaveReplacedGoesOnlyWhileTheNameHoldsAFile)
{
    target = Path("p.bmp");
    Put(target, "old");
    ASSERT_TRUE(replaced::EndedAtStep(::geteuid(), AStep::Replaced, [] { Replace(target, "new"); }));
    ASSERT_EQ(::unlink(target.c_str()), 0);
    ASSERT_TRUE(Replace(target, "next"));
    EXPECT_EQ(Text(target), "next");
    EXPECT_TRUE(Holds(AllTexts(dir_.string()), "old"));
    ASSERT_TRUE(Replace(target, "again"));
    EXPECT_EQ(Entries(), std::vector<std::string>{"p.bmp"});
}

// Where the file system keeps no marks, the records' folder must be the saver's alone: one open to others
// (0755), or another account's, keeps no record, and the save goes on without one. What a killed save left
// there is then unproven: its folder stays with its temporary, for the user to remove.
TEST_F(FileReplacement, ARecordsFolderNotTheSaversAloneKeepsNoRecord)
{
    if (!OtherUsersUnavailable().empty())
        GTEST_SKIP() << OtherUsersUnavailable();
    AMountedFs ramfs(AFsKind::ramfs, dir_.string());
    if (!ramfs.Unavailable().empty())
        GTEST_SKIP() << ramfs.Unavailable();
    target = ramfs.Path() + "/p.bmp";
    const std::string records = states + "/" + std::to_string(::geteuid()) + "/glimmerpress/saves";
    const struct {
        const char* what;
        uid_t owner;
        mode_t mode;
    } cases[] = {{"open to others", ::geteuid(), 0755}, {"another account's", kUserA, 0700}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(records);
        fs::create_directories(records);
        ASSERT_EQ(::chown(records.c_str(), c.owner, static_cast<gid_t>(c.owner)), 0);
        ASSERT_EQ(::chmod(records.c_str(), c.mode), 0);
        for (const auto& e : fs::directory_iterator(ramfs.Path()))
            fs::remove_all(e.path());
        Put(target, "old");
        ASSERT_TRUE(replaced::EndedAtStep(::geteuid(), AStep::Named, [] { Replace(target, "new"); }));
        EXPECT_TRUE(fs::is_empty(records));
        ASSERT_TRUE(Replace(target, "next"));
        EXPECT_EQ(Text(target), "next");
        const std::vector<std::string> left = LeftBeside(ramfs.Path());
        ASSERT_EQ(left.size(), 1u);
        EXPECT_EQ(Text(left[0]), "new");
    }
}

// A save run with another account's home (root's, under a sudo that keeps HOME) makes no folder there, nor
// in any folder of that home, for its records: it saves without one. The account's own save makes its
// state folder, its own and private.
TEST_F(FileReplacement, ASaveRunWithAnotherAccountsHomeMakesNoFolderThere)
{
    if (!OtherUsersUnavailable().empty())
        GTEST_SKIP() << OtherUsersUnavailable();
    AMountedFs ramfs(AFsKind::ramfs, dir_.string()); // no marks: a save keeps a record
    if (!ramfs.Unavailable().empty())
        GTEST_SKIP() << ramfs.Unavailable();
    ASSERT_TRUE(MakeOwnFolder(ramfs.Path(), kUserB));
    const std::string home = Path("home"), file = ramfs.Path() + "/p.bmp";
    const auto tree = [&] {
        std::vector<std::string> names;
        for (const auto& e : fs::recursive_directory_iterator(home))
            names.push_back(e.path().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    // A save over a file of the saver's own, which needs a folder beside it, and so a record.
    const auto save = [&](uid_t saver) {
        Put(file, "old");
        EXPECT_EQ(::chown(file.c_str(), saver, static_cast<gid_t>(saver)), 0);
        return RunAsUser(saver, [&] {
            ::unsetenv("XDG_STATE_HOME");
            ::setenv("HOME", home.c_str(), 1);
            return Replace(file, "by " + std::to_string(saver)) ? 0 : 1;
        });
    };
    for (const char* present : {"", "/.local", "/.local/state/glimmerpress"}) {
        SCOPED_TRACE(std::string("home") + present);
        fs::remove_all(home);
        for (std::string folder = home + present;; folder = fs::path(folder).parent_path().string()) {
            fs::create_directories(folder);
            ASSERT_TRUE(MakeOwnFolder(folder, kUserB));
            if (folder == home)
                break;
        }
        const std::vector<std::string> before = tree();
        EXPECT_EQ(save(0), 0);
        EXPECT_EQ(Text(file), "by 0");
        EXPECT_EQ(tree(), before);
        EXPECT_EQ(save(kUserB), 0);
        const struct stat st = Status(home + "/.local/state/glimmerpress/saves");
        EXPECT_EQ(st.st_uid, kUserB);
        EXPECT_EQ(st.st_mode & 07777, 0700u);
    }
}

// A record nobody holds whose folder is gone (removed by hand, or with the folder of its picture) goes at
// the next save that keeps a record; one whose folder is there stays, as does one whose folder's file
// system is not mounted now.
TEST_F(FileReplacement, ARecordWhoseFolderIsGoneGoesAtTheNextSaveThatKeepsOne)
{
    fs::create_directories(Path("one"));
    fs::create_directories(Path("two"));
    AMountedFs one(AFsKind::ramfs, Path("one")), two(AFsKind::ramfs, Path("two"));
    if (!one.Unavailable().empty())
        GTEST_SKIP() << one.Unavailable();
    const std::string records = states + "/" + std::to_string(::geteuid()) + "/glimmerpress/saves";
    // A save of path killed with its folder made and recorded; the record's name.
    const auto killed = [&](const std::string& path) {
        target = path;
        fs::create_directories(fs::path(path).parent_path());
        Put(path, "old");
        std::vector<std::string> before, after;
        std::error_code none; // before the first record, there is no records' folder
        for (const auto& e : fs::directory_iterator(records, none))
            before.push_back(e.path().filename().string());
        EXPECT_TRUE(replaced::EndedAtStep(::geteuid(), AStep::Named, [] { Replace(target, "new"); }));
        for (const auto& e : fs::directory_iterator(records))
            if (std::find(before.begin(), before.end(), e.path().filename().string()) == before.end())
                after.push_back(e.path().filename().string());
        EXPECT_EQ(after.size(), 1u);
        return after.empty() ? std::string() : after[0];
    };
    killed(one.Path() + "/p.bmp");     // its folder removed by hand below
    killed(one.Path() + "/sub/p.bmp"); // removed with its picture's folder below
    ASSERT_EQ(::symlink(one.Path().c_str(), Path("link").c_str()), 0);
    killed(Path("link") + "/r.bmp"); // saved through a link, its folder removed by hand below
    const std::string there = killed(two.Path() + "/p.bmp");
    std::string unmounted;
    {
        fs::create_directories(Path("three"));
        AMountedFs three(AFsKind::ramfs, Path("three"));
        unmounted = killed(three.Path() + "/p.bmp");
    }
    for (const auto& e : fs::directory_iterator(one.Path()))
        if (e.path().filename().string().find(".bmp.~glimmerpress-") != std::string::npos)
            fs::remove_all(e.path());
    fs::remove_all(one.Path() + "/sub");
    // Another picture's save, beside the records' folders gone, keeps a record.
    Put(one.Path() + "/q.bmp", "old");
    ASSERT_TRUE(Replace(one.Path() + "/q.bmp", "new"));
    std::vector<std::string> kept;
    for (const auto& e : fs::directory_iterator(records))
        kept.push_back(e.path().filename().string());
    std::sort(kept.begin(), kept.end());
    std::vector<std::string> expected{there, unmounted};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(kept, expected);
}

// A save killed at each of its system calls in turn, then saved again by the same user, on file systems
// that keep no marks (ramfs; exfat, saved to by a user who is not the mount's owner) and on an overlay of
// two file systems, its temporary made unnamed and named: after the kill the name holds the old picture or
// the new one, and after the next save that one's picture and nothing else, the user's records of saves
// included.
TEST_F(FileReplacement, ASaveKilledAtAnyCallLeavesNothingOnceItsUserSavesAgain)
{
    if (!OtherUsersUnavailable().empty())
        GTEST_SKIP() << OtherUsersUnavailable();
    const struct {
        AFsKind kind;
        uid_t saver;
    } cases[] = {{AFsKind::ramfs, kUserB}, {AFsKind::exfat, kUserA}, {AFsKind::overlay, kUserB}};
    std::string unavailable;
    int mountedKinds = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(AMountedFs::Name(c.kind));
        AMountedFs mounted(c.kind, dir_.string());
        if (!mounted.Unavailable().empty()) {
            unavailable += mounted.Unavailable() + "; ";
            continue;
        }
        ++mountedKinds;
        const std::string folder = mounted.Path() + "/b", file = folder + "/p.bmp";
        const std::string records = states + "/" + std::to_string(c.saver) + "/glimmerpress/saves";
        ::mkdir(folder.c_str(), 0755);
        if (c.kind != AFsKind::exfat) {
            ASSERT_TRUE(MakeOwnFolder(folder, c.saver));
        }
        const auto left = [&](const std::string& in) {
            std::vector<std::string> names;
            std::error_code ec;
            for (const auto& e : fs::directory_iterator(in, ec))
                names.push_back(e.path().filename().string());
            std::sort(names.begin(), names.end());
            return names;
        };
        for (bool unnamed : {true, false}) {
            SCOPED_TRACE(unnamed ? "unnamed" : "named");
            const auto save = [&](const std::string& text) {
                UseOwnState();
                AFileReplacement::UseUnnamedTemporaries(unnamed);
                return Replace(file, text) ? 0 : 1;
            };
            ASSERT_EQ(RunAsUser(c.saver, [&] { return save("old"); }), 0);
            int call = 1;
            for (;; ++call) {
                SCOPED_TRACE("killed at call " + std::to_string(call));
                const replaced::AKill kill = replaced::KilledAtCall(c.saver, call, [&] { return save("new"); });
                if (!kill.killed) {
                    EXPECT_EQ(kill.status, 0);
                    break;
                }
                const std::string after = Text(file);
                const bool whole = after == "old" || after == "new";
                EXPECT_TRUE(whole) << after;
                ASSERT_EQ(RunAsUser(c.saver, [&] { return save("old"); }), 0);
                const std::vector<std::string> here = left(folder), recorded = left(records);
                EXPECT_EQ(Text(file), "old");
                EXPECT_EQ(here, std::vector<std::string>{"p.bmp"});
                EXPECT_EQ(recorded, std::vector<std::string>{});
                if (!whole || here.size() != 1 || !recorded.empty())
                    break; // the next kills would find this one's leftovers
            }
            EXPECT_GT(call, 20); // the calls were counted
        }
    }
    if (mountedKinds == 0)
        GTEST_SKIP() << unavailable;
    if (!unavailable.empty())
        std::cout << "[ NOTE ] " << unavailable << "\n";
}

} // namespace
