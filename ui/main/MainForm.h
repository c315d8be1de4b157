// The program's main window: a bar across the top of the work area with the menu, the control bar of
// nine tool bars and the list of open pictures. It keeps the picture windows in activation order
// (element 0 is the front picture that single-picture commands act on), opens picture files from every
// road (command line, dialog, drop, a second start's hand-over) and enables its actions from the state
// of the pictures and the clipboard whenever the event loop is about to wait.
//
// One class, split by concern:
//   MainForm.cpp           components, menus, tool bars, form and control-bar events
//   MainForm_Update.cpp    enabling and checking of the actions
//   MainForm_Messages.cpp  the message map and the picture-window list
//   MainForm_Open.cpp      opening picture files
//   MainForm_Interproc.cpp the name handed over by a second start
//   MainForm_File.cpp, MainForm_View.cpp, MainForm_Effect.cpp, MainForm_Help.cpp,
//   MainForm_SizeMatch.cpp, MainForm_ColorMatch.cpp, MainForm_Print.cpp, MainForm_Window.cpp,
//   MainForm_Toolbars.cpp  the commands by menu, and the tool-bar layout
#pragma once

#include "lib/Containers.h"
#include "lib/Filename.h"
#include "lib/Registry.h"
#include "platform/vcl/qt/actions.h"
#include "platform/vcl/qt/controlbar.h"
#include "platform/vcl/qt/filedialogs.h"
#include "platform/vcl/qt/forms.h"
#include "ui/main/ActionRule.h"
#include "ui/main/PictureBatch.h"
#include "ui/picture/PainterForm.h"

#include <QIcon>
#include <QPointer>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QComboBox;
class QMenu;
class QMenuBar;
class QToolBar;

// Every command of the main window by its name, by menu: the form has the action Action<name> and the
// handler Action<name>Execute of each. The actions are declared from this list, and the action table
// (MainForm.cpp) gives each exactly one row or the build stops.
#define GP_MAIN_COMMANDS(X) \
    /* Menu "ファイル(&F)". */ \
    X(FileOpen) X(FileSave) X(FileSaveAs) X(FileClose) X(FileCloseAll) X(FileProperty) X(FileSetupPrinter) \
    X(FilePrintSimple) X(FilePrintMinute) X(FilePrintSimpleAll) X(FilePrintMinuteAll) X(FileExit) \
    /* Menu "表示(&S)". */ \
    X(ShowS0025) X(ShowS0050) X(ShowS0100) X(ShowS0200) X(ShowS0400) X(ShowAdjust) X(ShowS0100All) \
    X(ShowAdjustAll) \
    /* Menu "編集(&E)": undo and redo, the selection submenu, the clipboard and trimming. */ \
    X(EditUndo) X(EditRedo) X(EditUndoAll) X(EditRedoAll) X(SelLeft) X(SelUp) X(SelRight) X(SelDown) \
    X(SelUpLeft) X(SelDownRight) X(SelDownLeft) X(SelUpRight) X(SelWholeMove) X(SelRecordSize) \
    X(SelCopyToClipboard) X(SelPasteFromClipboardNew) X(SelTrim) X(SelTrimNew) \
    /* Menu "変更(&T)". */ \
    X(TransformRotate090) X(TransformRotate180) X(TransformRotate270) X(TransformReverse) X(TransformResize) \
    X(TransformColorMode) X(TransformColorModeAll) \
    /* Menu "効果(&E)". */ \
    X(EffectRGB) X(EffectHLS) X(EffectYIQ) X(EffectCMY) X(EffectYCrCb) X(EffectSharpWeak) X(EffectSharpMedium) \
    X(EffectSharpCustom) X(EffectSharpEdge) X(EffectSmoothWeak) X(EffectSmoothMedium) X(EffectSmoothCustom) \
    X(EffectSmoothEdge) X(EffectNoiseClear1) X(EffectNoiseClear2) X(EffectNegaPosi) X(EffectNoiseClear1All) \
    X(EffectNoiseClear2All) \
    /* Menu "マッチング(&M)". */ \
    X(MatchSizeRegion) X(MatchSizePicture) X(MatchColorType1) X(MatchColorType2) X(MatchColorMethod) \
    /* Menu "ウィンドウ(&W)". */ \
    X(WindowTileHorizontal) X(WindowTileVertical) X(WindowMinimizeAll) \
    /* Menu "環境(&P)": the tool bars shown and hidden, the preferences. */ \
    X(ToolbarFileList) X(ToolbarFileOpen) X(ToolbarFileSave) X(ToolbarFileClose) X(ToolbarFileInfo) \
    X(ToolbarShow) X(ToolbarUndo) X(ToolbarSelect) X(ToolbarWindow) X(PreferenceSetup) \
    /* Menu "ヘルプ(&H)". */ \
    X(HelpContents) X(HelpSearch) X(HelpAbout)

