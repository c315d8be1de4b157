/*
 * Reports names that could not be opened, one box per name. ShownName turns a UTF-8 argument into
 * Shift-JIS one character at a time, and ReportUnusableNames maps every argument through it before
 * handing the list to ReportNamesNotOpened.
 */
#include "ui/main/UnusableNames.h"

#include "lib/Messagebox.h"
#include "platform/win32/codec.h"
#include "ui/main/PictureBatch.h"
#include "ui/services/Messagetext.h"

#include <QString>

std::string ShownName(const std::string& argument)
{
    std::string shown;
    const QString text = QString::fromUtf8(argument);
    for (qsizetype i = 0; i < text.size();) {
        // A surrogate pair is converted as one character, so a character outside the basic plane
        // yields a single "?"; a high surrogate at the end goes alone.
        const qsizetype length = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        std::string sjis;
        if (w32::Utf8ToCp932(text.mid(i, length).toStdString(), sjis))
            shown += sjis;
        else
            shown += '?';
        i += length;
    }
    return shown;
}

bool ReportUnusableNames(HWND owner, const std::vector<std::string>& arguments, std::size_t following)
{
    std::vector<std::string> names;
    for (const std::string& argument : arguments)
        names.push_back(ShownName(argument));
    return ReportNamesNotOpened(owner, names, following);
}

bool ReportNamesNotOpened(HWND owner, const std::vector<std::string>& names, std::size_t following)
{
    for (std::size_t i = 0; i < names.size(); ++i) {
        ShowMessageBox(owner, FormatArg(MessageText(miOpenFailed), AMString(names[i].c_str())), mkWarning);
        // With 2 names and following 0, the stop question comes after the first box only; with 1
        // name and following 3, it comes after that one.
        if (i + 1 < names.size() + following && AskStopBatch(owner, miLoadTitle))
            return true;
    }
    return false;
}
