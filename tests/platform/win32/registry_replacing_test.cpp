// How the settings store replaces its file: a temporary that a killed write left is gone after the next
// write, nothing else beside the store is touched, and a link is written through only where a save would
// follow it.
#include "platform/win32/filereplacement.h"
#include "platform/win32/helpers/replaced_files.h"
#include "platform/win32/registry_fixture.h"
#include "support/access_lists.h"
#include "support/other_user.h"
#include "support/store_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

using namespace regtest;
using AStep = w32::AFileReplacement::AStep;

class RegistryReplacing : public RegistryStore {
protected:
    // Sets "A"/"v" to `value` in a batch of its own, which writes the store.
    static void SetInABatch(const std::string& value)
    {
        HKEY k = Create("A");
        Set(k, "v", value);
        RegCloseKey(k);
    }
    std::vector<std::string> Entries() const
    {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

// A write ended at each of its steps leaves the store as it was or as the write made it, with its owner,
// mode, access list and attribute, and the next write leaves nothing else beside it. The store's lock file
// and the user's files beside the store stay, also one named as earlier versions named temporaries, which
// cannot be told from a user's.
TEST_F(RegistryReplacing, AWriteEndedAtAnyStepLeavesTheStoreWholeAndTheNextWriteNothingElse)
{
    SetInABatch("old");
    for (const char* leaf : {"user.reg.~backup", "user.reg.Ab12Cd"})
        std::ofstream(dir_ / leaf) << "mine";
    const std::vector<std::string> kept = Entries();
    ASSERT_EQ(kept, (std::vector<std::string>{"user.reg", "user.reg.Ab12Cd", "user.reg.lock", "user.reg.~backup"}));
    const std::string store = (dir_ / "user.reg").string();
    if (!replaced::GiveAListAndAnAttribute(store, ::geteuid()))
        std::cout << "[ NOTE ] the file system keeps no access lists or user attributes: the mode alone is kept\n";
    const replaced::AAttributes attributes = replaced::Of(store);
    int writes = 0;
    for (bool unnamed : {true, false})
        for (AStep step : {AStep::Created, AStep::Synced, AStep::Prepared, AStep::Named, AStep::Replaced}) {
            SCOPED_TRACE(std::string(unnamed ? "unnamed" : "named") + " step " + std::to_string(static_cast<int>(step)));
            const std::string before = FileText();
            ASSERT_TRUE(replaced::EndedAtStep(::geteuid(), step, [&] {
                w32::AFileReplacement::UseUnnamedTemporaries(unnamed);
                SetInABatch("killed");
            })) << "the write did not reach the step";
            EXPECT_TRUE(FileText() == before || FileText().find("\"v\"=1:\"killed\"") != std::string::npos);
            EXPECT_EQ(replaced::Of(store), attributes);
            const bool folderLeft = !unnamed || step == AStep::Named || step == AStep::Replaced;
            EXPECT_EQ(Entries().size(), kept.size() + (folderLeft ? 1 : 0)); // the write's own folder
            if (step == AStep::Named) { // the new file has it all before it takes the name
                for (const std::string& left : replaced::LeftInFolders(dir_.string()))
                    EXPECT_EQ(replaced::Of(left), attributes);
            }

            // A value of its own, so that there is something to write.
            const std::string next = "next " + std::to_string(++writes);
            w32::AFileReplacement::UseUnnamedTemporaries(unnamed);
            SetInABatch(next);
            w32::AFileReplacement::UseUnnamedTemporaries(true);
            EXPECT_EQ(Entries(), kept);
            EXPECT_NE(FileText().find("\"v\"=1:\"" + next + "\""), std::string::npos) << FileText();
            EXPECT_EQ(replaced::Of(store), attributes);
        }
}

// A folder beside the store spelt like a write's whose mark does not read (an entry that is a bare ':')
// proves nothing: the store is written, and the folder keeps what it holds.
TEST_F(RegistryReplacing, AFolderWhoseMarkDoesNotReadLeavesTheWriteToGoOn)
{
    SetInABatch("old");
    const fs::path planted = dir_ / "user.reg.~glimmerpress-AAAAAAAAAAAA";
    ASSERT_TRUE(fs::create_directory(planted));
    std::ofstream(planted / "file") << "planted";
    const std::string mark = std::string("user.reg") + '\0' + ": ";
    if (::setxattr(planted.c_str(), "user.glimmerpress.temporary", mark.data(), mark.size(), 0) != 0)
        GTEST_SKIP() << "the file system keeps no user attributes";
    SetInABatch("new");
    EXPECT_NE(FileText().find("\"v\"=1:\"new\""), std::string::npos) << FileText();
    EXPECT_EQ(Text(planted / "file"), "planted");
}

// A write's data is synced before the new file takes the store's name, as a picture's is.
TEST_F(RegistryReplacing, AWritesDataIsSyncedBeforeItTakesTheName)
{
    static std::vector<AStep> steps;
    SetInABatch("old");
    w32::AFileReplacement::RunAtEachStep([](AStep step) { steps.push_back(step); });
    SetInABatch("new");
    w32::AFileReplacement::RunAtEachStep(nullptr);
    EXPECT_EQ(steps, (std::vector<AStep>{AStep::Created, AStep::Synced, AStep::Prepared, AStep::Named, AStep::Replaced}));
}

// A store whose access list shuts a user out keeps the list after a write, as the file it replaced had it.
TEST_F(RegistryReplacing, AWriteKeepsTheStoresAccessList)
{
    SetInABatch("old");
    const std::string store = (dir_ / "user.reg").string();
    ASSERT_EQ(::chmod(store.c_str(), 0644), 0);
    if (!acls::Give(store, acls::ShutOut(kUserC)))
        GTEST_SKIP() << "the file system keeps no access lists";
    const std::string list = acls::Of(store);
    struct stat before, after;
    ASSERT_EQ(::stat(store.c_str(), &before), 0);
    SetInABatch("new");
    EXPECT_NE(FileText().find("\"v\"=1:\"new\""), std::string::npos) << FileText();
    ASSERT_EQ(::stat(store.c_str(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino); // replaced, not rewritten
    EXPECT_EQ(acls::Of(store), list);
}

// A store kept as a link that another user planted in a folder every user may write is not written through:
// the file it leads to stays as it was, and nothing is left beside it. (The store's own links in the user's
// folders are written through, as the store's other tests show.)
TEST_F(RegistryReplacing, ALinkAnotherUserPlantedInASharedFolderIsNotWrittenThrough)
{
    if (!OtherUsersUnavailable().empty())
        GTEST_SKIP() << OtherUsersUnavailable();
    const fs::path shared = dir_ / "shared", theirs = dir_ / "theirs.reg";
    ASSERT_TRUE(MakeSharedFolder(shared));
    const std::string text = std::string(storefiles::kHeader) + "[A]\n\"v\"=1:\"theirs\"\n";
    std::ofstream(theirs, std::ios::binary) << text;
    ASSERT_EQ(::chown(theirs.c_str(), kUserC, kUserC), 0);
    ASSERT_EQ(::symlink(theirs.c_str(), (shared / "user.reg").c_str()), 0);
    ASSERT_EQ(::lchown((shared / "user.reg").c_str(), kUserA, kUserA), 0);
    Point(shared);
    SetInABatch("mine");
    std::ifstream in(theirs, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), text);
    struct stat st;
    ASSERT_EQ(::stat(theirs.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, kUserC);
    EXPECT_TRUE(fs::is_symlink(shared / "user.reg"));
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"shared", "theirs.reg"}));
}

} // namespace