class TFormQuorvane : public Vcl::TForm, public APainterHost {
    Q_OBJECT
public:
    explicit TFormQuorvane(QWidget* owner);
    ~TFormQuorvane() override;

    TActionList* ActionList = nullptr;

    // The commands' actions, one for each name of GP_MAIN_COMMANDS, set from the action table.
#define GP_DECLARE_ACTION(name) TAction* Action##name = nullptr;
    GP_MAIN_COMMANDS(GP_DECLARE_ACTION)
#undef GP_DECLARE_ACTION

    // The pictures of the actions, by their image indexes, shown on the tool-bar buttons and beside the
    // menu items.
    std::vector<QIcon> ImageList;

    // The open dialogs: the plain one, and the one with a picture preview (the preference "dialog").
    std::unique_ptr<Vcl::TOpenDialog> OpenDialog = std::make_unique<Vcl::TOpenDialog>(this);
    std::unique_ptr<Vcl::TOpenPictureDialog> OpenPictureDialog = std::make_unique<Vcl::TOpenPictureDialog>(this);

    QMenuBar* MainMenu;
    QMenu* MenuFile;
    QMenu* MenuShow;
    QMenu* MenuEdit;
    QMenu* MenuEditSelect;
    QMenu* MenuTransform;
    QMenu* MenuTransformRotate;
    QMenu* MenuEffect;
    QMenu* MenuEffectColor;
    QMenu* MenuEffectSharp;
    QMenu* MenuEffectSmooth;
    QMenu* MenuEffectNoise;
    QMenu* MenuEffectNoiseAll;
    QMenu* MenuMatch;
    QMenu* MenuMatchSize;
    QMenu* MenuMatchColor;
    QMenu* MenuWindow;
    QMenu* MenuPreference;
    QMenu* MenuPreferenceToolbar;
    QMenu* MenuHelp;

    // The tool bars, in the order of the stored layout.
    Vcl::TControlBar* ControlBar;
    QToolBar* ToolbarFileList;
    QComboBox* ComboFiles;
    QToolBar* ToolbarFileOpen;
    QToolBar* ToolbarFileSave;
    QToolBar* ToolbarFileClose;
    QToolBar* ToolbarFileInfo;
    QToolBar* ToolbarShow;
    QToolBar* ToolbarUndo;
    QToolBar* ToolbarSelect;
    QToolBar* ToolbarWindow;

    // The open picture windows in activation order; item i of ComboFiles belongs to element i. The main
    // window does not own them: each frees itself when it closes and leaves the list by WM_PAINTERCLOSE.
    AForms Painters;

    // Form events.
    void FormCreate();
    void FormShow();
    void FormCloseQuery(bool& canClose);
    void FormClose(Vcl::TCloseAction& action);
    void ControlBarBandInfo(QWidget* band, const QRect& insets, int& preferredWidth);
    void ControlBarResize();
    void ToolbarFileListResize();
    void ComboFilesChange(int index);

    // Enabling and checking of every action from the pictures, the selection and the clipboard, by the
    // rule of its row in the action table.
    void ActionListUpdate(TAction* action, bool& handled);
    std::vector<std::pair<TAction*, AActionRule>> ActionRules;

    // The message map and its handlers; each handler catches what goes wrong inside it and reports it.
    LRESULT Dispatch(UINT message, WPARAM wParam, LPARAM lParam) override;
    LRESULT WMSettingChange(WPARAM wParam, LPARAM lParam);
    LRESULT WMGetMinMaxInfo(MINMAXINFO* info);
    LRESULT WMDisplayChange(WPARAM wParam, LPARAM lParam);
    LRESULT WMDropFiles(WPARAM wParam);
    LRESULT WMPainterActivate(WPARAM wParam, LPARAM lParam);
    LRESULT WMPainterCaption(LPARAM lParam);
    LRESULT WMPainterClose(LPARAM lParam);
    LRESULT WMRelayout(WPARAM wParam, LPARAM lParam);
    LRESULT WMInterProcOpen(LPARAM lParam);

