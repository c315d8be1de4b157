/*
 * Checks the help support in three layers: parsing a site map into a tree of named topics, a help
 * window that opens an archive from the test data and offers contents and search, and the
 * HtmlHelpA entry point that opens a window for a file named by a Windows path. The last test maps
 * the temporary folder to a drive, installs the Qt desktop and removes it again at its end.
 */
#include "platform/vcl/qt/desktop.h"
#include "platform/vcl/qt/helparchive.h"
#include "platform/vcl/qt/helpwindow.h"
#include "platform/vcl/qt/windowmap.h"
#include "platform/win32/drives.h"
#include "runtime_env.h"

#include <QTreeWidget>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

const std::string kHelp = GP_TEST_DATA_DIR "/help/help.chm";

TEST(Help, SiteMapNestsEntries)
{
    // Tag and attribute names match in either case, values may be single-quoted, a nested list
    // becomes the children of the entry before it, and an entry with no Local page is still kept.
    auto topics = ParseSiteMap(R"(<UL><LI><OBJECT type="text/sitemap"><param name="Name" value="A">
        <param name="Local" value="a.htm"></OBJECT><UL><LI><OBJECT type="text/sitemap">
        <PARAM NAME="name" VALUE='B'><param name="Local" value="b.htm"></OBJECT></UL>
        <LI><OBJECT type="text/sitemap"><param name="Name" value="C"></OBJECT></UL>)");
    ASSERT_EQ(topics.size(), 2u);
    EXPECT_EQ(topics[0].name, "A");
    EXPECT_EQ(topics[0].local, "a.htm");
    ASSERT_EQ(topics[0].children.size(), 1u);
    EXPECT_EQ(topics[0].children[0].name, "B");
    EXPECT_EQ(topics[1].name, "C");
    EXPECT_TRUE(ParseSiteMap("<UL><OBJECT><param name=").empty()); // damaged text gives nothing
}

TEST(Help, WindowShowsContentsAndFindsTopics)
{
    THelpWindow help(kHelp);
    ASSERT_TRUE(help.IsOpen());
    ASSERT_EQ(help.ContentsTree()->topLevelItemCount(), 1);
    EXPECT_EQ(help.ContentsTree()->topLevelItem(0)->text(0), "Start");
    EXPECT_EQ(help.ContentsTree()->topLevelItem(0)->child(0)->text(0), "Rotation");
    help.ShowContents();
    // The contents page shows the first topic of the archive.
    EXPECT_EQ(help.CurrentTopic(), "/index.htm");
    // Opened on the search page, the window shows the first topic beside it too.
    THelpWindow searching(kHelp);
    searching.ShowSearch();
    EXPECT_EQ(searching.CurrentTopic(), "/index.htm");
    // A query in capitals still finds the topic, so search does not depend on the case of the
    // words.
    EXPECT_EQ(help.Search("QUARTER turn"), QStringList{"/topic.htm"});
    EXPECT_TRUE(help.Search("no such words").isEmpty());
}

TEST(Help, HtmlHelpOpensAFileByItsWindowsName)
{
    std::string dir = TestTempDir();
    // The copy goes into the temporary folder, and reloading the drive table lets T: name that
    // folder.
    std::filesystem::copy_file(kHelp, dir + "/prog.chm", std::filesystem::copy_options::overwrite_existing);
    w32::ReloadDriveTable();
    InstallQtDesktop();
    HWND h = HtmlHelpA(0, "T:\\prog.chm", HH_DISPLAY_SEARCH, 0);
    ASSERT_NE(h, 0u);
    EXPECT_NE(WidgetOfHandle(h), nullptr);
    // The returned handle leads back to the help window's widget, which the test deletes itself.
    delete WidgetOfHandle(h);
    EXPECT_EQ(HtmlHelpA(0, "T:\\missing.chm", HH_DISPLAY_TOC, 0), 0u);
    // A missing file or a name with no drive gives no window.
    EXPECT_EQ(HtmlHelpA(0, "relative.chm", HH_DISPLAY_TOC, 0), 0u);
    SetGuiDesktop(nullptr);
}

} // namespace
