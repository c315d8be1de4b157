#include "ui/main/MainForm.h"

#include "lib/Appversion.h"
#include "lib/Commandline.h"
#include "lib/Sjistext.h"
#include "picture/Imagebuffer.h"
#include "picture/Waitcursor.h"
#include "platform/vcl/qt/exposure.h"
#include "platform/vcl/qt/framegeometry.h"
#include "platform/vcl/qt/input.h"
#include "platform/vcl/qt/qtext.h"
#include "platform/vcl/qt/x11/bar.h"
#include "platform/win32/cmdline.h"
#include "platform/win32/exceptions.h"
#include "platform/win32/gui.h"
#include "platform/win32/message.h"
#include "ui/main/SaveSelectForm.h"
#include "ui/main/ToolbarImages.h"
#include "ui/main/UnusableNames.h"
#include "ui/services/Preference.h"

#include <QComboBox>
#include <QEvent>
#include <QMenu>
#include <QFrame>
#include <QLayout>
#include <QMenuBar>
#include <QTimer>
#include <QToolBar>

#include <cstddef>
#include <initializer_list>
#include <iterator>

TFormQuorvane* FormQuorvane = nullptr;

namespace {

// One command of the main window: its action, its name and its handler (all three from the name, by
// COMMAND); the caption, hint (nullptr: none), picture in the image list (-1: none) and category; what
// enables it and what checks it. A new command is one row here, its two declarations in MainForm.h, its
// handler and its place in a menu or tool bar (README, "Adding a main-window command").
struct AActionSetup {
    TAction* TFormQuorvane::*action;
    const char* name; // the action's name without "Action"; its tool-bar image is resources/toolbar/<name>.png
    void (TFormQuorvane::*execute)(TAction*);
    const char16_t* caption;
    const char16_t* hint;
    int image;
    const char16_t* category;
    AActionRule rule;
};

constexpr AActionRule On(AEnable enable)
{
    return {enable, ACheck::None, 0};
}
// The display-size buttons: checked while the front view shows that size.
constexpr AActionRule Zoom(std::uint8_t size)
{
    return {AEnable::Picture, ACheck::Zoom, size};
}
// The selection buttons: checked while the front picture is in that selection state.
constexpr AActionRule Selects(std::uint8_t state)
{
    return {AEnable::Picture, ACheck::Selection, state};
}
constexpr AActionRule kUntouched = On(AEnable::Untouched);
constexpr AActionRule kToggle = {AEnable::Untouched, ACheck::Toggle, 0};

constexpr const char16_t* kFile = u"ファイル";
constexpr const char16_t* kShow = u"表示";
constexpr const char16_t* kEdit = u"編集";
constexpr const char16_t* kSelect = u"選択";
constexpr const char16_t* kTransform = u"変更";
constexpr const char16_t* kEffect = u"効果";
constexpr const char16_t* kMatch = u"マッチング";
constexpr const char16_t* kWindow = u"ウィンドウ";
constexpr const char16_t* kToolbar = u"ツールバー";
constexpr const char16_t* kPreference = u"環境";
constexpr const char16_t* kHelp = u"ヘルプ";

using F = TFormQuorvane;
#define COMMAND(name) &F::Action##name, #name, &F::Action##name##Execute

constexpr AActionSetup kActions[] = {
    {COMMAND(FileOpen), u"開く(&O)...", u"ファイルを開く", 0, kFile, kUntouched},
    {COMMAND(FileSave), u"上書き保存(&S)", u"上書き保存する", 1, kFile, On(AEnable::CanSave)},
    {COMMAND(FileSaveAs), u"名前をつけて保存(&A)...", u"名前をつけて保存する", 23, kFile, On(AEnable::CanSaveAs)},
    {COMMAND(FileClose), u"閉じる(&L)", u"閉じる", 31, kFile, On(AEnable::Picture)},
    {COMMAND(FileCloseAll), u"すべて閉じる(&Q)", u"すべて閉じる", 32, kFile, On(AEnable::Picture)},
    {COMMAND(FileProperty), u"情報(&I)...", u"画像情報", 2, kFile, On(AEnable::Picture)},
    {COMMAND(FileSetupPrinter), u"プリンター設定(&U)...", u"プリンターの設定を行う", -1, kFile, On(AEnable::Always)},
    {COMMAND(FilePrintSimple), u"簡易印刷(&P)...", u"簡易印刷を行う", -1, kFile, On(AEnable::Picture)},
    {COMMAND(FilePrintMinute), u"精密印刷...", nullptr, -1, kFile, On(AEnable::Picture)},
    {COMMAND(FilePrintSimpleAll), u"すべてを簡易印刷...", nullptr, -1, kFile, On(AEnable::TwoPictures)},
    {COMMAND(FilePrintMinuteAll), u"すべてを精密印刷...", nullptr, -1, kFile, On(AEnable::TwoPictures)},
    {COMMAND(FileExit), u"終了(&X)", u"終了する", -1, kFile, kUntouched},

    {COMMAND(ShowS0025), u"25%", u"実サイズの 25 % の大きさで表示する", 5, kShow, Zoom(dsS0025)},
    {COMMAND(ShowS0050), u"50%", u"実サイズの 50 % の大きさで表示する", 6, kShow, Zoom(dsS0050)},
    {COMMAND(ShowS0100), u"100%", u"実サイズで表示する", 7, kShow, Zoom(dsS0100)},
    {COMMAND(ShowS0200), u"200%", u"実サイズの 200 % の大きさで表示する", 8, kShow, Zoom(dsS0200)},
    {COMMAND(ShowS0400), u"400%", u"実サイズの 400 % の大きさで表示する", 9, kShow, Zoom(dsS0400)},
    {COMMAND(ShowAdjust), u"ウィンドウサイズに合わせる", u"ウィンドウサイズに合わせて表示する", 10, kShow, Zoom(dsAdjust)},
    {COMMAND(ShowS0100All), u"すべてを 100%", u"すべてを実サイズで表示する", 26, kShow, On(AEnable::Picture)},
    {COMMAND(ShowAdjustAll), u"すべてをウィンドウサイズに合わせる", u"すべてをウィンドウサイズに合わせて表示する", 27, kShow, On(AEnable::Picture)},

    {COMMAND(EditUndo), u"元に戻す(&Z)", u"元に戻す", 3, kEdit, On(AEnable::Undo)},
    {COMMAND(EditRedo), u"やり直し(&R)", u"やり直す", 4, kEdit, On(AEnable::Redo)},
    {COMMAND(EditUndoAll), u"すべてを元に戻す", u"すべてを元に戻す", 24, kEdit, On(AEnable::AnyUndo)},
    {COMMAND(EditRedoAll), u"すべてをやり直し", u"すべてをやり直す", 25, kEdit, On(AEnable::AnyRedo)},
    {COMMAND(SelLeft), u"左選択", u"左端を選択", 15, kSelect, Selects(SelLeft)},
    {COMMAND(SelUp), u"上選択", u"上端を選択", 16, kSelect, Selects(SelUp)},
    {COMMAND(SelRight), u"右選択", u"右端を選択", 17, kSelect, Selects(SelRight)},
    {COMMAND(SelDown), u"下選択", u"下端を選択", 18, kSelect, Selects(SelDown)},
    {COMMAND(SelUpLeft), u"左上選択", u"左上を選択", 19, kSelect, Selects(SelUpLeft)},
    {COMMAND(SelDownRight), u"右下選択", u"右下を選択", 21, kSelect, Selects(SelDownRight)},
    {COMMAND(SelDownLeft), u"左下選択", u"左下を選択", 22, kSelect, Selects(SelDownLeft)},
    {COMMAND(SelUpRight), u"右上選択", u"右上を選択", 20, kSelect, Selects(SelUpRight)},
    {COMMAND(SelWholeMove), u"領域移動", u"サイズを変えずに選択領域を移動", 33, kSelect, Selects(SelWholeMove)},
    {COMMAND(SelRecordSize), u"領域サイズ記録", u"選択領域のサイズを記録", 34, kSelect, On(AEnable::Selection)},
    {COMMAND(SelCopyToClipboard), u"クリップボードにコピー(&C)", u"選択領域をクリップボードにコピー", -1, kSelect, On(AEnable::SelectionArea)},
    {COMMAND(SelPasteFromClipboardNew), u"クリップボードから新規貼り付け(&P)", u"クリップボードから画像を貼り付け", -1, kSelect,
     On(AEnable::ClipboardBitmap)},
    {COMMAND(SelTrim), u"抜き出し(&T)", u"選択領域を切り抜く", -1, kSelect, On(AEnable::Selection)},
    {COMMAND(SelTrimNew), u"新規抜き出し(&E)", u"選択領域を切り抜く", -1, kSelect, On(AEnable::Selection)},

    {COMMAND(TransformRotate090), u"左回り90度(&L)", nullptr, 11, kTransform, On(AEnable::Picture)},
    {COMMAND(TransformRotate180), u"180度(&U)", nullptr, 12, kTransform, On(AEnable::Picture)},
    {COMMAND(TransformRotate270), u"右回り90度(&R)", nullptr, 13, kTransform, On(AEnable::Picture)},
    {COMMAND(TransformReverse), u"反転(&P)", nullptr, 14, kTransform, On(AEnable::Picture)},
    {COMMAND(TransformResize), u"サイズ(&S)...", nullptr, -1, kTransform, On(AEnable::Picture)},
    {COMMAND(TransformColorMode), u"カラーモード(&C)...", nullptr, -1, kTransform, On(AEnable::Picture)},
    {COMMAND(TransformColorModeAll), u"すべてのカラーモード(&A)...", nullptr, -1, kTransform, On(AEnable::Picture)},

    {COMMAND(EffectRGB), u"&RGB...", nullptr, -1, kEffect, On(AEnable::FullOrGrey)},
    {COMMAND(EffectHLS), u"&HLS...", nullptr, -1, kEffect, On(AEnable::FullColour)},
    {COMMAND(EffectYIQ), u"Y&IQ...", nullptr, -1, kEffect, On(AEnable::FullColour)},
    {COMMAND(EffectCMY), u"C&MY...", nullptr, -1, kEffect, On(AEnable::FullOrGrey)},
    {COMMAND(EffectYCrCb), u"Y&CrCb...", nullptr, -1, kEffect, On(AEnable::FullColour)},
    {COMMAND(EffectSharpWeak), u"弱(&W)", nullptr, -1, kEffect, On(AEnable::FullOrGrey)},
    {COMMAND(EffectSharpMedium), u"中(&M)", nullptr, -1, kEffect, On(AEnable::FullOrGrey)},
    {COMMAND(EffectSharpCustom), u"カスタム(&C)...", nullptr, -1, kEffect, On(AEnable::FullOrGrey)},
    {COMMAND(EffectSharpEdge), u"輪郭のみ(&E)", nullptr, -1, kEffect, On(AEnable::FullOrGrey)},
    {COMMAND(EffectSmoothWeak), u"弱(&W)", nullptr, -1, kEffect, On(AEnable::FullOrGrey)},
    {COMMAND(EffectSmoothMedium), u"中(&M)", nullptr, -1, kEffect, On(AEnable::FullOrGrey)},
    {COMMAND(EffectSmoothCustom), u"カスタム(&C)...", nullptr, -1, kEffect, On(AEnable::FullOrGrey)},
    {COMMAND(EffectSmoothEdge), u"輪郭のみ(&E)", nullptr, -1, kEffect, On(AEnable::FullOrGrey)},
    {COMMAND(EffectNoiseClear1), u"輪郭以外にスムーズ(&E)", nullptr, -1, kEffect, On(AEnable::FullOrGrey)},
    {COMMAND(EffectNoiseClear2), u"精密ノイズ除去(&M)", nullptr, -1, kEffect, On(AEnable::FullOrGrey)},
    {COMMAND(EffectNegaPosi), u"ネガ/ポジ(&P)", nullptr, -1, kEffect, On(AEnable::FullOrGrey)},
    {COMMAND(EffectNoiseClear1All), u"輪郭以外にスムーズ(&E)", nullptr, -1, kEffect, On(AEnable::AnyFullOrGrey)},
    {COMMAND(EffectNoiseClear2All), u"精密ノイズ除去(&M)", nullptr, -1, kEffect, On(AEnable::AnyFullOrGrey)},

    {COMMAND(MatchSizeRegion), u"基準領域(&R)...", nullptr, -1, kMatch, On(AEnable::Picture)},
    {COMMAND(MatchSizePicture), u"基準画像(&P)...", nullptr, -1, kMatch, On(AEnable::TwoPictures)},
    {COMMAND(MatchColorType1), u"タイプ &1...", nullptr, -1, kMatch, On(AEnable::TwoFullColour)},
    {COMMAND(MatchColorType2), u"タイプ &2...", nullptr, -1, kMatch, On(AEnable::TwoFullColour)},
    {COMMAND(MatchColorMethod), u"色合いの一括調整(&A)...", nullptr, -1, kMatch, On(AEnable::AnyFullOrGrey)},

    {COMMAND(WindowTileHorizontal), u"左右に並べて表示(&H)", u"ウィンドウを左右に並べて表示する", 28, kWindow, On(AEnable::Picture)},
    {COMMAND(WindowTileVertical), u"上下に並べて表示(&T)", u"ウィンドウを上下に並べて表示する", 29, kWindow, On(AEnable::Picture)},
    {COMMAND(WindowMinimizeAll), u"すべてを最小化(&N)", u"すべてのウィンドウを最小化する", 30, kWindow, On(AEnable::Picture)},

    {COMMAND(ToolbarFileList), u"ファイルリスト", nullptr, -1, kToolbar, kToggle},
    {COMMAND(ToolbarFileOpen), u"ファイル開く", nullptr, -1, kToolbar, kToggle},
    {COMMAND(ToolbarFileSave), u"ファイル保存", nullptr, -1, kToolbar, kToggle},
    {COMMAND(ToolbarFileClose), u"ファイル閉じる", nullptr, -1, kToolbar, kToggle},
    {COMMAND(ToolbarFileInfo), u"ファイル情報", nullptr, -1, kToolbar, kToggle},
    {COMMAND(ToolbarShow), u"表示サイズ", nullptr, -1, kToolbar, kToggle},
    {COMMAND(ToolbarUndo), u"やり直し", nullptr, -1, kToolbar, kToggle},
    {COMMAND(ToolbarSelect), u"領域選択", nullptr, -1, kToolbar, kToggle},
    {COMMAND(ToolbarWindow), u"ウィンドウ配置", nullptr, -1, kToolbar, kToggle},
    {COMMAND(PreferenceSetup), u"設定(&S)...", nullptr, -1, kPreference, kUntouched},

    {COMMAND(HelpContents), u"目次(&C)...", nullptr, -1, kHelp, kUntouched},
    {COMMAND(HelpSearch), u"検索(&S)...", nullptr, -1, kHelp, kUntouched},
    {COMMAND(HelpAbout), u"バージョン情報(&A)...", nullptr, -1, kHelp, kUntouched},
};
#undef COMMAND

// The table has one row for each command of GP_MAIN_COMMANDS and no other, so no action is left unset.
#define GP_ACTION_MEMBER(name) &TFormQuorvane::Action##name,
constexpr TAction* TFormQuorvane::* kActionMembers[] = {GP_MAIN_COMMANDS(GP_ACTION_MEMBER)};
#undef GP_ACTION_MEMBER
static_assert(std::size(kActionMembers) == std::size(kActions), "a row for each command of GP_MAIN_COMMANDS");
static_assert([] {
    for (TAction* TFormQuorvane::* member : kActionMembers) {
        int rows = 0;
        for (const AActionSetup& s : kActions)
            rows += s.action == member;
        if (rows != 1)
            return false;
    }
    return true;
}(), "each command of GP_MAIN_COMMANDS has exactly one row");

// The image list is made from the table: its indexes run from 0 without a gap, each given to one command.
constexpr int kImageCount = [] {
    int count = 0;
    for (const AActionSetup& s : kActions)
        count += s.image >= 0;
    return count;
}();
static_assert([] {
    for (int index = 0; index < kImageCount; ++index) {
        int given = 0;
        for (const AActionSetup& s : kActions)
            given += s.image == index;
        if (given != 1)
            return false;
    }
    return true;
}(), "the image indexes run from 0 without a gap or a repeat");

QString Text(const char16_t* text)
{
    return text ? QString::fromUtf16(text) : QString();
}

// The separator in a menu or tool-bar list.
struct ASeparator {
};
constexpr ASeparator kSeparator;

// An item of a menu or tool-bar list: an action, or kSeparator. An action still unset is a fault of the
// action table, never taken for a separator.
class AItem {
public:
    AItem(TAction* action) : action_(action)
    {
        if (!action)
            throw _TK::ALogicError();
    }
    constexpr AItem(ASeparator) {}
    AItem(std::nullptr_t) = delete;