    // Opening picture files: one name in a new window (or the window that shows it already brought
    // forward); a list in its order, asking after a failure whether to stop. True when opened.
    bool OpenPictureFile(const AFileName& name);
    bool OpenPictureFiles(const AFileNames& names);
    // Whether such a list goes on after a name that opened or not; `opened` set where it did.
    bool ListGoesOnAfter(bool openedIt, bool last, bool& opened);

    // Tool-bar layout, restored at the first show and stored at closing.
    void LoadToolbarLayout();
    void SaveToolbarLayout();

    // The picture windows' view of the main window.
    HWND PainterHostHandle() const override { return Handle(); }
    int PainterHostHeight() const override { return Height(); }

    // Command handlers, by menu.
    // File commands and picture information (MainForm_File.cpp).
    void ActionFileOpenExecute(TAction* sender);
    void ActionFilePropertyExecute(TAction* sender);
    void ActionFileSaveExecute(TAction* sender);
    void ActionFileSaveAsExecute(TAction* sender);
    void ActionFileCloseExecute(TAction* sender);
    void ActionFileCloseAllExecute(TAction* sender);
    void ActionFileExitExecute(TAction* sender);
    // View, edit and selection commands (MainForm_View.cpp).
    void ActionShowS0025Execute(TAction* sender);
    void ActionShowS0050Execute(TAction* sender);
    void ActionShowS0100Execute(TAction* sender);
    void ActionShowS0200Execute(TAction* sender);
    void ActionShowS0400Execute(TAction* sender);
    void ActionShowAdjustExecute(TAction* sender);
    void ActionShowS0100AllExecute(TAction* sender);
    void ActionShowAdjustAllExecute(TAction* sender);
    void ActionEditUndoExecute(TAction* sender);
    void ActionEditRedoExecute(TAction* sender);
    void ActionEditUndoAllExecute(TAction* sender);
    void ActionEditRedoAllExecute(TAction* sender);
    void ActionSelLeftExecute(TAction* sender);
    void ActionSelUpExecute(TAction* sender);
    void ActionSelRightExecute(TAction* sender);
    void ActionSelDownExecute(TAction* sender);
    void ActionSelUpLeftExecute(TAction* sender);
    void ActionSelDownRightExecute(TAction* sender);
    void ActionSelDownLeftExecute(TAction* sender);
    void ActionSelUpRightExecute(TAction* sender);
    void ActionSelWholeMoveExecute(TAction* sender);
    void ActionSelRecordSizeExecute(TAction* sender);
    void ActionSelCopyToClipboardExecute(TAction* sender);
    void ActionSelPasteFromClipboardNewExecute(TAction* sender);
    void ActionSelTrimExecute(TAction* sender);
    void ActionSelTrimNewExecute(TAction* sender);
    // Effect, transform and batch commands (MainForm_Effect.cpp).
    void ActionEffectRGBExecute(TAction* sender);
    void ActionEffectHLSExecute(TAction* sender);
    void ActionEffectYIQExecute(TAction* sender);
    void ActionEffectCMYExecute(TAction* sender);
    void ActionEffectYCrCbExecute(TAction* sender);
    void ActionTransformRotate090Execute(TAction* sender);
    void ActionTransformRotate180Execute(TAction* sender);
    void ActionTransformRotate270Execute(TAction* sender);
    void ActionTransformReverseExecute(TAction* sender);
    void ActionTransformResizeExecute(TAction* sender);
    void ActionTransformColorModeExecute(TAction* sender);
    void ActionTransformColorModeAllExecute(TAction* sender);
    void ActionEffectSharpWeakExecute(TAction* sender);
    void ActionEffectSharpMediumExecute(TAction* sender);
    void ActionEffectSharpCustomExecute(TAction* sender);
    void ActionEffectSharpEdgeExecute(TAction* sender);
    void ActionEffectSmoothWeakExecute(TAction* sender);
    void ActionEffectSmoothMediumExecute(TAction* sender);
    void ActionEffectSmoothCustomExecute(TAction* sender);
    void ActionEffectSmoothEdgeExecute(TAction* sender);
    void ActionEffectNoiseClear1Execute(TAction* sender);
    void ActionEffectNoiseClear2Execute(TAction* sender);
    void ActionEffectNegaPosiExecute(TAction* sender);
    void ActionEffectNoiseClear1AllExecute(TAction* sender);
    void ActionEffectNoiseClear2AllExecute(TAction* sender);
    // Preferences, help and About (MainForm_Help.cpp).
    void ActionPreferenceSetupExecute(TAction* sender);
    void ActionHelpContentsExecute(TAction* sender);
    void ActionHelpSearchExecute(TAction* sender);
    void ActionHelpAboutExecute(TAction* sender);
    // Size matching (MainForm_SizeMatch.cpp): the picked pictures fitted to a typed or standard size, or
    // to the size of a standard picture read afresh for each of them.
    void ActionMatchSizeRegionExecute(TAction* sender);
    void ActionMatchSizePictureExecute(TAction* sender);
    // Colour matching (MainForm_ColorMatch.cpp): the picked full-colour pictures matched to the statistics
    // of a standard picture by channel (type 1) or by principal axes (type 2); a stored preset of a colour
    // model applied to the picked pictures it can adjust.
    void ActionMatchColorType1Execute(TAction* sender);
    void ActionMatchColorType2Execute(TAction* sender);
    void ActionMatchColorMethodExecute(TAction* sender);
    // Printing (MainForm_Print.cpp).
    void ActionFileSetupPrinterExecute(TAction* sender);
    void ActionFilePrintSimpleExecute(TAction* sender);
    void ActionFilePrintMinuteExecute(TAction* sender);
    void ActionFilePrintSimpleAllExecute(TAction* sender);
    void ActionFilePrintMinuteAllExecute(TAction* sender);
    // Window arrangement and tool-bar toggles (MainForm_Window.cpp).
    void ActionWindowTileHorizontalExecute(TAction* sender);
    void ActionWindowTileVerticalExecute(TAction* sender);
    void ActionWindowMinimizeAllExecute(TAction* sender);
    void ActionToolbarFileListExecute(TAction* sender);
    void ActionToolbarFileOpenExecute(TAction* sender);
    void ActionToolbarFileSaveExecute(TAction* sender);
    void ActionToolbarFileCloseExecute(TAction* sender);
    void ActionToolbarFileInfoExecute(TAction* sender);
    void ActionToolbarShowExecute(TAction* sender);
    void ActionToolbarUndoExecute(TAction* sender);
    void ActionToolbarSelectExecute(TAction* sender);
    void ActionToolbarWindowExecute(TAction* sender);
    // Tiles the picture windows over the work area below the bar, in rows side by side or in columns one
    // above the other, each restored to its normal state first; then the front window has the focus.
    void TileWindows(bool sideBySide);
    // Shows a hidden tool bar or hides a shown one, its action's check mark with it.
    void ToggleToolbar(QToolBar* toolbar, TAction* action);

