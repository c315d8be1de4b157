// Checks on screenshots of windows grabbed under the offscreen platform: a Japanese text is drawn with
// the program's gothic, which has a glyph for each of its characters, and leaves ink where it stands.
#pragma once

#include <QFontInfo>
#include <QImage>
#include <QRawFont>
#include <QRect>
#include <QString>

#include <gtest/gtest.h>

#include <cstdlib>

inline ::testing::AssertionResult DrawsJapanese(const QImage& shot, const QRect& area, const QFont& font,
                                                const QString& text)
{
    const QString family = QFontInfo(font).family();
    if (family != "IPAPGothic" && family != "IPAGothic")
        return ::testing::AssertionFailure() << "\"" << text.toStdString() << "\" is set in " << family.toStdString();
    const QRawFont raw = QRawFont::fromFont(font);
    for (char32_t c : text.toUcs4())
        if (c > 0x7F && !raw.supportsCharacter(c))
            return ::testing::AssertionFailure() << "no glyph for U+" << std::hex << unsigned(c);
    const QRect r = area.intersected(shot.rect());
    if (r.isEmpty())
        return ::testing::AssertionFailure() << "\"" << text.toStdString() << "\" lies outside the picture";
    // Ink: pixels clearly unlike the background at the area's top-left corner.
    const QRgb back = shot.pixel(r.topLeft());
    int ink = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            ink += std::abs(qGray(shot.pixel(x, y)) - qGray(back)) > 64;
    const int needed = 8 * static_cast<int>(text.size());
    if (ink < needed)
        return ::testing::AssertionFailure() << "\"" << text.toStdString() << "\" left " << ink << " ink pixels, "
                                             << needed << " expected";
    return ::testing::AssertionSuccess();
}