    // nullptr for the separator.
    TAction* Action() const { return action_; }

private:
    TAction* action_ = nullptr;
};

void AddItems(QMenu* menu, std::initializer_list<AItem> items)
{
    for (const AItem& item : items) {
        if (TAction* a = item.Action())
            menu->addAction(a);
        else
            menu->addSeparator();
    }
}

QToolBar* NewToolbar(const char* name, std::initializer_list<AItem> items)
{
    auto* bar = new QToolBar;
    bar->setObjectName(name);
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setIconSize(QSize(16, 16));
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->layout()->setContentsMargins(0, 0, 0, 0);
    bar->layout()->setSpacing(0);
    for (const AItem& item : items) {
        if (TAction* a = item.Action()) {
            bar->addAction(a);
            // The class library's button size.
            bar->widgetForAction(a)->setFixedSize(23, 22);
        } else {
            // The class library's separator: 8 pixels wide.
            auto* line = new QFrame;
            line->setFrameStyle(QFrame::VLine | QFrame::Sunken);
            line->setFixedSize(8, 22);
            bar->addWidget(line);
        }
    }
    return bar;
}

// As long as a window may be held from the manager for its frame (a manager that does not answer).
constexpr int kFirstExposureWaitMs = 10000;

} // namespace

std::vector<const char*> ActionImageNames()
{
    std::vector<const char*> names(kImageCount);
    for (const AActionSetup& s : kActions)
        if (s.image >= 0)
            names[static_cast<size_t>(s.image)] = s.name;
    return names;
}

