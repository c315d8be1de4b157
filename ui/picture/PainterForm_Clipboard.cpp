// Copying the selection to the internal buffer or the clipboard, and pasting a picture from either.
#include "ui/picture/PainterForm.h"

#include "picture/Clipboard.h"
#include "picture/Extractgraphics.h"
#include "picture/Waitcursor.h"
#include "platform/win32/exceptions.h"
#include "ui/services/Messagetext.h"

#include <stdexcept>

// Cuts the view's region out of the current picture into a new bitmap, and throws when there is no
// picture so that each caller's catch reports the failure. The size is right minus left by bottom
// minus top: a region from (10,20) to (110,70) gives 100 by 50.
PMemBitmap TFormPainter::CopySelection()
{
    if (!Picture)
        throw std::runtime_error("no picture");
    const RECT& r = FramePainter->Region;
    PMemBitmap out = CreateMemBitmap();
    ExtractGraphics(CurrentBitmap(), out, r.left, r.top, r.right - r.left, r.bottom - r.top);
    return out;
}

// The wait cursor lives inside the try, so it is gone before the failure box shows. The out
// parameter is assigned only after the copy succeeds, so a failure leaves the caller's bitmap as
// it was.
bool TFormPainter::CopyToBuffer(PMemBitmap& out)
{
    try {
        TWaitCursor wait;
        out = CopySelection();
        return true;
    } catch (...) {
        ReportCommandFailure(miCopyToBufferTitle);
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
        ReportCommandFailure(miCopyToClipboardTitle);
        return false;
    }
}

bool TFormPainter::PasteFromBuffer(PMemBitmap source)
{
    try {
        TWaitCursor wait;
        // A null buffer and a picture under 8 pixels on either side are both thrown here and
        // reported as bad paste data.
        if (!source || source->Width() < 8 || source->Height() < 8)
            throw _TK::ALogicError();
        PMemBitmap copy = CreateMemBitmap();
        AssignMemBitmap(source, copy);
        TakeNewPicture(copy, 1);
        return true;
    } catch (...) {
        ReportCommandFailure(miPasteFromBufferTitle, {.format = miPasteBadData});
        return false;
    }
}

bool TFormPainter::PasteFromClipboard()
{
    try {
        TWaitCursor wait;
        PMemBitmap bitmap = CreateMemBitmap();
        ::PasteFromClipboard(bitmap);
        // A pasted picture is taken like a loaded one: through TakeNewPicture it empties undo and
        // redo and is shown at the dsS0100 display size.
        TakeNewPicture(bitmap, 1);
        return true;
    } catch (...) {
        ReportCommandFailure(miPasteFromClipboardTitle, {.format = miPasteBadData});
        return false;
    }
}
