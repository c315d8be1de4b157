#include "mainform_fixture.h"

#include "platform/vcl/qt/application.h"
#include "platform/win32/message.h"

#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

namespace {

using MainForm = AMainFormTest;

TEST_F(MainForm, StartsAsABarAcrossTheWorkAreaWithTheDesignedToolbars)
{
    desktop.metrics.workArea = RECT{30, 20, 1000, 740};
    Show();
    EXPECT_EQ(form->windowTitle().toStdString(), "Vorenta Glimmerpress 1000"); // digits of "1, 0, 0, 0"
    EXPECT_EQ(form->Left(), 30);
    EXPECT_EQ(form->Top(), 20);
    EXPECT_EQ(form->Width(), 970);
    EXPECT_EQ(form->height(), form->MainMenu->height() + form->ControlBar->height());
    EXPECT_EQ(form->ControlBar->height(), 26); // one row: the second row's bars are hidden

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
    for (const auto& b : bands) {
        SCOPED_TRACE(b.bar->objectName().toStdString());
        EXPECT_EQ(form->ControlBar->BandVisible(b.bar), b.visible);
        EXPECT_EQ(b.toggle->isChecked(), b.visible);
        EXPECT_EQ(form->ControlBar->BandLeft(b.bar), b.left);
    }
    // The file list takes the rest of its row, and the combo the whole file-list bar.
    EXPECT_EQ(form->ToolbarFileList->x() + form->ToolbarFileList->width() + 2, form->ControlBar->width());
    EXPECT_EQ(form->ComboFiles->width(), form->ToolbarFileList->width());
}

TEST_F(MainForm, ActionsMenusAndToolbarsAsTheLayoutHasThem)
{
    EXPECT_EQ(form->ActionList->Actions().size(), 84u);
    std::vector<std::string> menus;
    for (QAction* m : form->MainMenu->actions())
        menus.push_back(m->text().toStdString());
    EXPECT_EQ(menus, (std::vector<std::string>{"ファイル(&F)", "表示(&S)", "編集(&E)", "変更(&T)", "効果(&E)",
                                                "マッチング(&M)", "ウィンドウ(&W)", "環境(&P)", "ヘルプ(&H)"}));
    // Every action sits in exactly one menu.
    std::map<QAction*, int> inMenus;
    std::function<void(QMenu*)> walk = [&](QMenu* menu) {
        for (QAction* a : menu->actions()) {
            if (a->menu())
                walk(a->menu());
            else if (!a->isSeparator())
                ++inMenus[a];
        }
    };
    for (QAction* m : form->MainMenu->actions())
        walk(m->menu());
    EXPECT_EQ(inMenus.size(), 84u);
    for (const auto& [action, count] : inMenus)
        EXPECT_EQ(count, 1) << action->text().toStdString();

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
        EXPECT_TRUE(s.action->shortcut().isEmpty());
    }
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

TEST_F(MainForm, FileListBandNeverTakesANegativeWidth)
{
    Show();
    QRect insets(QPoint(11, 2), QPoint(2, 2));
    int width = -1;
    form->ControlBar->setFixedWidth(200); // far narrower than the other bands of the row
    form->ControlBarBandInfo(form->ToolbarFileList, insets, width);
    EXPECT_EQ(width, 0);
    int other = 55;
    form->ControlBarBandInfo(form->ToolbarShow, insets, other);
    EXPECT_EQ(other, 55); // other bands keep their own width
}

TEST_F(MainForm, WorkAreaChangesLayTheBarAndThePicturesOutAgain)
{
    Show();
    form->OpenPictureFile(Picture("a.bmp"));
    TFormPainter* p = form->Painters[0];
    const int barHeight = form->Height();
    p->SetBounds(0, barHeight, 900, 600);

    desktop.metrics.workArea = RECT{100, 50, 800, 600};
    SendMessageA(form->Handle(), WM_SETTINGCHANGE, 0, 0); // another setting: ignored
    Pump();
    EXPECT_EQ(form->Left(), 0);
    SendMessageA(form->Handle(), WM_SETTINGCHANGE, SPI_SETWORKAREA, 0);
    EXPECT_EQ(form->Left(), 0) << "the re-layout is posted";
    Pump();
    EXPECT_EQ(form->Left(), 100);
    EXPECT_EQ(form->Top(), 50);
    EXPECT_EQ(form->Width(), 700);
    EXPECT_EQ(form->Height(), barHeight);
    // The picture window fits into the work area below the bar.
    EXPECT_GE(p->Left(), 100);
    EXPECT_GE(p->Top(), 50 + barHeight);
    EXPECT_LE(p->Left() + p->Width(), 800);
    EXPECT_LE(p->Top() + p->Height(), 600);

    desktop.metrics.workArea = RECT{0, 0, 1024, 740};
    SendMessageA(form->Handle(), WM_DISPLAYCHANGE, 32, MAKELPARAM(1024, 768));
    Pump();
    EXPECT_EQ(form->Left(), 0);
    EXPECT_EQ(form->Width(), 1024);

    MINMAXINFO info{};
    SendMessageA(form->Handle(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(info.ptMaxSize.x, 1024);
    EXPECT_EQ(info.ptMaxSize.y, barHeight);
    EXPECT_EQ(info.ptMaxPosition.x, 0); // the work area's corner
    EXPECT_EQ(info.ptMaxPosition.y, 0);
}

} // namespace