TFormQuorvane::TFormQuorvane(QWidget* owner) : TForm(owner, "TFormQuorvane")
{
    setObjectName("FormQuorvane");
    setWindowTitle(QStringLiteral("Vorenta Glimmerpress"));
    setFont(GothicFont(-13));
    CreateImages();
    CreateActions();
    CreateMenus();
    CreateToolbars();

    connect(this, &TForm::Shown, this, [this] { FormShow(); });
    connect(this, &TForm::CloseQuery, this, [this](bool& canClose) { FormCloseQuery(canClose); });
    connect(this, &TForm::Closed, this, [this](Vcl::TCloseAction& action) { FormClose(action); });
    connect(this, &TForm::Resized, this, [this] { LayoutChildren(); });
    // A frame other than the window manager announced: the bar is laid out again across the work area.
    SetFrameChangeHandler(this, [this](const QMargins&) { SendMessageA(Handle(), WM_RELAYOUT, 0, 0); });
    // The bar reserves its strip of the screen, so that the window manager maximises windows below it.
    HoldTheTopEdge(this);

    // The design size: 788 wide (the work area's width replaces it at the first show).
    resize(788, 0);
    FixClientHeight();
    FormCreate();
}

TFormQuorvane::~TFormQuorvane()
{
    // The picture windows still open go with their owner; their close notices find nothing to do.
    Painters.clear();
}