    // The batch pattern of the commands for every picture: the command on each window that passes the
    // test, in list order; after a failure on any but the last window the question whether to stop
    // (title, a line break and "ここで処理を取りやめますか?"), Yes ending the loop; each window that ran
    // is repainted at once. The list is read afresh at every step: a window that leaves it during its
    // command is passed over without a question, and the window that takes its place still runs. Then
    // the beep if asked for, and the focus to the front window. The wait cursor, when asked for, stays
    // from the start to the end.
    void RunBatch(const std::function<bool(TFormPainter*)>& test,
                  const std::function<bool(TFormPainter*)>& command, int title, bool waitCursor, bool beep);
    // The same over the given windows, in their order, instead of the whole list.
    void RunBatch(const APainterTargets& targets, const std::function<bool(TFormPainter*)>& test,
                  const std::function<bool(TFormPainter*)>& command, int title, bool waitCursor, bool beep);

    // The single-picture command pattern: the command on the front window, the information beep when it
    // succeeded, the focus back to the front window.
    void RunFrontCommand(const std::function<bool(TFormPainter*)>& command);
    // A selection button: switches the front window's selection state to the button's and back off.
    void ToggleSelectStatus(std::uint8_t status);

    // The front picture window, nullptr when none is open.
    TFormPainter* FrontPainter() const { return Painters.empty() ? nullptr : Painters[0]; }
    // Gives the front picture window the focus, if there is one.
    void FocusFrontPainter();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateImages();
    void CreateActions();
    void CreateMenus();
    void CreateToolbars();
    // The handler of an action runs only when the action is still enabled after the state is taken again.
    void Connect(TAction* action, void (TFormQuorvane::*handler)(TAction*));
    // The menu and the control bar fill the window; its height is theirs.
    void LayoutChildren();
    void FixClientHeight();
    // The picture windows are fitted below the bar again whenever its outer height changes (a tool-bar
    // row shown or hidden, the window manager's frame known at last).
    void KeepPaintersBelowBar();
    // The picture windows right under the bar's former bottom follow it to its bottom now, and for a while.
    void FollowBarBottom(int formerBottom, int bottom);
    // The followers stand right under the bar's bottom (a move asked of a manager still taking the windows
    // may be lost, or told back with an old place), as the bar changes or is laid out again; they follow it
    // a while after the last of those.
    void PlaceBarFollowers(int bottom);
    void EndBarFollowersLater();
    int paintersBarHeight_ = -1;
    // The bar's former bottoms since its height began to change, the picture windows that stood right under
    // one of them, and which change or layout the following lasts from.
    struct ABarFollowers {
        std::vector<int> bottoms;
        APainterTargets windows;
        int round = 0;
    };
    ABarFollowers barFollowers_;
    // The work area below the bar, where the picture windows are tiled.
    RECT AreaBelowBar();
    // The windows as TileWindows last placed them: those still in their tiles follow the bar when its
    // height changes, so that the rows stay apart.
    struct ATiles {
        bool sideBySide = true;
        APainterTargets windows;
        _TK::_CVec<RECT> bounds;
    };
    ATiles tiles_;
    void FollowTiles();

