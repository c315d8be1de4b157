// The window of one open picture: its view frame, the current picture state with its undo and redo
// histories, the status bar, its number and label, its placement below the main window and the messages
// it exchanges with the main window.
#pragma once

#include "lib/Containers.h"
#include "lib/Filename.h"
#include "lib/Mstring.h"
#include "picture/Colorstatistics.h"
#include "picture/Imagebuffer.h"
#include "platform/vcl/qt/actions.h"
#include "platform/vcl/qt/filedialogs.h"
#include "platform/vcl/qt/forms.h"
#include "platform/vcl/qt/statusbar.h"
#include "ui/services/PreferenceColor.h"
#include "ui/picture/frame/Failuremessage.h"
#include "ui/picture/frame/PainterFrame.h"

#include <cstdint>
#include <functional>
#include <memory>

// Messages between the picture windows and the main window. wParam carries the window number, lParam
// the sending picture window (a TFormPainter*, meaningful inside this process only).
constexpr UINT WM_PAINTERACTIVATE = 0x8001; // sent when a picture window is activated
constexpr UINT WM_PAINTERCAPTION = 0x8002;  // posted when a window's label may have changed
constexpr UINT WM_PAINTERCLOSE = 0x8003;    // sent when a picture window closes
constexpr UINT WM_RELAYOUT = 0x8004;        // posted to a picture window: fit into the work area again

// What a picture window needs of the main window: the handle its messages go to, and its outer height
// (the main window is a bar across the top of the work area; picture windows live below it).
class APainterHost {
public:
    virtual ~APainterHost() = default;
    virtual HWND PainterHostHandle() const = 0;
    virtual int PainterHostHeight() const = 0;
};

// The document holder of a window: the view, the contents and the file name.
template <class TView, class TContents>
class AContentsManeger {
public:
    AContentsManeger(TView* view, TContents* contents) : View(view), Contents(contents) {}
    TView* View;
    TContents* Contents;
    AFileName FileName;

    // The close routine: true when the window may close. Modified contents are asked about (ask: 0 save,
    // 1 discard, 2 keep); saving without a file name asks one with choose first.
    using AAskSave = int (*)(TView* view, TContents* contents);
    using ASelectFileName = bool (*)(TView* view, TContents* contents, AFileName& name);
    bool CloseQuery(AAskSave ask, ASelectFileName choose)
    {
        if (!Contents->IsModified())
            return true;
        switch (ask(View, Contents)) {
        case 0:
            break;
        case 1:
            return true;
        default:
            return false;
        }
        if (!FileName.Empty())
            return Contents->SaveFile(FileName);
        AFileName name;
        if (!choose(View, Contents, name) || !Contents->SaveFile(name))
            return false;
        FileName = name;
        return true;
    }
};

// Which part of the selection the keys and the mouse move.
enum SelectStatus : std::uint8_t {
    SelLeft = 0,
    SelUp = 1,
    SelRight = 2,
    SelDown = 3,
    SelUpLeft = 4,
    SelUpRight = 5,
    SelDownLeft = 6,
    SelDownRight = 7,
    SelWholeMove = 8,
    SelNone = 9
};

using PImageBufferList = _TK::_CLi<PImageBuffer>;

// The steps of a picture command at which tests can make it fail (TFormPainter::CommandFaultInjector):
// after the operation, once the view shows the result, before the history takes it, and while the status
// bar is renewed.
enum class ACommandStep { Operation, Show, Push, Status };

class TFormPainter : public Vcl::TForm {
public:
    // A new window, numbered and shown at once. The owner frees it when it is itself destroyed; the host
    // receives the window's messages.
    TFormPainter(QWidget* owner, APainterHost* host);
    ~TFormPainter() override;

    Vcl::TStatusBar* StatusBar;
    TFramePainter* FramePainter;

    std::int32_t WindowNumber;
    AContentsManeger<TFormPainter, TFormPainter>* Manager = nullptr;
    PImageBufferList UndoList;
    PImageBufferList RedoList;
    PImageBuffer Picture;
    bool HistoryTrimmed = false;
    bool NoCloseQuery = false;
    std::uint8_t SelStatus = SelNone;

    // The number the next window takes; starts at 1 and is never reused within a run.
    static std::int32_t NextWindowNumber;