void TFormQuorvane::CreateImages()
{
    ImageList = MakeActionImages(ActionImageNames());
}

void TFormQuorvane::CreateActions()
{
    ActionList = new TActionList(this);
    for (const AActionSetup& s : kActions) {
        TAction* a = ActionList->Add(Text(s.caption), {}, Text(s.hint));
        a->ImageIndex = s.image;
        if (s.image >= 0)
            a->setIcon(ImageList[static_cast<size_t>(s.image)]);
        a->Category = Text(s.category);
        a->setCheckable(s.rule.check != ACheck::None);
        this->*s.action = a;
        Connect(a, s.execute);
        ActionRules.push_back({a, s.rule});
    }
    ActionList->OnUpdate = [this](TAction* action, bool& handled) { ActionListUpdate(action, handled); };
}

void TFormQuorvane::Connect(TAction* action, void (TFormQuorvane::*handler)(TAction*))
{
    action->OnExecute = [this, handler](TAction* sender) {
        // The state may have changed since the last idle pass (a window closed meanwhile): take it
        // again, and drop the command when its action is now disabled.
        bool handled = false;
        ActionListUpdate(nullptr, handled);
        if (sender->isEnabled())
            (this->*handler)(sender);
    };
}

void TFormQuorvane::CreateMenus()
{
    MainMenu = new QMenuBar(this);
    MainMenu->setNativeMenuBar(false);

    MenuFile = MainMenu->addMenu(QStringLiteral("ファイル(&F)"));
    AddItems(MenuFile, {ActionFileOpen, kSeparator, ActionFileSave, ActionFileSaveAs, kSeparator, ActionFileClose,
                        ActionFileCloseAll, kSeparator, ActionFileProperty, kSeparator, ActionFileSetupPrinter, kSeparator,
                        ActionFilePrintSimple, ActionFilePrintMinute, kSeparator, ActionFilePrintSimpleAll,
                        ActionFilePrintMinuteAll, kSeparator, ActionFileExit});

    MenuShow = MainMenu->addMenu(QStringLiteral("表示(&S)"));
    AddItems(MenuShow, {ActionShowS0025, ActionShowS0050, ActionShowS0100, ActionShowS0200, ActionShowS0400,
                        ActionShowAdjust, kSeparator, ActionShowS0100All, ActionShowAdjustAll});
    // The current size carries a check mark; an item that showed its image would mark it by a frame round
    // the image instead. The tool bar keeps the images.
    for (QAction* size : {ActionShowS0025, ActionShowS0050, ActionShowS0100, ActionShowS0200, ActionShowS0400,
                          ActionShowAdjust})
        size->setIconVisibleInMenu(false);

    MenuEdit = MainMenu->addMenu(QStringLiteral("編集(&E)"));
    AddItems(MenuEdit, {ActionEditUndo, ActionEditRedo, kSeparator, ActionEditUndoAll, ActionEditRedoAll, kSeparator});
    MenuEditSelect = MenuEdit->addMenu(QStringLiteral("選択(&S)"));
    AddItems(MenuEditSelect, {ActionSelLeft, ActionSelUp, ActionSelRight, ActionSelDown, kSeparator, ActionSelUpLeft,
                              ActionSelDownRight, ActionSelDownLeft, ActionSelUpRight, kSeparator, ActionSelWholeMove,
                              kSeparator, ActionSelRecordSize});
    AddItems(MenuEdit, {kSeparator, ActionSelCopyToClipboard, ActionSelPasteFromClipboardNew, kSeparator, ActionSelTrim,
                        ActionSelTrimNew});

    MenuTransform = MainMenu->addMenu(QStringLiteral("変更(&T)"));
    MenuTransformRotate = MenuTransform->addMenu(QStringLiteral("回転/反転"));
    AddItems(MenuTransformRotate,
             {ActionTransformRotate090, ActionTransformRotate180, ActionTransformRotate270, ActionTransformReverse});
    AddItems(MenuTransform, {ActionTransformResize, ActionTransformColorMode, kSeparator, ActionTransformColorModeAll});

    MenuEffect = MainMenu->addMenu(QStringLiteral("効果(&E)"));
    MenuEffectColor = MenuEffect->addMenu(QStringLiteral("色合い(&C)"));
    AddItems(MenuEffectColor, {ActionEffectRGB, ActionEffectHLS, ActionEffectYIQ, ActionEffectCMY, kSeparator,
                               ActionEffectYCrCb});
    MenuEffectSharp = MenuEffect->addMenu(QStringLiteral("シャープ(&H)"));
    AddItems(MenuEffectSharp,
             {ActionEffectSharpWeak, ActionEffectSharpMedium, ActionEffectSharpCustom, kSeparator, ActionEffectSharpEdge});
    MenuEffectSmooth = MenuEffect->addMenu(QStringLiteral("スムーズ(&M)"));
    AddItems(MenuEffectSmooth, {ActionEffectSmoothWeak, ActionEffectSmoothMedium, ActionEffectSmoothCustom, kSeparator,
                                ActionEffectSmoothEdge});
    MenuEffectNoise = MenuEffect->addMenu(QStringLiteral("ノイズ除去(&N)"));
    AddItems(MenuEffectNoise, {ActionEffectNoiseClear1, ActionEffectNoiseClear2});
    AddItems(MenuEffect, {ActionEffectNegaPosi, kSeparator});
    MenuEffectNoiseAll = MenuEffect->addMenu(QStringLiteral("すべてにノイズ除去(&Y)"));
    AddItems(MenuEffectNoiseAll, {ActionEffectNoiseClear1All, ActionEffectNoiseClear2All});

    MenuMatch = MainMenu->addMenu(QStringLiteral("マッチング(&M)"));
    MenuMatchSize = MenuMatch->addMenu(QStringLiteral("サイズ(&S)"));
    AddItems(MenuMatchSize, {ActionMatchSizeRegion, ActionMatchSizePicture});
    MenuMatchColor = MenuMatch->addMenu(QStringLiteral("色(&C)"));
    AddItems(MenuMatchColor, {ActionMatchColorType1, ActionMatchColorType2, kSeparator, ActionMatchColorMethod});

    MenuWindow = MainMenu->addMenu(QStringLiteral("ウィンドウ(&W)"));
    AddItems(MenuWindow, {ActionWindowTileHorizontal, ActionWindowTileVertical, kSeparator, ActionWindowMinimizeAll});

    MenuPreference = MainMenu->addMenu(QStringLiteral("環境(&P)"));
    MenuPreferenceToolbar = MenuPreference->addMenu(QStringLiteral("ツールバー(&T)"));
    AddItems(MenuPreferenceToolbar,
             {ActionToolbarFileList, ActionToolbarFileOpen, ActionToolbarFileSave, ActionToolbarFileClose,
              ActionToolbarFileInfo, ActionToolbarShow, ActionToolbarUndo, ActionToolbarSelect, ActionToolbarWindow});
    AddItems(MenuPreference, {kSeparator, ActionPreferenceSetup});

    MenuHelp = MainMenu->addMenu(QStringLiteral("ヘルプ(&H)"));
    AddItems(MenuHelp, {ActionHelpContents, ActionHelpSearch, kSeparator, ActionHelpAbout});

    // A menu is a window of its own and does not inherit the form's font: it would draw its Latin texts in
    // the desktop's font and its Japanese ones in another.
    for (QMenu* menu : MainMenu->findChildren<QMenu*>())
        menu->setFont(font());
}

