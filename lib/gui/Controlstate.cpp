/*
 * Saves and restores the state of window controls in a record store, using each control's object
 * name as the section. It covers a combo box's history as a counted list of strings, a form's
 * window state, bounds and font, and list-view column widths under the section "columns". Text
 * passes to and from the store as byte strings through the Sjis conversion helpers. Reading checks
 * stored values before applying them: the form rectangle is moved onto the screen area beside the
 * taskbar, and oversized sides and font heights are ignored. Column widths that are not positive
 * are replaced by a default, and huge ones are capped.
 */
#include "lib/gui/Controlstate.h"

#include "lib/Stringlist.h"
#include "platform/vcl/qt/forms.h"
#include "platform/vcl/qt/input.h"
#include "platform/vcl/qt/listview.h"
#include "platform/vcl/qt/qtext.h"
#include "platform/win32/gui.h"

#include <QComboBox>
#include <QFont>
#include <QPalette>
#include <QSignalBlocker>

#include <algorithm>
#include <cstdint>

#include <string>
#include <vector>

namespace {

std::string sectionOf(const QObject& control)
{
    return control.objectName().toStdString();
}

// A text the conversion rejects gives an empty string. ReadComboHistory skips empty items, and
// WriteComboHistory writes nothing when the current text gives one.
std::string sjis(const QString& text)
{
    std::string out;
    return QStringToSjis(text, out) ? out : std::string();
}

// The font of a form as the class library describes it.
struct AFontState {
    int height;
    std::string name;
    int charSet;
    bool bold, italic, underline, strikeOut;
    int color;
};

// A stored side longer than a window may be on the display, or a font taller than this many pixels, is
// damage: such a placement or font height is not applied.
constexpr std::int64_t kMaxFormSide = 32767;
constexpr std::int32_t kMaxFontPixels = 1000;

constexpr int kShiftJisCharSet = 128;
constexpr int kDefaultCharSet = 1;

AFontState fontState(const Vcl::TForm& form)
{
    QFont f = form.font();
    AFontState s;
    // Heights are kept as negative pixel counts. A font sized in points is converted at the form's
    // vertical DPI: 9 pt at 96 DPI gives 9 * 96 / 72 + 0.5 = 12.5, cut to 12, so -12.
    s.height = f.pixelSize() > 0 ? -f.pixelSize() : -static_cast<int>(f.pointSizeF() * form.logicalDpiY() / 72.0 + 0.5);
    s.name = sjis(f.family());
    // Only a non-empty family that fails conversion is marked with the default set; every other
    // case, an empty family included, gets kShiftJisCharSet.
    s.charSet = s.name.empty() && !f.family().isEmpty() ? kDefaultCharSet : kShiftJisCharSet;
    s.bold = f.bold();
    s.italic = f.italic();
    s.underline = f.underline();
    s.strikeOut = f.strikeOut();
    QColor c = form.palette().color(QPalette::WindowText);
    // Red goes in the low byte and blue in the third, so pure blue packs to 0xFF0000.
    s.color = c.red() | (c.green() << 8) | (c.blue() << 16);
    return s;
}

void applyFont(Vcl::TForm& form, const AFontState& s)
{
    QFont f = form.font();
    QString family;
    if (!s.name.empty() && QStringFromSjis(s.name, family))
        f.setFamily(family);
    // Either sign is taken as a pixel size. Zero, or a height beyond kMaxFontPixels, leaves the
    // form's size as it was.
    if (s.height < 0 && s.height >= -kMaxFontPixels)
        f.setPixelSize(-s.height);
    else if (s.height > 0 && s.height <= kMaxFontPixels)
        f.setPixelSize(s.height);
    f.setBold(s.bold);
    f.setItalic(s.italic);
    f.setUnderline(s.underline);
    f.setStrikeOut(s.strikeOut);
    form.setFont(f);
    QPalette p = form.palette();
    // The colour is unpacked in the order fontState packed it; bits above the third byte are
    // ignored.
    p.setColor(QPalette::WindowText, QColor(s.color & 0xFF, (s.color >> 8) & 0xFF, (s.color >> 16) & 0xFF));
    form.setPalette(p);
}

} // namespace

