#include "platform/vcl/qt/qtext.h"

#include "platform/win32/codec.h"

bool QStringFromSjis(std::string_view sjis, QString& text)
{
    std::string utf8;
    if (!w32::Cp932ToUtf8(sjis, utf8))
        return false;
    text = QString::fromStdString(utf8);
    return true;
}

QString QStringFromSjisLossy(std::string_view sjis)
{
    QString whole;
    if (QStringFromSjis(sjis, whole))
        return whole;
    // Convert character by character: a lead byte takes its trail byte with it.
    QString out;
    for (std::size_t i = 0; i < sjis.size();) {
        auto c = static_cast<unsigned char>(sjis[i]);
        std::size_t n = ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) && i + 1 < sjis.size() ? 2 : 1;
        QString piece;
        out += QStringFromSjis(sjis.substr(i, n), piece) ? piece : QStringLiteral(u"・");
        i += n;
    }
    return out;
}

bool QStringToSjis(const QString& text, std::string& sjis)
{
    return w32::Utf8ToCp932(text.toStdString(), sjis);
}