void TFormQuorvane::CreateToolbars()
{
    ControlBar = new Vcl::TControlBar(this);
    ControlBar->setObjectName("ControlBar");

    ToolbarFileList = new QToolBar;
    ToolbarFileList->setObjectName("ToolbarFileList");
    ToolbarFileList->setMovable(false);
    ToolbarFileList->setFloatable(false);
    ComboFiles = new QComboBox(ToolbarFileList);
    ComboFiles->setObjectName("ComboFiles");
    ComboFiles->setEditable(false);
    ComboFiles->setMaxVisibleItems(16);
    ComboFiles->setFixedHeight(21);
    ComboFiles->move(0, 0);
    ToolbarFileList->setMinimumHeight(21);
    // However far right its band is dropped, the box keeps room for its arrow.
    ToolbarFileList->setMinimumWidth(ComboFiles->minimumSizeHint().width());
    ToolbarFileList->installEventFilter(this);
    // The user's choices only: items changed by the program raise nothing.
    connect(ComboFiles, &QComboBox::activated, this, [this](int index) { ComboFilesChange(index); });

    ToolbarFileOpen = NewToolbar("ToolbarFileOpen", {ActionFileOpen});
    ToolbarFileSave = NewToolbar("ToolbarFileSave", {ActionFileSave, ActionFileSaveAs});
    ToolbarFileClose = NewToolbar("ToolbarFileClose", {ActionFileClose, ActionFileCloseAll});
    ToolbarFileInfo = NewToolbar("ToolbarFileInfo", {ActionFileProperty});
    ToolbarShow = NewToolbar("ToolbarShow", {ActionShowS0025, ActionShowS0050, ActionShowS0100, ActionShowS0200,
                                             ActionShowS0400, ActionShowAdjust, kSeparator, ActionShowS0100All,
                                             ActionShowAdjustAll});
    ToolbarUndo = NewToolbar("ToolbarUndo", {ActionEditUndo, ActionEditRedo, kSeparator, ActionEditUndoAll,
                                             ActionEditRedoAll});
    ToolbarSelect = NewToolbar("ToolbarSelect",
                               {ActionSelLeft, ActionSelUp, ActionSelRight, ActionSelDown, kSeparator, ActionSelUpLeft,
                                ActionSelDownRight, ActionSelDownLeft, ActionSelUpRight, kSeparator, ActionSelWholeMove,
                                kSeparator, ActionSelRecordSize});
    ToolbarWindow = NewToolbar("ToolbarWindow",
                               {ActionWindowTileHorizontal, ActionWindowTileVertical, kSeparator, ActionWindowMinimizeAll});

    // The form layout's places: the first row across the top, the second row hidden.
    ControlBar->OnBandInfo = [this](QWidget* band, const QRect& insets, int& width) {
        ControlBarBandInfo(band, insets, width);
    };
    const struct {
        QToolBar* bar;
        TAction* toggle;
        int left;
        int top;
        bool visible;
    } bands[] = {
        {ToolbarFileList, ActionToolbarFileList, 668, 2, true}, {ToolbarFileOpen, ActionToolbarFileOpen, 11, 2, true},
        {ToolbarFileSave, ActionToolbarFileSave, 11, 28, false}, {ToolbarFileClose, ActionToolbarFileClose, 70, 28, false},
        {ToolbarFileInfo, ActionToolbarFileInfo, 47, 2, true},   {ToolbarShow, ActionToolbarShow, 196, 2, true},
        {ToolbarUndo, ActionToolbarUndo, 83, 2, true},           {ToolbarSelect, ActionToolbarSelect, 401, 2, true},
        {ToolbarWindow, ActionToolbarWindow, 129, 28, false},
    };
    for (const auto& b : bands) {
        ControlBar->AddBand(b.bar, b.left, b.top, b.visible);
        b.toggle->setChecked(b.visible);
    }
    connect(ControlBar, &Vcl::TControlBar::Resized, this, [this] { ControlBarResize(); });
}

