/*
 * Checks the program's help, from its file name down to the help window. OpenProgramHelp is driven
 * through a desktop that records each help call and can throw from ShowHelp, so every outcome from
 * success to failure is checked on one path, each with its own box or none. The built help file,
 * GP_HELP_FILE, is then read twice: through AHelpArchive for its raw entries, and through
 * THelpWindow for the contents tree, page links and search. The shared-window test goes through
 * HelpContents and HelpSearch on the installed Qt desktop and removes that desktop at its end.
 */
#include "main_fixture.h"

#include "lib/Messagebox.h"
#include "lib/Sjistext.h"
#include "platform/vcl/qt/desktop.h"
#include "platform/vcl/qt/helparchive.h"
#include "platform/vcl/qt/helpwindow.h"
#include "platform/vcl/qt/windowmap.h"
#include "support/fake_desktop.h"
#include "ui/main/HelpCommand.h"
#include "ui/services/Messagetext.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTreeWidget>
#include <QtTest/QTest>

#include <functional>
#include <new>
#include <set>
#include <stdexcept>
#include <vector>

namespace {

using Help = AMainDialogTest;

TEST_F(Help, TheHelpFileIsNamedLikeTheProgramBesideIt)
{
    const AFileName program = AFileName::ModuleFileName(nullptr);
    const AFileName help = ProgramHelpFileName();
    // The name is checked as text; the directory must be the running module's.
    EXPECT_EQ(std::string(help.Name().Text().CStr()), "test_ui_main.chm");
    EXPECT_TRUE(help.Directory() == program.Directory());
}

// The commands ask for the contents or the search page of the program's help file; a help window that
// does not come up is reported by the file's name, failures by their messages.
TEST_F(Help, CommandsOpenTheHelpOrReportWhyNot)
{
    struct ADesktop : AFakeDesktop {
        HWND ShowHelp(HWND owner, const std::string& file, UINT command) override
        {
            // The base call records the request first, so helpCalls holds it even in the cases
            // where failure then throws; the returned handle, 0 in the missing cases, stands for
            // the help window.
            AFakeDesktop::ShowHelp(owner, file, command);
            if (failure)
                failure();
            return helpWindow;
        }
        std::function<void()> failure;
    };
    struct Case {
        const char* what;
        THelpPage page;
        HWND window;
        std::function<void()> failure;
        UINT command;
        int message; // -1: no box
        UINT flags;
    };
    const Case cases[] = {
        {"contents", THelpPage::Contents, 77, {}, HH_DISPLAY_TOC, -1, 0},
        {"search", THelpPage::Search, 77, {}, HH_DISPLAY_SEARCH, -1, 0},
        {"missing file", THelpPage::Contents, 0, {}, HH_DISPLAY_TOC, 44, MB_ICONWARNING},
        {"missing file, search", THelpPage::Search, 0, {}, HH_DISPLAY_SEARCH, 44, MB_ICONWARNING},
        {"out of memory", THelpPage::Contents, 77, [] { throw std::bad_alloc(); }, HH_DISPLAY_TOC, 32, MB_ICONERROR},
        {"other failure", THelpPage::Search, 77, [] { throw std::runtime_error("x"); }, HH_DISPLAY_SEARCH, 33,
         MB_ICONERROR},
    };
    const std::string file = ProgramHelpFileName().Text().CStr();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A desktop of its own per case starts with empty helpCalls.
        ADesktop desktop;
        desktop.helpWindow = c.window;
        desktop.failure = c.failure;
        boxes.clear();
        // The owner 42 must come back as the box's owner.
        OpenProgramHelp(42, c.page);
        ASSERT_EQ(desktop.helpCalls.size(), 1u);
        EXPECT_EQ(desktop.helpCalls[0].first, file);
        EXPECT_EQ(desktop.helpCalls[0].second, c.command);
        if (c.message < 0) {
            EXPECT_TRUE(boxes.empty());
            continue;
        }
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].owner, 42u);
        EXPECT_EQ(boxes[0].flags, c.flags);
        // Only message 44 takes an argument, the help file's bare name; 32 and 33 are expected as
        // they are, for bad_alloc and for other exceptions.
        const AMString expected =
            c.message == 44 ? FormatArg(MessageText(44), AMString("test_ui_main.chm")) : MessageText(c.message);
        EXPECT_EQ(boxes[0].text, expected.CStr());
    }
    // Pins the text of message 44 itself, converted from UTF-8 to Shift JIS for the comparison.
    const std::string warning = _TK::SjisFromUtf8(
        u8"ヘルプファイル test_ui_main.chm が見つかりません。\nアプリケーションをインストールしなおしてください。").CStr();
    EXPECT_EQ(FormatArg(MessageText(44), AMString("test_ui_main.chm")).CStr(), warning);
}