    // Form events.
    void FormCreate();
    void FormShow();
    void FormActivate();
    void FormCloseQuery(bool& canClose);
    void FormClose(Vcl::TCloseAction& action);
    void FormDestroy();

    void CloseWithoutQuery();
    bool IsModified() const;
    void UpdateStatus();
    bool ApplyPreference();

    // The history.
    bool CanUndo() const;
    bool CanRedo() const;
    bool Undo();
    bool Redo();
    void PushHistory(PImageBuffer newState);
    // Shows the current state again (at the view's zoom; keepLayout as for TFramePainter::SetPicture):
    // true, or false with an empty view when its pixels cannot be had or shown.
    bool ShowCurrentPicture(bool keepLayout = true) noexcept;
    // The current state's pixels, for reading only. In the swap modes the view's bitmap while the view
    // shows that state, so that a command reads no second copy back from the swap file.
    PMemBitmap CurrentBitmap();

    // Printing of the current picture on the current printer, each copy a job of its own; false after a
    // message (PainterForm_Print.cpp).
    bool PrintSimple(int copies);
    bool PrintMinute(int copies);

    LRESULT Dispatch(UINT message, WPARAM wParam, LPARAM lParam) override;
    LRESULT WMDropFiles(WPARAM wParam, LPARAM lParam);
    LRESULT WMGetMinMaxInfo(MINMAXINFO* info);
    LRESULT WMRelayout();

    APainterHost* Host() const { return host_; }

    // Loading, saving, pasting and closing (PainterForm_File, _SaveDialog, _Clipboard, _Close). Each
    // operation with a title shows its own failures and returns false.
    bool OpenFile(const AFileName& name);
    bool LoadFile(const AFileName& name);
    bool SaveFile(const AFileName& name);
    bool Save();
    bool SaveAs();
    // Saving under the file name: a picture of a savable mode, modified, with a name. Save as: the mode.
    bool CanSave() const;
    bool CanSaveAs() const;
    // Asks a file name in one of view's save dialogs, starting from name; false on Cancel.
    static bool SelectSaveFileName(TFormPainter* view, TFormPainter* contents, AFileName& name);
    // The save dialogs' check of the chosen name before they close.
    void SaveDialogCanClose(Vcl::TOpenDialog* sender, bool& canClose);
    // The question before a modified picture closes: 0 save, 1 discard, 2 keep the window.
    static int AskSave(TFormPainter* view, TFormPainter* contents);

    // The selection to the internal buffer or the clipboard; a picture from either as a new state.
    bool CopyToBuffer(PMemBitmap& out);
    bool CopyToClipboard();
    bool PasteFromBuffer(PMemBitmap source);
    bool PasteFromClipboard();

    // The save dialogs: the plain one, and the one with a picture preview (the preference "dialog").
    std::unique_ptr<Vcl::TSaveDialog> SaveDialog = std::make_unique<Vcl::TSaveDialog>(this);
    std::unique_ptr<Vcl::TSavePictureDialog> SavePictureDialog = std::make_unique<Vcl::TSavePictureDialog>(this);

    // ---- Command frame (PainterForm_Command.cpp) ----
    // Every command that changes the picture runs through these. A command's steps run under its failure
    // table: the title is the command's MessageText index; steps return the command's result. A window
    // without a picture runs nothing and gives false. A failure shows the title, "\n" and its message
    // (the wait cursor and every intermediate already released) and gives false: the command's own
    // message where it has one, else the shared rows, after which the status bar is renewed unless
    // refreshStatus is false.
    using ACommandSteps = std::function<bool()>;
    using APictureOperation = std::function<void(PMemBitmap source, PMemBitmap destination)>;
    bool RunCommand(int title, const ACommandSteps& steps, const AFailureMessages& own = {},
                    bool refreshStatus = true);
    // The plain frame inside RunCommand: wait cursor, source bitmap, new bitmap, the operation, then
    // CommitPicture with the current colour mode.
    bool RunPictureCommand(int title, bool keepLayout, const APictureOperation& operation);
    // The same steps with the colour mode of the result given (for use inside RunCommand).
    bool ApplyOperation(const APictureOperation& operation, std::uint8_t mode, bool keepLayout);
    // The same from a source the command already holds (handed over: it is released before the commit).
    bool ApplyOperation(PMemBitmap source, const APictureOperation& operation, std::uint8_t mode, bool keepLayout);
    // The operation's result becomes the current picture: shown without a selection, a new state pushed
    // on the history, the status renewed; true. When showing, making the state or pushing fails, the view
    // shows the current picture again as it was (zoom, scroll positions, selection) before the failure
    // goes on. Callers drop their source bitmap first, so that the old pixels can go with the view's.
    bool CommitPicture(const PMemBitmap& bitmap, std::uint8_t mode, bool keepLayout);
    // A command's own message box: the title, "\n" and the message (both MessageText indexes).
    void ShowCommandMessage(int title, int message, unsigned char kind) noexcept;
    // The status bar renewed after a command; a failure here leaves a stale bar, nothing more.
    void RefreshStatus() noexcept;
    // Tests throw from here to make a command fail at a step; empty in the program.
    static std::function<void(ACommandStep)> CommandFaultInjector;