bool ReadComboHistory(_TK::ARecordBase& store, QComboBox& combo, int maximum)
{
    // Only the list is replaced: the box keeps its text, no item becomes current, and no change is
    // signalled (Qt would clear the text and make the first item added current).
    const QSignalBlocker quiet(&combo);
    // The text is taken before clear() and put back afterwards, but only for an editable box.
    const QString text = combo.currentText();
    combo.clear();
    const std::string section = sectionOf(combo);
    uint32_t count = store.ReadStringCount(section.c_str());
    int added = 0;
    // Empty stored items are skipped and do not count toward maximum. A maximum of 0 or less loads
    // nothing.
    for (uint32_t i = 0; i < count && added < maximum; ++i) {
        std::string item = store.ReadStringItem(section.c_str(), i, "");
        if (item.empty())
            continue;
        combo.addItem(QStringFromSjisLossy(item));
        ++added;
    }
    combo.setCurrentIndex(-1);
    if (combo.isEditable())
        combo.setEditText(text);
    return true;
}

bool WriteComboHistory(_TK::ARecordBase& store, const QComboBox& combo, int maximum)
{
    // When the current text is empty or fails conversion, nothing is written and the stored
    // history stays as it was.
    const std::string text = sjis(combo.currentText());
    if (text.empty())
        return true;
    std::vector<std::string> items;
    for (int i = 0; i < combo.count(); ++i)
        items.push_back(sjis(combo.itemText(i)));
    // Only the first entry equal to the text moves to the front. With items b, a, c and text a,
    // the list becomes a, b, c.
    for (auto it = items.begin(); it != items.end(); ++it)
        if (*it == text) {
            items.erase(it);
            break;
        }
    items.insert(items.begin(), text);
    // A negative maximum counts as 0, and then a count of 0 is still written.
    while (items.size() > static_cast<std::size_t>(std::max(maximum, 0)))
        items.pop_back();
    const std::string section = sectionOf(combo);
    // The count is written first, and the first failed write ends the call with false.
    if (!store.WriteStringCount(section.c_str(), static_cast<uint32_t>(items.size())))
        return false;
    for (std::size_t i = 0; i < items.size(); ++i)
        if (!store.WriteStringItem(section.c_str(), static_cast<uint32_t>(i), items[i].c_str()))
            return false;
    return true;
}

bool WriteFormPlacement(_TK::ARecordBase& store, const Vcl::TForm& form)
{
    const std::string section = sectionOf(form);
    const char* s = section.c_str();
    // States are stored as 1 normal, 2 minimised and 3 maximised. Bounds are written only for a
    // normal form, as right and bottom edges rather than width and height.
    int state = form.WindowState() == Vcl::wsMinimized ? 2 : form.WindowState() == Vcl::wsMaximized ? 3 : 1;
    if (!store.WriteInteger(s, "window state", state))
        return false;
    if (state == 1) {
        if (!store.WriteInteger(s, "window left", form.Left()) || !store.WriteInteger(s, "window top", form.Top()) ||
            !store.WriteInteger(s, "window right", form.Left() + form.Width()) ||
            !store.WriteInteger(s, "window bottom", form.Top() + form.Height()))
            return false;
    }
    // The font writes are not checked; the result reflects only the state and bounds writes.
    AFontState f = fontState(form);
    store.WriteInteger(s, "font height", f.height);
    store.WriteString(s, "font name", f.name.c_str());
    store.WriteInteger(s, "font set", f.charSet);
    store.WriteBool(s, "font bold", f.bold);
    store.WriteBool(s, "font italic", f.italic);
    store.WriteBool(s, "font underline", f.underline);
    store.WriteBool(s, "font strikeout", f.strikeOut);
    store.WriteInteger(s, "font color", f.color);
    return true;
}

