// Copying the selection to the internal buffer or the clipboard, and pasting a picture from either.
#include "ui/picture/PainterForm.h"

#include "picture/Clipboard.h"
#include "picture/Extractgraphics.h"
#include "picture/Waitcursor.h"
#include "platform/win32/exceptions.h"

#include <stdexcept>

namespace {

// MessageText indexes of the operations' titles, and the refusal of data that is no picture of 8 x 8
// pixels or more.
constexpr int kCopyToBufferTitle = 9;
constexpr int kCopyToClipboardTitle = 10;
constexpr int kPasteFromBufferTitle = 11;
constexpr int kPasteFromClipboardTitle = 12;
constexpr int kNoPictureMessage = 51;

} // namespace

PMemBitmap TFormPainter::CopySelection()
{
    if (!Picture)
        throw std::runtime_error("no picture");
    const RECT& r = FramePainter->Region;
    PMemBitmap out = CreateMemBitmap();
    ExtractGraphics(CurrentBitmap(), out, r.left, r.top, r.right - r.left, r.bottom - r.top);
    return out;
}

bool TFormPainter::CopyToBuffer(PMemBitmap& out)
{
    try {
        TWaitCursor wait;
        out = CopySelection();
        return true;
    } catch (...) {
        ReportCommandFailure(kCopyToBufferTitle);
        return false;
    }
}

bool TFormPainter::CopyToClipboard()
{
    try {
        PMemBitmap selection = CopySelection();
        ::CopyToClipboard(selection);
        return true;
    } catch (...) {
        ReportCommandFailure(kCopyToClipboardTitle);
        return false;
    }
}

bool TFormPainter::PasteFromBuffer(PMemBitmap source)
{
    try {
        TWaitCursor wait;
        if (!source || source->Width() < 8 || source->Height() < 8)
            throw _TK::ALogicError();
        PMemBitmap copy = CreateMemBitmap();
        AssignMemBitmap(source, copy);
        TakeNewPicture(copy, 1);
        return true;
    } catch (...) {
        ReportCommandFailure(kPasteFromBufferTitle, {.format = kNoPictureMessage});
        return false;
    }
}

bool TFormPainter::PasteFromClipboard()
{
    try {
        TWaitCursor wait;
        PMemBitmap bitmap = CreateMemBitmap();
        ::PasteFromClipboard(bitmap);
        TakeNewPicture(bitmap, 1);
        return true;
    } catch (...) {
        ReportCommandFailure(kPasteFromClipboardTitle, {.format = kNoPictureMessage});
        return false;
    }
}