    // ---- Geometry commands (PainterForm_Geometry.cpp) ----
    // Cuts the selection out (sides of at least 8 pixels).
    bool Trim();
    // Shows the picture at another DisplaySize; no history entry.
    bool ChangeDisplaySize(std::uint8_t size);
    // 1 a quarter turn counter-clockwise, 2 a half turn, 3 a quarter turn clockwise, 4 mirrored left to right.
    bool RotateReverse(std::uint8_t code);
    // High quality for full colour and 256 grey levels, nearest neighbour for the palette modes.
    bool Resize(std::int32_t width, std::int32_t height);
    // To TColorMode 1, 2, 3 or 7.
    bool ChangeColorMode(std::uint8_t mode);

    // ---- Filter commands (PainterForm_Filter.cpp) ----
    // Full colour and 256 grey levels only (false for other modes, without a message). The strength is
    // the centre's share in percent: the higher, the weaker.
    bool Sharp(double strength);
    bool SharpEdge();
    bool Smooth(double strength);
    bool SmoothEdge();
    // Edge-preserving smoothing.
    bool NoiseClear1();
    // Precise noise removal.
    bool NoiseClear2();
    bool NegaPosi();

    // ---- Colour commands (PainterForm_Color.cpp) ----
    // The whole picture in one colour model as one undoable step, under the title of the colour change.
    // Each answers false, without a message, for a colour mode it does not take (RGB and CMY: full colour
    // and 256 grey levels; the others: full colour only) and for a model outside its range.
    // The three dialog commands take the picture's bitmap before the dialog, so that the dialog previews
    // the very pixels converted afterwards; a dialog cancelled or left neutral answers false.
    bool EffectRGB(TColorModel model); // cmRGB or cmCMY
    bool EffectHLS();
    bool EffectYType(TColorModel model); // cmYIQ or cmYCrCb
    // Applies stored preset `index` of the model without a dialog (no neutral test: a neutral preset still
    // makes a step); for RGB and CMY on a grey picture its all-colour values act on every channel.
    bool ApplyColorMethod(TColorModel model, std::int32_t index);

    // ---- Analysis and colour matching (PainterForm_Analysis.cpp) ----
    // Fill the caller's object from the current picture; nothing else changes.
    bool GetColorDistribution(ColorDistribution& distribution);
    bool GetColorStatistics(ColorStatistics& statistics);
    // Match the picture's colours to a reference's statistics, by channel (1) or by principal axes (2).
    bool MatchColorType1(const ColorStatistics& reference);
    bool MatchColorType2(const ColorStatistics& reference);

    // ---- Selection editing and the window's keys (PainterForm_Selection.cpp) ----
    // The window's shortcuts: scrolling, moving the selection, its status, undo and redo.
    TActionList* ActionList = nullptr;
    TAction* ActionLargeUp = nullptr;
    TAction* ActionLargeDown = nullptr;
    TAction* ActionLargeLeft = nullptr;
    TAction* ActionLargeRight = nullptr;
    TAction* ActionPageUp = nullptr;
    TAction* ActionPageDown = nullptr;
    TAction* ActionSmallUp = nullptr;
    TAction* ActionSmallDown = nullptr;
    TAction* ActionSmallLeft = nullptr;
    TAction* ActionSmallRight = nullptr;
    TAction* ActionSelSmallUp = nullptr;
    TAction* ActionSelSmallDown = nullptr;
    TAction* ActionSelSmallLeft = nullptr;
    TAction* ActionSelSmallRight = nullptr;
    TAction* ActionSelLargeUp = nullptr;
    TAction* ActionSelLargeDown = nullptr;
    TAction* ActionSelLargeLeft = nullptr;
    TAction* ActionSelLargeRight = nullptr;
    TAction* ActionSelChangeStatus = nullptr;
    TAction* ActionSelStart = nullptr;
    TAction* ActionSelCancel = nullptr;
    TAction* ActionUndo = nullptr;
    TAction* ActionRedo = nullptr;