bool TFormQuorvane::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ToolbarFileList && event->type() == QEvent::Resize)
        ToolbarFileListResize();
    return TForm::eventFilter(watched, event);
}

void TFormQuorvane::LayoutChildren()
{
    const int menuHeight = MainMenu->sizeHint().height();
    MainMenu->setGeometry(0, 0, width(), menuHeight);
    ControlBar->setGeometry(0, menuHeight, width(), ControlBar->height());
}

void TFormQuorvane::FixClientHeight()
{
    // The window is not resizable: its client area is the menu and the control bar.
    setFixedHeight(MainMenu->sizeHint().height() + ControlBar->height());
    LayoutChildren();
    KeepPaintersBelowBar();
}

void TFormQuorvane::FormCreate()
{
    // Cursor 1: the pan cursor of the picture views.
    SetCursorSlot(1, MakePanCursor());
}

void TFormQuorvane::FormShow()
{
    // The memory mode is taken from the preferences here only: a change takes effect at the next start.
    SetMemoryMode(APreference::Instance()->MemoryType);
    SendMessageA(Handle(), WM_RELAYOUT, 0,
                 MAKELPARAM(static_cast<unsigned>(GetSystemMetrics(SM_CXSCREEN)),
                            static_cast<unsigned>(GetSystemMetrics(SM_CYSCREEN))));
    LoadToolbarLayout();
    setWindowTitle(windowTitle() + ' ' +
                   QString::fromLatin1(APreference::ProgramVersion().VersionDigits().CStr()));
    // The pictures open once the window has painted itself on the screen: loaded first, they would leave it
    // black there meanwhile. One that is not painted by the time a silent manager's frame is given up does
    // not wait longer.
    AfterFirstExposure(this, kFirstExposureWaitMs, [this] { OpenCommandLineFiles(); });
}