// The program's own help file, as the build compiles it: a table of contents whose entries and links all
// reach pages of the file, every page in the contents, and a search that finds the pages' words.
TEST_F(Help, TheProgramsHelpFileHasContentsLinksAndSearch)
{
    AHelpArchive archive(GP_HELP_FILE);
    ASSERT_TRUE(archive.Open()) << GP_HELP_FILE;
    const std::set<std::string> paths(archive.Paths().begin(), archive.Paths().end());
    // The archive must hold the /$FIftiMain entry, which the failure message calls the full-text
    // search index.
    EXPECT_TRUE(archive.Read("/$FIftiMain").has_value()) << "no full-text search index";

    THelpWindow help(GP_HELP_FILE);
    ASSERT_TRUE(help.IsOpen());
    QTreeWidget* tree = help.ContentsTree();
    ASSERT_EQ(tree->topLevelItemCount(), 3);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral(u"はじめに"));
    std::set<std::string> listed;
    // Walks the tree depth first; an entry with a page in its UserRole data must name a path in
    // the archive, where paths start with a slash.
    std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* item) {
        const QString local = item->data(0, Qt::UserRole).toString();
        if (!local.isEmpty()) {
            const std::string path = ("/" + local).toStdString();
            EXPECT_TRUE(paths.count(path)) << path;
            listed.insert(path);
        }
        for (int i = 0; i < item->childCount(); ++i)
            walk(item->child(i));
    };
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        walk(tree->topLevelItem(i));

    // Captures a link up to any #, so href="page.htm#x" checks page.htm, and an href starting with
    // # does not match at all.
    static const QRegularExpression link(QStringLiteral("href=\"([^\"#]+)\""));
    int pages = 0;
    for (const std::string& p : paths) {
        // Only .htm pages are counted; each must be in the contents, have an h1 heading and link
        // only to files of the archive.
        if (!p.ends_with(".htm"))
            continue;
        ++pages;
        EXPECT_TRUE(listed.count(p)) << p << " is in no contents entry";
        const QString text = DecodeHelpText(*archive.Read(p));
        EXPECT_TRUE(text.contains(QStringLiteral("<h1>"))) << p;
        for (auto it = link.globalMatch(text); it.hasNext();) {
            const std::string target = ("/" + it.next().captured(1)).toStdString();
            EXPECT_TRUE(paths.count(target)) << p << " links to the missing " << target;
        }
    }
    EXPECT_GE(pages, 20);

    help.ShowContents();
    EXPECT_EQ(help.CurrentTopic(), "/index.htm");
    // Each query is a word from a page, and that page must be among the hits.
    EXPECT_TRUE(help.Search(QStringLiteral(u"アンドゥバッファ")).contains("/dlg_setup.htm"));
    EXPECT_TRUE(help.Search(QStringLiteral(u"ネガとポジ")).contains("/menu_effect.htm"));
    EXPECT_TRUE(help.Search(QStringLiteral(u"拡張色")).contains("/dlg_colorpicker.htm"));
}

