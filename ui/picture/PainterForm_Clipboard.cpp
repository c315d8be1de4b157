// Copying the selection to the internal buffer or the clipboard, and pasting a picture from either.
#include "ui/picture/PainterForm.h"

#include "lib/Sjistext.h"
#include "picture/Clipboard.h"
#include "picture/Extractgraphics.h"
#include "picture/Waitcursor.h"
#include "platform/win32/exceptions.h"

#include <stdexcept>

namespace {

const AMString& PasteRefusedMessage()
{
    return _TK::SjisLiteral<u8"画像の読み込みに失敗しました。\n画像データの構造を認識できません。\n"
                            u8"また、8 * 8 ピクセルより小さい画像を扱うこともできません。">();
}

} // namespace

PMemBitmap TFormPainter::CopySelection()
{
    if (!Picture)
        throw std::runtime_error("no picture");
    const RECT& r = FramePainter->Region;
    PMemBitmap out = CreateMemBitmap();
    ExtractGraphics(Picture->GetBitmap(), out, r.left, r.top, r.right - r.left, r.bottom - r.top);
    return out;
}

bool TFormPainter::CopyToBuffer(PMemBitmap& out)
{
    try {
        TWaitCursor wait;
        out = CopySelection();
        return true;
    } catch (...) {
        ShowOperationFailure(_TK::SjisLiteral<u8"<バッファにコピー>">(), AFailureTexts());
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
        ShowOperationFailure(_TK::SjisLiteral<u8"<クリップボードにコピー>">(), AFailureTexts());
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
        AFailureTexts texts;
        texts.format = PasteRefusedMessage();
        ShowOperationFailure(_TK::SjisLiteral<u8"<バッファから貼り付け>">(), texts);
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
        AFailureTexts texts;
        texts.format = PasteRefusedMessage();
        ShowOperationFailure(_TK::SjisLiteral<u8"<クリップボードから貼り付け>">(), texts);
        return false;
    }
}