bool ReadFormPlacement(_TK::ARecordBase& store, Vcl::TForm& form, bool withFont)
{
    const std::string section = sectionOf(form);
    const char* s = section.c_str();
    // In 64 bits: the stored corners are outside input, and moving them must not overflow.
    std::int64_t l = store.ReadInteger(s, "window left", 0);
    std::int64_t t = store.ReadInteger(s, "window top", 0);
    std::int64_t r = store.ReadInteger(s, "window right", form.Width());
    std::int64_t b = store.ReadInteger(s, "window bottom", form.Height());
    if (l != r) {
        APPBARDATA bar{};
        bar.cbSize = 36;
        // If the taskbar position cannot be read, or its edge is none of the four, the call
        // returns false before the window state and font are applied.
        if (!SHAppBarMessage(ABM_GETTASKBARPOS, &bar))
            return false;
        // The usable area is the primary screen minus the taskbar's side. A bottom taskbar whose
        // top is at 1040 on a 1920 by 1080 screen gives bottom 1040.
        int left = 0, top = 0, right = GetSystemMetrics(SM_CXSCREEN), bottom = GetSystemMetrics(SM_CYSCREEN);
        switch (bar.uEdge) {
        case ABE_LEFT:
            left = bar.rc.right;
            break;
        case ABE_TOP:
            top = bar.rc.bottom;
            break;
        case ABE_RIGHT:
            right = bar.rc.left;
            break;
        case ABE_BOTTOM:
            bottom = bar.rc.top;
            break;
        default:
            return false;
        }
        // A stored rectangle turned inside out, or larger than any window, is damage: it is not applied.
        if (r >= l && b >= t && r - l <= kMaxFormSide && b - t <= kMaxFormSide) {
            // The rectangle is shifted, not shrunk: with right 1040, l 900 and r 1100, it moves to
            // l 840 and r 1040. The near edges are checked after the far ones, so a rectangle
            // larger than the area ends up aligned to its left and top.
            if (r > right) {
                l -= r - right;
                r = right;
            }
            if (l < left) {
                r += left - l;
                l = left;
            }
            if (b > bottom) {
                t -= b - bottom;
                b = bottom;
            }
            if (t < top) {
                b += top - t;
                t = top;
            }
            form.SetBounds(static_cast<int>(l), static_cast<int>(t), static_cast<int>(r - l), static_cast<int>(b - t));
        }
    }
    int state = store.ReadInteger(s, "window state", 1);
    // A modal dialog restored minimised would block the program out of sight: it opens normal.
    if (state == 2 && (form.Modal() || form.windowModality() != Qt::NonModal))
        state = 1;
    // A stored state other than 2 or 3 opens the form as normal.
    form.SetWindowState(state == 2 ? Vcl::wsMinimized : state == 3 ? Vcl::wsMaximized : Vcl::wsNormal);
    if (!withFont)
        return true;
    // Each stored font value falls back to the form's current one, and an empty stored name keeps
    // the current family.
    AFontState f = fontState(form);
    f.charSet = store.ReadInteger(s, "font set", f.charSet);
    std::string name = store.ReadString(s, "font name", f.name.c_str());
    if (!name.empty())
        f.name = name;
    f.height = store.ReadInteger(s, "font height", f.height);
    f.bold = store.ReadBool(s, "font bold", f.bold);
    f.italic = store.ReadBool(s, "font italic", f.italic);
    f.underline = store.ReadBool(s, "font underline", f.underline);
    f.strikeOut = store.ReadBool(s, "font strikeout", f.strikeOut);
    f.color = store.ReadInteger(s, "font color", f.color);
    applyFont(form, f);
    return true;
}

std::int32_t StoredColumnWidth(std::int32_t stored, std::int32_t defaultWidth)
{
    // Wider than any screen: a damaged value.
    constexpr std::int32_t kMaxColumnWidth = 2000;
    if (stored <= 0)
        return defaultWidth;
    // A stored 0 gives the default, and a stored 2500 gives 2000.
    return std::min(stored, kMaxColumnWidth);
}

namespace {

// The value name of the n-th stored column width: two decimal digits.
std::string columnValueName(int n)
{
    // Only the last two decimal digits of n count, so column 105 uses the value name "05".
    const char digits[3] = {char('0' + n / 10 % 10), char('0' + n % 10), 0};
    return digits;
}

} // namespace

int ReadColumnWidths(_TK::ARecordBase& store, Vcl::TListView& list, int first)
{
    // first advances with each column. Several list views can share the section if each call is
    // given the previous call's return value.
    for (int c = 0; c < list.columnCount(); ++c, ++first) {
        const std::int32_t made = list.ColumnWidth(c);
        // The column's current width serves both as the default for the read and as the fallback
        // when the stored width is not positive.
        list.SetColumnWidth(c, StoredColumnWidth(store.ReadInteger("columns", columnValueName(first).c_str(), made), made));
    }
    return first;
}

int WriteColumnWidths(_TK::ARecordBase& store, const Vcl::TListView& list, int first)
{
    for (int c = 0; c < list.columnCount(); ++c, ++first)
        store.WriteInteger("columns", columnValueName(first).c_str(), list.ColumnWidth(c));
    return first;
}