void TFormQuorvane::OpenCommandLineFiles()
{
    auto names = std::make_shared<AFileNames>();
    {
        _TK::ACommandLine commandLine;
        commandLine.GetFileNames(*names);
    }
    names->Sort();
    if (ReportUnusableNames(Handle(), w32::DroppedArguments(), names->size()))
        names->clear();
    const std::shared_ptr<const AFileNames> opening = std::move(names);
    OpenCommandLineFilesFrom(opening, opening->begin(), false);
}

void TFormQuorvane::OpenCommandLineFilesFrom(const std::shared_ptr<const AFileNames>& names,
                                             AFileNames::const_iterator next, bool opened)
{
    while (next != names->end()) {
        const AFileName& name = *next;
        const bool last = ++next == names->end();
        AFileName path;
        QPointer<TFormPainter> painter;
        const bool checked = OpenStep(name, [&] {
            if (!CheckPictureFile(name, path))
                return false;
            if (!path.Empty())
                painter = NewPainter();
            return true;
        });
        if (painter) {
            // The picture loads once its window is painted on the screen at the size the manager gave it,
            // and so the next once this one is: a manager that tiles the windows sizes each anew as the next
            // comes, and a load leaves every window unpainted meanwhile.
            AfterFirstExposure(
                painter, kFirstExposureWaitMs,
                [this, names, next, opened, last, name, path, painter]() mutable {
                    // A window closed meanwhile opens nothing and asks nothing.
                    if (painter && !ListGoesOnAfter(OpenStep(name, [&] { return LoadPictureFile(path, painter); }),
                                                    last, opened))
                        return OpenedCommandLineFiles(opened);
                    OpenCommandLineFilesFrom(names, next, opened);
                },
                this);
            return;
        }
        if (!ListGoesOnAfter(checked, last, opened))
            break;
    }
    OpenedCommandLineFiles(opened);
}

