#include "ui/services/Preference.h"

#include "lib/Filename.h"
#include "lib/Registry.h"
#include "platform/win32/drives.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

struct Preferences : ::testing::Test {
    std::string dir;
    void SetUp() override
    {
        char pattern[] = "/tmp/gp-pref-XXXXXX";
        dir = mkdtemp(pattern);
        setenv("GLIMMERPRESS_REGISTRY", (dir + "/reg").c_str(), 1);
        setenv("GLIMMERPRESS_DRIVES", ("T=" + dir).c_str(), 1);
        w32::ReloadDriveTable();
    }
    void TearDown() override
    {
        APreference::Release();
        std::filesystem::remove_all(dir);
    }
    static std::string key() { return APreference::SettingsKey().CStr(); }
    static void store(const char* section, const char* name, const char* text)
    {
        _TK::ARegistry r(_TK::rrCurrentUser, key().c_str(), _TK::reSjis);
        ASSERT_TRUE(r.WriteString(section, name, text));
    }
    static std::string stored(const char* section, const char* name)
    {
        _TK::ARegistry r(_TK::rrCurrentUser, key().c_str(), _TK::reSjis);
        return r.ReadString(section, name, "<missing>");
    }
};

TEST_F(Preferences, DefaultsThenEveryValueWrittenOnRelease)
{
    EXPECT_EQ(key(), "Software\\VORENTA\\Quorvane");
    APreference* p = APreference::Instance();
    EXPECT_EQ(APreference::Instance(), p);
    EXPECT_EQ(p->FilterIndex, 1);
    EXPECT_FALSE(p->UsePictureDialog);
    EXPECT_EQ(p->UndoBuffer, 5);
    EXPECT_TRUE(p->AllowMultiOpen);
    EXPECT_EQ(p->BgColor, 0x808080);
    EXPECT_TRUE(p->ColorFullDialog);
    EXPECT_EQ(p->SizeMatchColumns[14], 150);
    EXPECT_STREQ(p->FilePath.CStr(), AFileName::ModuleDirectory(nullptr).CStr());

    p->MemoryType = 2;
    APreference::Release();
    APreference::Release(); // nothing left to save
    EXPECT_EQ(stored("global", "bgcolor"), "8421504");
    EXPECT_EQ(stored("global", "memory type"), "2");
    EXPECT_EQ(stored("global", "color full dialog"), "1");
    _TK::ARegistry sizes(_TK::rrCurrentUser, (key() + "\\SizeMatching").c_str(), _TK::reSjis);
    EXPECT_STREQ(sizes.ReadString("columns", "17", ""), "80");
    EXPECT_STREQ(sizes.ReadString("combos", "method", ""), "0");
}

TEST_F(Preferences, StoredValuesAreTakenAsTheyAreAndFoldersFallBack)
{
    std::filesystem::create_directories(dir + "/pics");
    store("global", "file path", "T:\\pics\\gone\\deeper");
    store("global", "dialog", "yes");
    store("global", "undo buffer", "50");
    EXPECT_STREQ(APreference::Instance()->FilePath.CStr(), "T:\\pics");
    EXPECT_FALSE(APreference::Instance()->UsePictureDialog);
    EXPECT_EQ(APreference::Instance()->UndoBuffer, 50);
    APreference::Release();

    store("global", "file path", "Q:\\nowhere");
    EXPECT_STREQ(APreference::Instance()->FilePath.CStr(), AFileName::ModuleDirectory(nullptr).CStr());
}

} // namespace
