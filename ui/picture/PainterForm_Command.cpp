// The frame shared by the picture window's commands: the failure table with the command's title, the
// steps that make an operation's result the current picture, and the status refresh.
#include "ui/picture/PainterForm.h"

#include "lib/Messagebox.h"
#include "picture/Waitcursor.h"
#include "ui/services/Messagetext.h"

#include <utility>

std::function<void(ACommandStep)> TFormPainter::CommandFaultInjector;

void TFormPainter::ProbeCommandStep(ACommandStep step)
{
    if (CommandFaultInjector)
        CommandFaultInjector(step);
}

void TFormPainter::ShowCommandMessage(int title, int message, unsigned char kind) noexcept
{
    try {
        ShowMessageBox(Handle(), MessageText(title) + "\n" + MessageText(message), kind);
    } catch (...) {
        // No box can be shown: the command's result still tells the caller.
    }
}

void TFormPainter::RefreshStatus() noexcept
{
    try {
        ProbeCommandStep(ACommandStep::Status);
        UpdateStatus();
    } catch (...) {
        // The picture has changed all the same; the next refresh renews the bar.
    }
}

void TFormPainter::ReportCommandFailure(int title, const AFailureMessages& own, bool refreshStatus) noexcept
{
    if (ShowOperationFailure(Handle(), MessageText(title), std::current_exception(), own) && refreshStatus)
        RefreshStatus();
}

bool TFormPainter::RunCommand(int title, const ACommandSteps& steps, const AFailureMessages& own, bool refreshStatus)
{
    if (!Picture)
        return false;
    try {
        return steps();
    } catch (...) {
        ReportCommandFailure(title, own, refreshStatus);
        return false;
    }
}

bool TFormPainter::RunPictureCommand(int title, bool keepLayout, const APictureOperation& operation)
{
    return RunCommand(title, [&] { return ApplyOperation(operation, Picture->colorMode, keepLayout); });
}

bool TFormPainter::ApplyOperation(const APictureOperation& operation, std::uint8_t mode, bool keepLayout)
{
    // The wait cursor covers the reading of a swap file too.
    TWaitCursor wait;
    return ConvertAndCommit(CurrentBitmap(), operation, mode, keepLayout);
}

bool TFormPainter::ApplyOperation(PMemBitmap source, const APictureOperation& operation, std::uint8_t mode,
                                  bool keepLayout)
{
    TWaitCursor wait;
    return ConvertAndCommit(std::move(source), operation, mode, keepLayout);
}

bool TFormPainter::ConvertAndCommit(PMemBitmap source, const APictureOperation& operation, std::uint8_t mode,
                                    bool keepLayout)
{
    PMemBitmap destination = CreateMemBitmap();
    operation(source, destination);
    source = PMemBitmap();
    return CommitPicture(destination, mode, keepLayout);
}

bool TFormPainter::CommitPicture(const PMemBitmap& bitmap, std::uint8_t mode, bool keepLayout)
{
    ProbeCommandStep(ACommandStep::Operation);
    ChangeView([&] {
        // The view lets the old pixels go before the new state is made: in the swap modes its file is
        // then written without the old picture still in memory.
        FramePainter->SetPicture(bitmap, keepLayout, false);
        PImageBuffer state(new AImageBuffer(bitmap, mode));
        ProbeCommandStep(ACommandStep::Show);
        ProbeCommandStep(ACommandStep::Push);
        PushHistory(state);
        NoteShownState();
    });
    RefreshStatus();
    return true;
}

void TFormPainter::ChangeView(const std::function<void()>& change)
{
    const AViewState view = SaveView();
    try {
        change();
    } catch (...) {
        // The window still holds the state it held: the view shows it again.
        RestoreView(view);
        throw;
    }
}

TFormPainter::AViewState TFormPainter::SaveView() const
{
    return AViewState{FramePainter->Zoom, FramePainter->HorzScrollBar.Position(),
                      FramePainter->VertScrollBar.Position(), FramePainter->RegionShown, FramePainter->Region};
}

void TFormPainter::RestoreView(const AViewState& view) noexcept
{
    FramePainter->Zoom = view.zoom;
    if (!ShowCurrentPicture(false))
        return;
    try {
        FramePainter->HorzScrollBar.SetPosition(view.horzPosition);
        FramePainter->VertScrollBar.SetPosition(view.vertPosition);
        if (view.regionShown) {
            FramePainter->ShowRegion();
            FramePainter->SetRegion(view.region);
        }
    } catch (...) {
        ShowEmptyView();
    }
}

PMemBitmap TFormPainter::CurrentBitmap()
{
    if (!Picture->bitmap && shownState_ == Picture && FramePainter->Bitmap)
        return FramePainter->Bitmap;
    return Picture->GetBitmap();
}

void TFormPainter::NoteShownState() noexcept
{
    // The state is held, not only its address: a freed state's address can come back for another.
    shownState_ = FramePainter->Bitmap ? Picture : PImageBuffer();
}
