#include "lib/Messagebox.h"

#include "lib/Appversion.h"
#include "lib/Filename.h"
#include "lib/Placement.h"
#include "lib/Sjistext.h"
#include "platform/win32/gui.h"

namespace {

struct ACaptionSuffix {
    AMString text;
    bool built = false;
};

ACaptionSuffix& suffix()
{
    static ACaptionSuffix s;
    return s;
}

const AMString& titleFor(UINT flags)
{
    switch (flags & MB_ICONMASK) {
    case MB_ICONHAND:
        return _TK::SjisLiteral<u8"エラー">();
    case MB_ICONEXCLAMATION:
        return _TK::SjisLiteral<u8"警告">();
    case MB_ICONASTERISK:
        return _TK::SjisLiteral<u8"情報">();
    case MB_ICONQUESTION:
    default:
        return _TK::SjisLiteral<u8"問い合わせ">();
    }
}

bool showHelp(HWND owner, const AMString& helpFile, UINT command)
{
    HWND help = 0;
    if (command == HH_DISPLAY_SEARCH) {
        HH_FTS_QUERY query{};
        query.cbStruct = 32;
        help = HtmlHelpA(owner, helpFile.CStr(), HH_DISPLAY_SEARCH, reinterpret_cast<std::uintptr_t>(&query));
    } else {
        help = HtmlHelpA(owner, helpFile.CStr(), HH_DISPLAY_TOC, 0);
    }
    if (!help)
        return false;
    PlaceWindow(help, owner, 11, true);
    return true;
}

} // namespace

int ShowMessageBox(HWND owner, const AMString& text, TMessageBoxKind kind)
{
    static const UINT flagsOf[] = {0x21, 0x24, 0x23, 0x40, 0x30, 0x10};
    if (kind > 5)
        return 0;
    const UINT flags = flagsOf[kind];
    const AMString& title = titleFor(flags);
    ReadMessageBoxCaption();
    AMString caption = title + suffix().text;
    return MessageBoxA(owner, text.CStr(), caption.CStr(), flags);
}

void ReadMessageBoxCaption()
{
    ACaptionSuffix& s = suffix();
    if (s.built)
        return;
    s.text = AMString(" [") + AAppVersion::Program().FileDescription() + AMString("]");
    s.built = true;
}

const AMString& MessageBoxCaptionSuffix()
{
    return suffix().text;
}

bool HelpContents(HWND owner, const AMString& helpFile)
{
    return showHelp(owner, helpFile, HH_DISPLAY_TOC);
}

bool HelpSearch(HWND owner, const AMString& helpFile)
{
    return showHelp(owner, helpFile, HH_DISPLAY_SEARCH);
}
