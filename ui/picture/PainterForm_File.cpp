// Loading a picture file into the window and writing it back.
#include "ui/picture/PainterForm.h"

#include "lib/Messagebox.h"
#include "lib/Sjistext.h"
#include "picture/Loadgraphics.h"
#include "picture/Waitcursor.h"
#include "platform/vcl/qt/application.h"
#include "platform/win32/exceptions.h"
#include "ui/picture/Picturefilename.h"

#include <new>

namespace {

enum class AFailureKind { Access, Compression, Format, MemoryManagement, Memory, Other };

// The kind of the failure being handled; the order of the catches is the order of the rows.
AFailureKind CurrentFailure()
{
    try {
        throw;
    } catch (const _TK::AIOError&) {
        return AFailureKind::Access;
    } catch (const _TK::ARuntimeError&) {
        return AFailureKind::Compression;
    } catch (const _TK::ALogicError&) {
        return AFailureKind::Format;
    } catch (const AKrdError&) {
        return AFailureKind::MemoryManagement;
    } catch (const std::bad_alloc&) {
        return AFailureKind::Memory;
    } catch (...) {
        return AFailureKind::Other;
    }
}

} // namespace

void TFormPainter::ShowOperationFailure(const AMString& title, const AFailureTexts& texts)
{
    AFailureKind kind = CurrentFailure();
    const AMString* own = kind == AFailureKind::Access        ? &texts.access
                          : kind == AFailureKind::Compression ? &texts.compression
                          : kind == AFailureKind::Format      ? &texts.format
                                                              : nullptr;
    if (own && !own->Empty()) {
        ShowMessageBox(Handle(), title + "\n" + *own, 4);
        return;
    }
    if (kind == AFailureKind::MemoryManagement) {
        ShowMessageBox(Handle(),
                       title + "\n" + _TK::SjisLiteral<u8"独自メモリー管理に問題が生じました。そのため処理を行えませんでした。">(),
                       5);
        return;
    }
    ShowMessageBox(Handle(),
                   title + "\n" +
                       (kind == AFailureKind::Memory
                            ? _TK::SjisLiteral<u8"メモリーの残り容量が足りません。そのため処理を行えませんでした。">()
                            : _TK::SjisLiteral<u8"システムリソースが足りません。そのため処理を行えませんでした。">()),
                   5);
    try {
        UpdateStatus();
    } catch (...) {
    }
}

bool TFormPainter::OpenFile(const AFileName& name)
{
    try {
        if (!LoadFile(name))
            return false;
        Manager->FileName = name;
        UpdateStatus();
        return true;
    } catch (...) {
        return false;
    }
}

bool TFormPainter::LoadFile(const AFileName& name)
{
    bool viewChanged = false;
    try {
        TWaitCursor wait;
        if (!IsPictureFileName(name))
            throw _TK::ALogicError();
        PMemBitmap bitmap = CreateMemBitmap();
        TColorMode mode = 0;
        LoadGraphicsFile(name, bitmap, &mode);
        PImageBuffer state(new AImageBuffer(bitmap, mode));
        viewChanged = true;
        FramePainter->SetPictureZoom(bitmap, dsS0100, false);
        UndoList.clear();
        RedoList.clear();
        HistoryTrimmed = false;
        Picture = state;
        UpdateStatus();
        PostMessageA(host_->PainterHostHandle(), WM_PAINTERCAPTION, static_cast<WPARAM>(WindowNumber),
                     reinterpret_cast<LPARAM>(this));
        return true;
    } catch (...) {
        // The view goes back to the picture the window still holds.
        if (viewChanged)
            ShowCurrentPicture();
        AFailureTexts texts;
        texts.access = FormatArg(_TK::SjisLiteral<u8"画像の読み込みに失敗しました。\n%s\n画像データにアクセスできません。">(),
                                 name.Text());
        texts.format = FormatArg(_TK::SjisLiteral<u8"画像の読み込みに失敗しました。\n%s\n画像データの構造を認識できません。\n"
                                                  u8"また、8 * 8 ピクセルより小さい画像を扱うこともできません。">(),
                                 name.Text());
        ShowOperationFailure(_TK::SjisLiteral<u8"<読み込み>">(), texts);
        return false;
    }
}
