// The undo and redo history of a picture window: whole picture states moved between the undo list, the
// current place and the redo list.
#include "ui/picture/PainterForm.h"

#include "lib/Messagebox.h"
#include "lib/Sjistext.h"
#include "picture/Waitcursor.h"
#include "ui/main/services/Preference.h"

#include <new>

namespace {

bool SameSize(const PImageBuffer& a, const PImageBuffer& b)
{
    return a && b && a->width == b->width && a->height == b->height;
}

// The error box of a failed history step: the operation's title, a line break and the message.
void ShowHistoryError(HWND owner, const AMString& title, const AMString& message)
{
    ShowMessageBox(owner, title + "\n" + message, 5);
}

const AMString& KrdMessage()
{
    return _TK::SjisLiteral<u8"独自メモリー管理に問題が生じました。そのため処理を行えませんでした。">();
}

const AMString& MemoryMessage()
{
    return _TK::SjisLiteral<u8"メモリーの残り容量が足りません。そのため処理を行えませんでした。">();
}

const AMString& ResourceMessage()
{
    return _TK::SjisLiteral<u8"システムリソースが足りません。そのため処理を行えませんでした。">();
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

void TFormPainter::ShowCurrentPicture() noexcept
{
    try {
        FramePainter->SetPicture(Picture ? Picture->GetBitmap() : PMemBitmap(), true, false);
    } catch (...) {
        // Rather an empty view than the pixels of a state the window does not hold.
        try {
            FramePainter->SetPicture(PMemBitmap(), false, false);
        } catch (...) {
        }
    }
}

// A step moves one state between a list and the current place. The list entry that receives the current
// state is made before the view changes, and a view that fails is set back to the current state, so a
// failure leaves view, current state and lists as they were.
bool TFormPainter::Undo()
{
    if (UndoList.empty())
        return false;
    try {
        TWaitCursor wait;
        PImageBuffer p = UndoList.back();
        PMemBitmap bitmap = p->GetBitmap();
        RedoList.push_front(Picture);
        try {
            FramePainter->SetPicture(bitmap, SameSize(Picture, p), false);
        } catch (...) {
            RedoList.pop_front();
            ShowCurrentPicture();
            throw;
        }
        UndoList.pop_back();
        Picture = p;
        UpdateStatus();
        return true;
    } catch (const AKrdError&) {
        ShowHistoryError(Handle(), _TK::SjisLiteral<u8"<元に戻す>">(), KrdMessage());
    } catch (const std::bad_alloc&) {
        ShowHistoryError(Handle(), _TK::SjisLiteral<u8"<元に戻す>">(), MemoryMessage());
    } catch (...) {
        ShowHistoryError(Handle(), _TK::SjisLiteral<u8"<元に戻す>">(), ResourceMessage());
    }
    return false;
}

bool TFormPainter::Redo()
{
    if (RedoList.empty())
        return false;
    try {
        TWaitCursor wait;
        PImageBuffer p = RedoList.front();
        PMemBitmap bitmap = p->GetBitmap();
        UndoList.push_back(Picture);
        try {
            FramePainter->SetPicture(bitmap, SameSize(Picture, p), false);
        } catch (...) {
            UndoList.pop_back();
            ShowCurrentPicture();
            throw;
        }
        RedoList.pop_front();
        Picture = p;
        UpdateStatus();
        return true;
    } catch (const AKrdError&) {
        ShowHistoryError(Handle(), _TK::SjisLiteral<u8"<やり直し>">(), KrdMessage());
    } catch (const std::bad_alloc&) {
        ShowHistoryError(Handle(), _TK::SjisLiteral<u8"<やり直し>">(), MemoryMessage());
    } catch (...) {
        ShowHistoryError(Handle(), _TK::SjisLiteral<u8"<やり直し>">(), ResourceMessage());
    }
    return false;
}