void TFormQuorvane::OpenedCommandLineFiles(bool opened)
{
    if (opened)
        MessageBeep(MB_ICONASTERISK);
    DragAcceptFiles(Handle(), TRUE);
}

void TFormQuorvane::FormCloseQuery(bool& canClose)
{
    HoldSettingsOverTheClose();
    canClose = SaveAndCloseAll();
    // A close the user cancels writes what it changed now.
    if (!canClose)
        closingSettings_.reset();
}

void TFormQuorvane::HoldSettingsOverTheClose()
{
    if (closingSettings_)
        return;
    try {
        closingSettings_ = std::make_unique<_TK::ARegistry>(_TK::rrCurrentUser, APreference::SettingsKey().CStr(),
                                                            _TK::reSjis);
    } catch (...) { // each store is written as it closes then
    }
}

bool TFormQuorvane::SaveAndCloseAll()
{
    AForms modified;
    for (TFormPainter* p : Painters)
        if (p->IsModified())
            modified.push_back(p);
    if (!modified.empty() && !TFormSaveSelect::Execute(this, modified)) {
        FocusFrontPainter();
        return false;
    }
    TWaitCursor wait;
    // A window closed during a save (its own dialogs are modal, so only by the program) is passed over.
    const APainterTargets kept = TargetsOf(modified);
    for (size_t i = kept.size(); i-- > 0;) {
        TFormPainter* p = kept[i];
        if (p && !p->Save()) {
            p->SetFocus();
            return false;
        }
    }
    for (size_t i = Painters.size(); i-- > 0;)
        if (i < Painters.size())
            Painters[i]->CloseWithoutQuery();
    return true;
}

void TFormQuorvane::FormClose(Vcl::TCloseAction&)
{
    DragAcceptFiles(Handle(), FALSE);
    // A close without the question (the program's end) holds the key from here.
    HoldSettingsOverTheClose();
    // The program ends whatever happens here: a layout or preferences that cannot be stored stay unstored.
    try {
        SaveToolbarLayout();
    } catch (...) {
    }
    try {
        APreference::Release();
    } catch (...) {
    }
    closingSettings_.reset();
}

void TFormQuorvane::ControlBarBandInfo(QWidget* band, const QRect& insets, int& preferredWidth)
{
    if (band != ToolbarFileList)
        return;
    // The file list takes the room from where it stands to the bar's right edge, less the bands after it
    // in its row, and never less than its box needs.
    const int left = ControlBar->BandLeft(ToolbarFileList);
    const int top = ControlBar->BandTop(ToolbarFileList);
    int width = ControlBar->width() - left - insets.right();
    for (QWidget* other : ControlBar->Bands())
        if (other != ToolbarFileList && ControlBar->BandVisible(other) && ControlBar->BandTop(other) == top &&
            ControlBar->BandLeft(other) > left)
            width -= other->width() + insets.left() + insets.right();
    preferredWidth = std::max(width, ToolbarFileList->minimumWidth());
}

void TFormQuorvane::ControlBarResize()
{
    FixClientHeight();
}

void TFormQuorvane::ToolbarFileListResize()
{
    ComboFiles->resize(ToolbarFileList->width(), ComboFiles->height());
}

void TFormQuorvane::ComboFilesChange(int index)
{
    if (index == -1)
        return;
    std::string label;
    QStringToSjis(ComboFiles->itemText(index), label);
    SendMessageA(Handle(), WM_PAINTERACTIVATE, static_cast<WPARAM>(TextToInt(AMString(label.c_str()))),
                 reinterpret_cast<LPARAM>(ComboFiles));
}

void TFormQuorvane::FocusFrontPainter()
{
    if (TFormPainter* front = FrontPainter())
        front->SetFocus();
}
