#include "lib/Registry.h"

#include "platform/win32/registry.h"
#include "support/file_renames.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;
using _TK::ARegistry;

namespace {

class SettingsOnTheRegistry : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/gp-settings-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        ::setenv("GLIMMERPRESS_REGISTRY", tmpl, 1);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // The stored bytes of a value, "<missing>" when it cannot be read.
    static std::string Raw(const char* key, const char* name)
    {
        HKEY k = 0;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, key, 0, KEY_READ, &k) != LONG(ERROR_SUCCESS))
            return "<missing>";
        char buf[1024];
        DWORD size = sizeof buf;
        LONG rc = RegQueryValueExA(k, name, nullptr, nullptr, reinterpret_cast<BYTE*>(buf), &size);
        RegCloseKey(k);
        return rc == LONG(ERROR_SUCCESS) ? std::string(buf, size) : "<missing>";
    }

    fs::path dir_;
};

TEST_F(SettingsOnTheRegistry, ANewStoreWritesItsRecordBase)
{
    {
        ARegistry store(_TK::rrCurrentUser, "Software\\VORENTA\\Quorvane", _TK::reSjis);
    }
    EXPECT_EQ(Raw("Software\\VORENTA\\Quorvane\\Record Base", "value size"), std::string("264", 4));
    EXPECT_EQ(Raw("Software\\VORENTA\\Quorvane\\Record Base", "encoding"), std::string("sjis", 5));
    // A stored name is kept whatever the default of a later store says.
    ARegistry again(_TK::rrCurrentUser, "Software\\VORENTA\\Quorvane", _TK::reUtf8);
    EXPECT_EQ(Raw("Software\\VORENTA\\Quorvane\\Record Base", "encoding"), std::string("sjis", 5));
}

TEST_F(SettingsOnTheRegistry, ValuesListsAndDeletionThroughTheLayer)
{
    const std::string longText(300, 'w');
    {
        ARegistry store(_TK::rrCurrentUser, "Software\\VORENTA\\Quorvane", _TK::reSjis);
        ASSERT_TRUE(store.WriteString("global", "long", longText.c_str()));
        ASSERT_TRUE(store.WriteInteger("Dialog\\Resize", "window left", -20));
        ASSERT_TRUE(store.WriteStringItem("History", 0, "Z:\\a.jpg"));
        ASSERT_TRUE(store.WriteStringItem("History", 1, "Z:\\b.jpg"));
    }
    EXPECT_EQ(Raw("Software\\VORENTA\\Quorvane\\Record Base", "value size"), std::string("301", 4));
    EXPECT_EQ(Raw("Software\\VORENTA\\Quorvane\\Dialog\\Resize", "window left"), std::string("-20", 4));

    ARegistry store(_TK::rrCurrentUser, "software\\vorenta\\QUORVANE", _TK::reSjis);
    EXPECT_EQ(store.ReadString("GLOBAL", "Long", "def"), longText);
    EXPECT_EQ(store.ReadInteger("Dialog\\Resize", "window left", 0), -20);
    EXPECT_EQ(store.ReadInteger("Dialog\\Resize", "window top", 5), 5);
    ASSERT_TRUE(store.DeleteStringItem("History", 0));
    EXPECT_STREQ(store.ReadStringItem("History", 0, ""), "Z:\\b.jpg");
    EXPECT_EQ(Raw("Software\\VORENTA\\Quorvane\\History", "item1"), "<missing>");
    EXPECT_TRUE(store.DeleteValue("History", "count"));
    EXPECT_FALSE(store.DeleteValue("Nowhere", "count"));
    EXPECT_FALSE(store.DeleteKey("Dialog")); // it has a sub-key
    EXPECT_TRUE(store.DeleteKey("Dialog\\Resize"));
    EXPECT_EQ(store.ReadInteger("Dialog\\Resize", "window left", 7), 7);

    // A section too long for a key path touches nothing (the empty path would be the root).
    const std::string tooLong(250, 's'); // with the base key over 258 bytes
    EXPECT_FALSE(store.WriteString(tooLong.c_str(), "v", "x"));
    EXPECT_STREQ(store.ReadString(tooLong.c_str(), "v", "def"), "def");
    EXPECT_EQ(Raw("", "v"), "<missing>");
}

// A store object writes what it changed to the file in one piece, when it ends: a window's 18 tool-bar
// positions are one rename of the file, not 18.
TEST_F(SettingsOnTheRegistry, WhatOneStoreObjectWritesReachesTheFileOnce)
{
    { ARegistry first(_TK::rrCurrentUser, "Software\\VORENTA\\Quorvane", _TK::reSjis); }
    AFileRenames renames(dir_.string(), "user.reg");
    {
        ARegistry store(_TK::rrCurrentUser, "Software\\VORENTA\\Quorvane", _TK::reSjis);
        for (int i = 0; i < 18; ++i)
            ASSERT_TRUE(store.WriteInteger("Toolbars", ("left" + std::to_string(i)).c_str(), i * 10));
        ASSERT_TRUE(store.DeleteValue("Toolbars", "left0"));
        EXPECT_EQ(renames.Count(), 0);
    }
    EXPECT_EQ(renames.Count(), 1);
    ::setenv("GLIMMERPRESS_REGISTRY", (dir_ / "elsewhere").c_str(), 1); // the file is read afresh
    EXPECT_EQ(Raw("Software", "v"), "<missing>");
    ::setenv("GLIMMERPRESS_REGISTRY", dir_.c_str(), 1);
    EXPECT_EQ(Raw("Software\\VORENTA\\Quorvane\\Toolbars", "left17"), std::string("170", 4));
    EXPECT_EQ(Raw("Software\\VORENTA\\Quorvane\\Toolbars", "left0"), "<missing>");
}

} // namespace