    // The program's settings key, held open from the close's question to its end: the settings that the
    // close changes (the save selection's, the layout, the preferences) then reach the settings file in
    // one write as it closes, rather than one write (the whole file, synced) for each store.
    std::unique_ptr<_TK::ARegistry> closingSettings_;
    void HoldSettingsOverTheClose();

    // Steps of the first show that run once the window is on the screen: the command line's files, one at a
    // time (those from `next` on), then a beep where any opened, and dropped files accepted.
    void OpenCommandLineFiles();
    void OpenCommandLineFilesFrom(const std::shared_ptr<const AFileNames>& names, AFileNames::const_iterator next,
                                  bool opened);
    void OpenedCommandLineFiles(bool opened);
    // The steps of opening a name: the checks, each failure reported (true where it may open; `path` then
    // empty where a window that shows it already was brought forward, else the path to load), and the
    // load into a new window. A step that throws reports that the name failed to open.
    bool CheckPictureFile(const AFileName& name, AFileName& path);
    bool LoadPictureFile(const AFileName& path, const QPointer<TFormPainter>& painter);
    bool OpenStep(const AFileName& name, const std::function<bool()>& step);

    // Keeps Painters and ComboFiles in step: a new window enters both at the front, or neither.
    void InsertPainter(TFormPainter* painter);
    void RemovePainterAt(size_t index);
    // The index of a window in Painters, or -1.
    int IndexOfPainter(const TFormPainter* painter) const;
    // Closing every picture window, as the close query and close all do: the modified windows are
    // offered for saving, the kept ones saved from the last to the first, then every window closes without
    // a question. False when the user cancelled or a save failed or was cancelled (that window then has
    // the focus): nothing is closed.
    bool SaveAndCloseAll();
    // A new picture window at the front of the list, given its picture by the function; closed again
    // when that fails or throws (and the throw passed on). The two halves: the window, then its picture
    // (nothing where the window has gone meanwhile).
    void NewPainterWith(const std::function<bool(TFormPainter*)>& fill);
    QPointer<TFormPainter> NewPainter();
    void FillPainter(const QPointer<TFormPainter>& painter, const std::function<bool(TFormPainter*)>& fill);
};

// The names of the commands that have a tool-bar image (ActionFileOpen: "FileOpen"), in the order of
// their images in the image list.
std::vector<const char*> ActionImageNames();

// The program's main form (the entry point sets it).
extern TFormQuorvane* FormQuorvane;