// Contents and search through the program's help calls and the desktop open one help window on that
// file: a second call brings the same window up on the page it asks for, and Esc closes it.
TEST_F(Help, HelpCallsShareOneHelpWindowThatEscCloses)
{
    InstallQtDesktop();
    std::string windowsName;
    ASSERT_TRUE(w32::PosixToWindows(GP_HELP_FILE, windowsName));
    const AMString file(windowsName.c_str());
    // Collects every visible top-level help window, so the loop can check that repeated calls keep
    // to a single one.
    const auto visibleHelpWindows = [] {
        std::vector<THelpWindow*> shown;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* h = dynamic_cast<THelpWindow*>(w); h && h->isVisible())
                shown.push_back(h);
        return shown;
    };
    ASSERT_TRUE(HelpContents(0, file));
    THelpWindow* help = THelpWindow::Current();
    ASSERT_NE(help, nullptr);
    // Tab 0 is the contents and tab 1 the search, as the loop below expects.
    EXPECT_EQ(help->findChild<QTabWidget*>()->currentIndex(), 0);
    EXPECT_EQ(help->CurrentTopic(), "/index.htm");
    for (bool search : {true, false, true}) {
        ASSERT_TRUE(search ? HelpSearch(0, file) : HelpContents(0, file));
        EXPECT_EQ(visibleHelpWindows(), std::vector<THelpWindow*>{help});
        EXPECT_EQ(help->findChild<QTabWidget*>()->currentIndex(), search ? 1 : 0);
    }

    QPointer<THelpWindow> closing = help;
    // The window is made active so the Escape key sent to its search field reaches it.
    help->activateWindow();
    QApplication::setActiveWindow(help);
    QTest::keyClick(help->SearchQuery(), Qt::Key_Escape);
    // Deferred deletions are delivered so that a window closed with deleteLater is gone before the
    // QPointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(closing.isNull());
    EXPECT_TRUE(visibleHelpWindows().empty());
    EXPECT_EQ(THelpWindow::Current(), nullptr);
    // The Qt desktop installed at the start is removed so it does not reach later tests.
    SetGuiDesktop(nullptr);
}

// A search lists the pages that hold the words by their titles, never by file name; a search without
// hits says so, and an empty query lists nothing and says nothing.
TEST_F(Help, SearchHitsCarryPageTitlesAndNoHitsIsSaid)
{
    THelpWindow help(GP_HELP_FILE);
    ASSERT_TRUE(help.IsOpen());
    help.ShowSearch();
    // Fills the query and emits returnPressed, as pressing Enter in the field would.
    const auto search = [&](const QString& query) {
        help.SearchQuery()->setText(query);
        emit help.SearchQuery()->returnPressed();
    };

    search(QStringLiteral(u"アンドゥバッファ"));
    QListWidget* hits = help.SearchHits();
    ASSERT_GE(hits->count(), 1);
    bool setupFound = false;
    for (int i = 0; i < hits->count(); ++i) {
        const QString path = hits->item(i)->data(Qt::UserRole).toString();
        // Each hit shows its page's title, never the file name, and keeps the path in its UserRole
        // data.
        EXPECT_EQ(hits->item(i)->text(), help.TopicTitle(path));
        EXPECT_FALSE(hits->item(i)->text().contains(QStringLiteral(".htm"))) << path.toStdString();
        if (path == "/dlg_setup.htm") {
            setupFound = true;
            EXPECT_EQ(hits->item(i)->text(), QStringLiteral(u"設定"));
        }
    }
    EXPECT_TRUE(setupFound);
    // With hits found, the status line stays empty.
    EXPECT_TRUE(help.SearchStatus()->text().isEmpty());
    // Choosing a hit opens its page.
    emit hits->itemClicked(hits->item(0));
    EXPECT_EQ(help.CurrentTopic(), hits->item(0)->data(Qt::UserRole).toString());

    search(QStringLiteral(u"どのページにもない言葉"));
    EXPECT_EQ(hits->count(), 0);
    EXPECT_EQ(help.SearchStatus()->text(),
              QStringLiteral(u"「どのページにもない言葉」を含むトピックは見つかりませんでした。"));

    // A query of blanks only clears the hits and leaves the status empty.
    search(QStringLiteral("  "));
    EXPECT_EQ(hits->count(), 0);
    EXPECT_TRUE(help.SearchStatus()->text().isEmpty());
}

} // namespace
