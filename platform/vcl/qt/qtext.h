// Shift-JIS text at the Qt boundary. Widgets show and return QString; the program keeps Shift-JIS bytes.
#pragma once

#include <QString>

#include <string>
#include <string_view>

// Strict: false when the bytes do not convert both ways unchanged.
bool QStringFromSjis(std::string_view sjis, QString& text);
// For display only: a character that does not convert shows as "・".
QString QStringFromSjisLossy(std::string_view sjis);
// Strict: false when the text has characters outside the code page.
bool QStringToSjis(const QString& text, std::string& sjis);
