/*
 * Tests of the main window's own layout, built on the AMainFormTest fixture: where the bar sits in
 * the work area and which tool bands it starts with, the action list and how each action is placed
 * in menus and tool bars, the file-list band's minimum width, and the re-layout after work-area
 * and display changes. Each test gets a fresh TFormQuorvane from the fixture. Tests that call
 * Show() let start-up finish through Pump(), and the message-driven ones send Win32 messages to
 * the form's handle and then pump the Qt event loop so posted work runs. MenuText flattens a menu
 * tree into one string so that a whole menu can be compared at once.
 */
#include "mainform_fixture.h"

#include "platform/vcl/qt/application.h"
#include "platform/win32/message.h"

#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include <algorithm>

namespace {

using MainForm = AMainFormTest;

TEST_F(MainForm, StartsAsABarAcrossTheWorkAreaWithTheDesignedToolbars)
{
    // The work area is offset from the screen's corner, so the expected left 30, top 20 and width
    // 1000 - 30 = 970 show that the bar follows the work area and not the screen.
    desktop.metrics.workArea = RECT{30, 20, 1000, 740};
    Show();
    EXPECT_EQ(form->windowTitle().toStdString(), "Vorenta Glimmerpress 1000"); // digits of "1, 0, 0, 0"
    EXPECT_EQ(form->Left(), 30);
    EXPECT_EQ(form->Top(), 20);
    EXPECT_EQ(form->Width(), 970);
    // The form is only as tall as its menu and control bar together, with no room left below them.
    EXPECT_EQ(form->height(), form->MainMenu->height() + form->ControlBar->height());
    EXPECT_EQ(form->ControlBar->height(), 26); // one row: the second row's bars are hidden

    // Each row pairs a tool bar with the action that toggles it, its expected left edge inside the
    // control bar, and whether it starts shown.
    const struct {
        QToolBar* bar;
        TAction* toggle;
        int left;
        bool visible;
    } bands[] = {
        {form->ToolbarFileList, form->ActionToolbarFileList, 668, true},
        {form->ToolbarFileOpen, form->ActionToolbarFileOpen, 11, true},
        {form->ToolbarFileSave, form->ActionToolbarFileSave, 11, false},
        {form->ToolbarFileClose, form->ActionToolbarFileClose, 70, false},
        {form->ToolbarFileInfo, form->ActionToolbarFileInfo, 47, true},
        {form->ToolbarShow, form->ActionToolbarShow, 196, true},
        {form->ToolbarUndo, form->ActionToolbarUndo, 83, true},
        {form->ToolbarSelect, form->ActionToolbarSelect, 401, true},
        {form->ToolbarWindow, form->ActionToolbarWindow, 129, false},
    };
    // SCOPED_TRACE tags every failure in this loop with the bar's object name, since the
    // expectations below share one source line for all bars.
    for (const auto& b : bands) {
        SCOPED_TRACE(b.bar->objectName().toStdString());
        EXPECT_EQ(form->ControlBar->BandVisible(b.bar), b.visible);
        // The toggle's checked state must agree with the band's visibility, so the menu never
        // shows a hidden bar as ticked.
        EXPECT_EQ(b.toggle->isChecked(), b.visible);
        EXPECT_EQ(form->ControlBar->BandLeft(b.bar), b.left);
    }
    // The file list takes the rest of its row, and the combo the whole file-list bar.
    EXPECT_EQ(form->ToolbarFileList->x() + form->ToolbarFileList->width() + 2, form->ControlBar->width());
    EXPECT_EQ(form->ComboFiles->width(), form->ToolbarFileList->width());
}

TEST_F(MainForm, ActionsMenusAndToolbarsAsTheLayoutHasThem)
{
    // The same count of 84 is checked again below for the distinct non-separator leaf items found
    // in the menus.
    EXPECT_EQ(form->ActionList->Actions().size(), 84u);
    // Every declared command's action is set, and is one of the list's own.
    const std::vector<TAction*>& listed = form->ActionList->Actions();
// GP_MAIN_COMMANDS applies the given macro to each command name, and the macro pastes it after
// "Action" to reach the form's member; each must be set and appear exactly once in the action
// list.
#define GP_CHECK_ACTION(name) \
    EXPECT_NE(form->Action##name, nullptr) << #name; \
    EXPECT_EQ(std::count(listed.begin(), listed.end(), form->Action##name), 1) << #name;
    GP_MAIN_COMMANDS(GP_CHECK_ACTION)
#undef GP_CHECK_ACTION
    std::vector<std::string> menus;
    // Top-level captions are compared with their & accelerator marks included.
    for (QAction* m : form->MainMenu->actions())
        menus.push_back(m->text().toStdString());
    EXPECT_EQ(menus, (std::vector<std::string>{"ファイル(&F)", "表示(&S)", "編集(&E)", "変更(&T)", "効果(&E)",
                                                "マッチング(&M)", "ウィンドウ(&W)", "環境(&P)", "ヘルプ(&H)"}));
    // Every action sits in exactly one menu.
    std::map<QAction*, int> inMenus;
    // walk recurses into submenus and counts only leaf actions: a submenu's own entry is not
    // counted and separators are skipped, so a count above 1 means one action was added to two
    // menus.
    std::function<void(QMenu*)> walk = [&](QMenu* menu) {
        for (QAction* a : menu->actions()) {
            if (a->menu())
                walk(a->menu());
            else if (!a->isSeparator())
                ++inMenus[a];
        }
    };
    // Starting from every top-level menu covers the whole tree, since walk descends into submenus
    // on its own.
    for (QAction* m : form->MainMenu->actions())
        walk(m->menu());
    EXPECT_EQ(inMenus.size(), 84u);
    for (const auto& [action, count] : inMenus)
        EXPECT_EQ(count, 1) << action->text().toStdString();

    // Samples cover caption, status-bar hint, image index, category and checkability; several have
    // an empty hint or an image index of -1.
    const struct {
        TAction* action;
        const char* caption;
        const char* hint;
        int image;
        const char* category;
        bool check;
    } samples[] = {
        {form->ActionFileOpen, "開く(&O)...", "ファイルを開く", 0, "ファイル", false},
        {form->ActionFilePrintMinute, "精密印刷...", "", -1, "ファイル", false},
        {form->ActionShowAdjust, "ウィンドウサイズに合わせる", "ウィンドウサイズに合わせて表示する", 10, "表示", true},
        {form->ActionSelDownRight, "右下選択", "右下を選択", 21, "選択", true},
        {form->ActionSelTrimNew, "新規抜き出し(&E)", "選択領域を切り抜く", -1, "選択", false},
        {form->ActionEffectYCrCb, "Y&CrCb...", "", -1, "効果", false},
        {form->ActionToolbarWindow, "ウィンドウ配置", "", -1, "ツールバー", true},
        {form->ActionHelpAbout, "バージョン情報(&A)...", "", -1, "ヘルプ", false},
    };
    for (const auto& s : samples) {
        SCOPED_TRACE(s.caption);
        EXPECT_EQ(s.action->text().toStdString(), s.caption);
        EXPECT_EQ(s.action->statusTip().toStdString(), s.hint);
        EXPECT_EQ(s.action->ImageIndex, s.image);
        EXPECT_EQ(s.action->Category.toStdString(), s.category);
        EXPECT_EQ(s.action->isCheckable(), s.check);
        // None of the sampled actions carries a keyboard shortcut.
        EXPECT_TRUE(s.action->shortcut().isEmpty());
    }
    // Only entries that are TAction are kept, so the bar's separators drop out and only the order
    // of the select commands is compared.
    std::vector<QAction*> select;
    for (QAction* a : form->ToolbarSelect->actions())
        if (dynamic_cast<TAction*>(a))
            select.push_back(a);
    EXPECT_EQ(select, (std::vector<QAction*>{form->ActionSelLeft, form->ActionSelUp, form->ActionSelRight,
                                             form->ActionSelDown, form->ActionSelUpLeft, form->ActionSelDownRight,
                                             form->ActionSelDownLeft, form->ActionSelUpRight,
                                             form->ActionSelWholeMove, form->ActionSelRecordSize}));
    EXPECT_EQ(form->ImageList.size(), 35u);
}

// Every menu as the user reads it: captions in order, "—" for a separator, a submenu's items in braces.
std::string MenuText(const QMenu* menu)
{
    // The text is built in one pass over the menu's entries, descending into submenus by calling
    // MenuText again.
    std::string text;
    for (const QAction* a : menu->actions()) {
        // A space goes before every entry but the first, so the result has no leading or trailing
        // space.
        if (!text.empty())
            text += " ";
        // A separator becomes "—"; a submenu entry becomes its caption followed by its items in
        // braces, e.g. "選択(&S) {左選択 上選択 ...}".
        if (a->isSeparator())
            text += "—";
        else if (a->menu())
            text += a->text().toStdString() + " {" + MenuText(a->menu()) + "}";
        else
            text += a->text().toStdString();
    }
    return text;
}

TEST_F(MainForm, MenusAndToolbarsStandInTheirOrderWithTheirSeparators)
{
    // Each pair is a menu and its whole expected MenuText string; comparing one string per menu
    // puts a moved separator or a missing item straight into the failure message.
    const std::pair<QMenu*, const char*> menus[] = {
        {form->MenuFile, "開く(&O)... — 上書き保存(&S) 名前をつけて保存(&A)... — 閉じる(&L) すべて閉じる(&Q) — 情報(&I)... — "
                         "プリンター設定(&U)... — 簡易印刷(&P)... 精密印刷... — すべてを簡易印刷... すべてを精密印刷... — 終了(&X)"},
        {form->MenuShow, "25% 50% 100% 200% 400% ウィンドウサイズに合わせる — すべてを 100% すべてをウィンドウサイズに合わせる"},
        {form->MenuEdit, "元に戻す(&Z) やり直し(&R) — すべてを元に戻す すべてをやり直し — 選択(&S) {左選択 上選択 右選択 下選択 — "
                         "左上選択 右下選択 左下選択 右上選択 — 領域移動 — 領域サイズ記録} — クリップボードにコピー(&C) "
                         "クリップボードから新規貼り付け(&P) — 抜き出し(&T) 新規抜き出し(&E)"},
        {form->MenuTransform, "回転/反転 {左回り90度(&L) 180度(&U) 右回り90度(&R) 反転(&P)} サイズ(&S)... カラーモード(&C)... — "
                              "すべてのカラーモード(&A)..."},
        {form->MenuEffect, "色合い(&C) {&RGB... &HLS... Y&IQ... C&MY... — Y&CrCb...} シャープ(&H) {弱(&W) 中(&M) カスタム(&C)... — "
                           "輪郭のみ(&E)} スムーズ(&M) {弱(&W) 中(&M) カスタム(&C)... — 輪郭のみ(&E)} ノイズ除去(&N) "
                           "{輪郭以外にスムーズ(&E) 精密ノイズ除去(&M)} ネガ/ポジ(&P) — すべてにノイズ除去(&Y) "
                           "{輪郭以外にスムーズ(&E) 精密ノイズ除去(&M)}"},
        {form->MenuMatch, "サイズ(&S) {基準領域(&R)... 基準画像(&P)...} 色(&C) {タイプ &1... タイプ &2... — 色合いの一括調整(&A)...}"},
        {form->MenuWindow, "左右に並べて表示(&H) 上下に並べて表示(&T) — すべてを最小化(&N)"},
        {form->MenuPreference, "ツールバー(&T) {ファイルリスト ファイル開く ファイル保存 ファイル閉じる ファイル情報 表示サイズ やり直し "
                               "領域選択 ウィンドウ配置} — 設定(&S)..."},
        {form->MenuHelp, "目次(&C)... 検索(&S)... — バージョン情報(&A)..."},
    };
    for (const auto& [menu, text] : menus)
        EXPECT_EQ(MenuText(menu), text);

    // The tool bars' buttons in order, nullptr for a separator.
    const std::pair<QToolBar*, std::vector<TAction*>> bars[] = {
        {form->ToolbarFileOpen, {form->ActionFileOpen}},
        {form->ToolbarFileSave, {form->ActionFileSave, form->ActionFileSaveAs}},
        {form->ToolbarFileClose, {form->ActionFileClose, form->ActionFileCloseAll}},
        {form->ToolbarFileInfo, {form->ActionFileProperty}},
        {form->ToolbarShow,
         {form->ActionShowS0025, form->ActionShowS0050, form->ActionShowS0100, form->ActionShowS0200,
          form->ActionShowS0400, form->ActionShowAdjust, nullptr, form->ActionShowS0100All, form->ActionShowAdjustAll}},
        {form->ToolbarUndo,
         {form->ActionEditUndo, form->ActionEditRedo, nullptr, form->ActionEditUndoAll, form->ActionEditRedoAll}},
        {form->ToolbarSelect,
         {form->ActionSelLeft, form->ActionSelUp, form->ActionSelRight, form->ActionSelDown, nullptr,
          form->ActionSelUpLeft, form->ActionSelDownRight, form->ActionSelDownLeft, form->ActionSelUpRight, nullptr,
          form->ActionSelWholeMove, nullptr, form->ActionSelRecordSize}},
        {form->ToolbarWindow,
         {form->ActionWindowTileHorizontal, form->ActionWindowTileVertical, nullptr, form->ActionWindowMinimizeAll}},
    };
    // dynamic_cast turns each separator into nullptr, which is how the expected lists mark
    // separators; any button that is not a TAction would also read as nullptr.
    for (const auto& [bar, expected] : bars) {
        std::vector<TAction*> shown;
        for (QAction* a : bar->actions())
            shown.push_back(dynamic_cast<TAction*>(a));
        EXPECT_EQ(shown, expected) << bar->objectName().toStdString();
    }
}

TEST_F(MainForm, FileListBandKeepsRoomForItsBoxInANarrowBar)
{
    Show();
    QRect insets(QPoint(11, 2), QPoint(2, 2));
    // width starts at -1 so the test can see that ControlBarBandInfo wrote a value for the
    // file-list band.
    int width = -1;
    // At 200 pixels the bar is far narrower than the row's other bands, so the file-list band
    // would be squeezed without its minimum.
    form->ControlBar->setFixedWidth(200); // far narrower than the other bands of the row
    form->ControlBarBandInfo(form->ToolbarFileList, insets, width);
    EXPECT_EQ(width, form->ToolbarFileList->minimumWidth());
    // The band must be at least as wide as the combo's minimum size hint, so the drop-down arrow
    // stays visible.
    EXPECT_GE(width, form->ComboFiles->minimumSizeHint().width()) << "the box's arrow shows";
    // other starts at 55, a value the call must hand back unchanged for a band other than the file
    // list.
    int other = 55;
    form->ControlBarBandInfo(form->ToolbarShow, insets, other);
    EXPECT_EQ(other, 55); // other bands keep their own width
}

TEST_F(MainForm, WorkAreaChangesLayTheBarAndThePicturesOutAgain)
{
    Show();
    // The newly opened picture is the only window, so it is Painters[0].
    form->OpenPictureFile(Picture("a.bmp"));
    TFormPainter* p = form->Painters[0];
    const int barHeight = form->Height();
    // The picture window is set larger than the new work area will be (900×600 against 700×550),
    // so the re-layout has to move and shrink it.
    p->SetBounds(0, barHeight, 900, 600);

    desktop.metrics.workArea = RECT{100, 50, 800, 600};
    // wParam 0 is not SPI_SETWORKAREA, so even after pumping the bar stays at left 0.
    SendMessageA(form->Handle(), WM_SETTINGCHANGE, 0, 0); // another setting: ignored
    Pump();
    EXPECT_EQ(form->Left(), 0);
    SendMessageA(form->Handle(), WM_SETTINGCHANGE, SPI_SETWORKAREA, 0);
    EXPECT_EQ(form->Left(), 0) << "the re-layout is posted";
    // Once the posted re-layout runs, the bar takes the new work area: left 100, top 50, width 800
    // - 100 = 700, its height unchanged.
    Pump();
    EXPECT_EQ(form->Left(), 100);
    EXPECT_EQ(form->Top(), 50);
    EXPECT_EQ(form->Width(), 700);
    EXPECT_EQ(form->Height(), barHeight);
    // The picture window fits into the work area below the bar.
    EXPECT_GE(p->Left(), 100);
    // The window must start below the bar, which itself begins at the work area's top of 50.
    EXPECT_GE(p->Top(), 50 + barHeight);
    EXPECT_LE(p->Left() + p->Width(), 800);
    EXPECT_LE(p->Top() + p->Height(), 600);

    desktop.metrics.workArea = RECT{0, 0, 1024, 740};
    // WM_DISPLAYCHANGE carries the colour depth in wParam and the new resolution in lParam; with
    // the work area back at full screen, the bar returns to left 0 and width 1024.
    SendMessageA(form->Handle(), WM_DISPLAYCHANGE, 32, MAKELPARAM(1024, 768));
    Pump();
    EXPECT_EQ(form->Left(), 0);
    EXPECT_EQ(form->Width(), 1024);

    // The maximised size is the work area's width and only the bar's height, so maximising the
    // main window never grows it down over the pictures.
    MINMAXINFO info{};
    SendMessageA(form->Handle(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(info.ptMaxSize.x, 1024);
    EXPECT_EQ(info.ptMaxSize.y, barHeight);
    EXPECT_EQ(info.ptMaxPosition.x, 0); // the work area's corner
    EXPECT_EQ(info.ptMaxPosition.y, 0);
}

} // namespace
