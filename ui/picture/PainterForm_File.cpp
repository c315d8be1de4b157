// Loading a picture file into the window and writing it back.
#include "ui/picture/PainterForm.h"

#include "lib/Messagebox.h"
#include "picture/Loadgraphics.h"
#include "picture/Savegraphics.h"
#include "picture/Waitcursor.h"
#include "platform/vcl/qt/application.h"
#include "platform/win32/exceptions.h"
#include "ui/picture/JpegQualityDialog.h"
#include "ui/picture/Picturefilename.h"
#include "ui/picture/Savefailure.h"
#include "ui/services/Messagetext.h"

namespace {

// The colour modes the save commands are offered for: full colour, 256 colours, 256 and 2 grey levels.
bool IsSavableMode(std::uint8_t mode)
{
    // A mode outside these four makes both CanSave and CanSaveAs false.
    return mode == mdFullColor || mode == md256Colors || mode == md256Greys || mode == md2Greys;
}

} // namespace

// The name becomes the window's file name only when loading succeeded. LoadFile reports its own
// failures, and any exception that still escapes here yields false.
bool TFormPainter::OpenFile(const AFileName& name)
{
    try {
        return TakeFileName(LoadFile(name), name);
    } catch (...) {
        return false;
    }
}

bool TFormPainter::LoadFile(const AFileName& name)
{
    try {
        TWaitCursor wait;
        // A name that IsPictureFileName rejects is thrown as a logic error and reported through
        // the load failure table, like a file that cannot be read.
        if (!IsPictureFileName(name))
            throw _TK::ALogicError();
        PMemBitmap bitmap = CreateMemBitmap();
        // LoadGraphicsFile fills in the mode of the loaded file. The value 0 is only its starting
        // point.
        TColorMode mode = 0;
        LoadGraphicsFile(name, bitmap, &mode);
        TakeNewPicture(bitmap, mode);
        return true;
    } catch (...) {
        ReportCommandFailure(miLoadTitle,
                             {.access = miLoadNoAccess, .format = miLoadBadData, .argument = &name.Text()});
        return false;
    }
}

// The new state is built before the view changes, and the view changes before the history is
// replaced. When the view fails, ChangeView restores it and rethrows, so the current state and
// both lists stay as they were.
void TFormPainter::TakeNewPicture(const PMemBitmap& bitmap, std::uint8_t mode)
{
    PImageBuffer state(new AImageBuffer(bitmap, mode));
    ChangeView([&] { FramePainter->SetPictureZoom(bitmap, dsS0100, false); });
    TakeFreshState(state);
    NoteShownState();
}

bool TFormPainter::TakeFileName(bool done, const AFileName& name)
{
    if (!done)
        return false;
    Manager->FileName = name;
    UpdateStatus();
    return true;
}

// Empties both lists and clears the trimmed flag, so the new state starts a history of its own. It
// then posts WM_PAINTERCAPTION to the host with the window number and this window, without waiting
// for it to be handled.
void TFormPainter::TakeFreshState(const PImageBuffer& state)
{
    UndoList.clear();
    RedoList.clear();
    HistoryTrimmed = false;
    Picture = state;
    RefreshStatus();
    PostMessageA(host_->PainterHostHandle(), WM_PAINTERCAPTION, static_cast<WPARAM>(WindowNumber),
                 reinterpret_cast<LPARAM>(this));
}

bool TFormPainter::SaveFile(const AFileName& name)
{
    try {
        TWaitCursor wait;
        if (!Picture)
            throw _TK::ALogicError();
        PMemBitmap bitmap = CurrentBitmap();
        TColorMode mode = Picture->colorMode;
        // A name that is neither BMP nor JPEG asks for no quality and is refused by SaveGraphicsFile.
        int quality = 100;
        // Only a JPEG name opens the quality dialog. Cancelling it returns false with nothing
        // written. The dialog is titled with the window number and the file name.
        if (GetFileType(name) == ftJpeg &&
            !TDialogJpegQuality::Execute(this, IntToText(WindowNumber, 3) + ". " + name.Text(), bitmap, &quality))
            return false;
        const int used = SaveGraphicsFile(name, bitmap, &mode, quality, false);
        // SaveGraphicsFile returns the quality it used. Any value other than the one asked for
        // brings up the lower-quality notice.
        if (used != quality)
            ShowMessageBox(Handle(), MessageText(miSavedLowerQuality), mkInformation);
        // Saving can change the mode: 256 colours are written as full colour and 2 greys as 256
        // greys, and each change is told to the user. The fresh state then carries the mode that
        // was written.
        if (mode != Picture->colorMode) {
            if (Picture->colorMode == md256Colors)
                ShowMessageBox(Handle(), MessageText(miSaved256ColorsAsFull), mkInformation);
            else if (Picture->colorMode == md2Greys)
                ShowMessageBox(Handle(), MessageText(miSaved2GreysAs256), mkInformation);
        }
        // The view already shows these pixels; only the state and its mode are new.
        TakeFreshState(PImageBuffer(new AImageBuffer(bitmap, mode)));
        return true;
    } catch (...) {
        ReportCommandFailure(miSaveTitle, {.access = miSaveNoAccess,
                                          .compression = miSaveCompressionFailed,
                                          .format = miSaveUnknownFormat,
                                          .argument = &name.Text(),
                                          .reason = SaveFailureReason(std::current_exception())});
        return false;
    }
}

// Returns false when the save fails or is cancelled. The status bar is updated only after a save
// succeeds.
bool TFormPainter::Save()
{
    // Without a name, saving asks one as saving under a new name does, starting from nothing.
    if (Manager->FileName.Empty())
        return SaveAs();
    try {
        if (!SaveFile(Manager->FileName))
            return false;
        UpdateStatus();
        return true;
    } catch (...) {
        return false;
    }
}

bool TFormPainter::SaveAs()
{
    try {
        AFileName name = Manager->FileName;
        // The dialog starts from the current file name. That name is replaced only when both
        // choosing and saving succeed.
        return TakeFileName(SelectSaveFileName(this, this, name) && SaveFile(name), name);
    } catch (...) {
        return false;
    }
}

bool TFormPainter::CanSave() const
{
    // Saving in place needs an existing name, unsaved changes and a savable mode. Saving under a
    // new name needs only a picture in a savable mode.
    return !Manager->FileName.Empty() && IsModified() && IsSavableMode(Picture->colorMode);
}

bool TFormPainter::CanSaveAs() const
{
    return Picture && IsSavableMode(Picture->colorMode);
}
