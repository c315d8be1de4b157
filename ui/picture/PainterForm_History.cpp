// The undo and redo history of a picture window: whole picture states moved between the undo list, the
// current place and the redo list.
#include "ui/picture/PainterForm.h"

#include "picture/Waitcursor.h"
#include "ui/services/Messagetext.h"
#include "ui/services/Preference.h"

namespace {

bool SameSize(const PImageBuffer& a, const PImageBuffer& b)
{
    return a && b && a->width == b->width && a->height == b->height;
}

} // namespace

bool TFormPainter::CanUndo() const
{
    return !UndoList.empty();
}

bool TFormPainter::CanRedo() const
{
    return !RedoList.empty();
}

void TFormPainter::PushHistory(PImageBuffer newState)
{
    UndoList.push_back(Picture);
    RedoList.clear();
    const APreference* preference = APreference::Instance();
    if (!preference->UndoInfinite) {
        const auto depth = static_cast<std::uint32_t>(preference->UndoDepth());
        if (depth < UndoList.size()) {
            while (UndoList.size() > depth)
                UndoList.pop_front();
            HistoryTrimmed = true;
        }
    }
    Picture = newState;
}

void TFormPainter::TrimHistory()
{
    const APreference* preference = APreference::Instance();
    if (preference->UndoInfinite)
        return;
    const auto depth = static_cast<std::uint32_t>(preference->UndoDepth());
    // Undone states farthest from the current one go first.
    while (depth < UndoList.size() + RedoList.size() && !RedoList.empty())
        RedoList.pop_back();
    if (depth < UndoList.size()) {
        HistoryTrimmed = true;
        while (UndoList.size() > depth)
            UndoList.pop_front();
    }
}

bool TFormPainter::ShowCurrentPicture(bool keepLayout) noexcept
{
    try {
        FramePainter->SetPicture(Picture ? Picture->GetBitmap() : PMemBitmap(), keepLayout, false);
    } catch (...) {
        ShowEmptyView();
        return false;
    }
    NoteShownState();
    return true;
}

void TFormPainter::ShowEmptyView() noexcept
{
    // Rather an empty view than the pixels of a state the window does not hold.
    try {
        FramePainter->SetPicture(PMemBitmap(), false, false);
    } catch (...) {
    }
    NoteShownState();
}

// A step moves one state between a list and the current place: undo takes the last undo state and puts
// the current one at the front of the redo list, redo the mirror image. The list entry that receives the
// current state is made before the view changes, and a view that fails is set back to the current state,
// so a failure leaves view, current state and lists as they were.
bool TFormPainter::StepHistory(bool undo)
{
    PImageBufferList& from = undo ? UndoList : RedoList;
    PImageBufferList& to = undo ? RedoList : UndoList;
    if (from.empty())
        return false;
    try {
        TWaitCursor wait;
        PImageBuffer p = undo ? from.back() : from.front();
        PMemBitmap bitmap = p->GetBitmap();
        undo ? to.push_front(Picture) : to.push_back(Picture);
        try {
            FramePainter->SetPicture(bitmap, SameSize(Picture, p), false);
        } catch (...) {
            undo ? to.pop_front() : to.pop_back();
            ShowCurrentPicture();
            throw;
        }
        undo ? from.pop_back() : from.pop_front();
        Picture = p;
        NoteShownState();
        UpdateStatus();
        return true;
    } catch (...) {
        // Steps done stay done; the status bar is left as it is.
        ReportCommandFailure(undo ? miUndoTitle : miRedoTitle, {}, false);
        return false;
    }
}

bool TFormPainter::Undo()
{
    return StepHistory(true);
}

bool TFormPainter::Redo()
{
    return StepHistory(false);
}