    // Chooses what the keys and the mouse move; SelNone ends the selection. Always true.
    bool SetSelectStatus(std::uint8_t code);
    // Keeps the selection's size in the preferences "sel dx" and "sel dy"; false without a selection.
    bool RecordSelectionSize();
    // The image's mouse: the left button moves the edges of the status to the pixel under it (also while
    // it is held and moved), the right button pans.
    void FramePainterImageMouseDown(QObject* sender, Vcl::TMouseButton button, Vcl::TShiftState shift, int x, int y);
    void FramePainterImageMouseMove(QObject* sender, Vcl::TShiftState shift, int x, int y);
    void FramePainterImageMouseUp(QObject* sender, Vcl::TMouseButton button, Vcl::TShiftState shift, int x, int y);

private:
    // ---- Command frame (PainterForm_Command.cpp) ----
    // The view as a command found it, to put back when the command fails after changing it.
    struct AViewState {
        std::uint8_t zoom;
        int horzPosition;
        int vertPosition;
        bool regionShown;
        RECT region;
    };
    AViewState SaveView() const;
    void RestoreView(const AViewState& view) noexcept;
    // Runs change; when it fails, the view is put back as it was before the failure goes on.
    void ChangeView(const std::function<void()>& change);
    // The steps of ApplyOperation under its one wait cursor: the source is dropped before the commit.
    bool ConvertAndCommit(PMemBitmap source, const APictureOperation& operation, std::uint8_t mode, bool keepLayout);
    // Shows the failure being handled (called inside a catch block) as RunCommand does.
    void ReportCommandFailure(int title, const AFailureMessages& own = {}, bool refreshStatus = true) noexcept;
    static void ProbeCommandStep(ACommandStep step);

    // ---- Selection editing and the window's keys (PainterForm_Selection.cpp) ----
    void CreateSelectionActions();
    // SelStatus falls back to SelNone once the view shows no region (a new picture removes it).
    void ForgetLostSelection();
    // One selection step by the arrow keys: dx or dy is the signed step, the other 0.
    void StepSelection(int dx, int dy);
    // Moves the edges of the status to the picture pixel under image point (x, y).
    void MoveSelectionTo(int x, int y);
    bool selectionDragging_ = false;

private:
    void layoutChildren();
    // Trims the histories to the undo depth after a change of preferences.
    void TrimHistory();
    // The view now shows the current state's pixels (or nothing): CurrentBitmap may take them there.
    void NoteShownState() noexcept;
    // An empty view, noted as showing no state.
    void ShowEmptyView() noexcept;
    PImageBuffer shownState_;
    // Undo (true) or redo (false): one state back or forth.
    bool StepHistory(bool undo);
    // Asks about a modified picture before the window closes.
    bool QueryCloseContents();

    // A new bitmap of the selection as the view holds it, cut from the current picture.
    PMemBitmap CopySelection();
    // A loaded or pasted picture becomes the current state, shown at 100 % without a selection, with a
    // fresh history; the main window hears of the new label. A failure leaves the view as it was.
    void TakeNewPicture(const PMemBitmap& bitmap, std::uint8_t mode);
    // The state becomes current with a fresh history (after a load, a paste or a save); the status bar
    // is renewed and the main window hears of the label.
    void TakeFreshState(const PImageBuffer& state);
    // Ends an open or a save under name: when done, the window takes the name and shows it; the result
    // is done.
    bool TakeFileName(bool done, const AFileName& name);

    APainterHost* host_;
};

// The label of a picture window: its number in decimal, ". " and its file name.
AMString MakePictureLabel(const TFormPainter* painter);
