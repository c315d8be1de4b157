// The English words a window shows: every text a user reads in it (labels, buttons, check and radio
// boxes, group titles, tab texts, combo-box items, header sections, the columns of tree views after the
// first, spin-box affixes, window titles), cut into runs of Latin letters; a run that is not a unit, a
// paper or file-format designation, a single letter, a file name's extension, or the English "OK" that
// the program's captions keep, is English.
// Texts that hold file names and paths (line edits, editable combo boxes, the first column of item views)
// are not read, nor the absolute paths in the other texts.
#pragma once

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSet>
#include <QSpinBox>
#include <QTabBar>
#include <QTextDocumentFragment>
#include <QToolButton>
#include <QTreeView>
#include <QWidget>

#include <string>
#include <vector>

struct AShownText {
    QString where; // the widget's class and name
    QString text;
    std::string Describe() const { return (where + QStringLiteral(": \"") + text + u'"').toStdString(); }
};

namespace english_texts {

inline QString Where(const QWidget* w)
{
    return QString::fromLatin1(w->metaObject()->className()) + u' ' + w->objectName();
}

// What a widget shows in letters, beside what its children show.
inline QStringList ShownTexts(const QWidget* w)
{
    QStringList texts;
    if (w->isWindow())
        texts << w->windowTitle();
    if (auto* label = qobject_cast<const QLabel*>(w))
        texts << (Qt::mightBeRichText(label->text()) ? QTextDocumentFragment::fromHtml(label->text()).toPlainText()
                                                     : label->text());
    if (auto* button = qobject_cast<const QAbstractButton*>(w)) {
        auto* tool = qobject_cast<const QToolButton*>(w);
        if (!tool || tool->toolButtonStyle() != Qt::ToolButtonIconOnly || tool->icon().isNull())
            texts << button->text();
    }
    if (auto* group = qobject_cast<const QGroupBox*>(w))
        texts << group->title();
    if (auto* tabs = qobject_cast<const QTabBar*>(w))
        for (int i = 0; i < tabs->count(); ++i)
            texts << tabs->tabText(i);
    if (auto* combo = qobject_cast<const QComboBox*>(w); combo && !combo->isEditable())
        for (int i = 0; i < combo->count(); ++i)
            texts << combo->itemText(i);
    if (auto* header = qobject_cast<const QHeaderView*>(w); header && header->model())
        for (int i = 0; i < header->count(); ++i)
            texts << header->model()->headerData(i, header->orientation()).toString();
    // The columns after the names (sizes, types, dates).
    if (auto* tree = qobject_cast<const QTreeView*>(w); tree && tree->model())
        for (int row = 0; row < tree->model()->rowCount(tree->rootIndex()); ++row)
            for (int column = 1; column < tree->model()->columnCount(tree->rootIndex()); ++column)
                if (!tree->isColumnHidden(column))
                    texts << tree->model()->index(row, column, tree->rootIndex()).data().toString();
    if (auto* spin = qobject_cast<const QSpinBox*>(w))
        texts << spin->prefix() << spin->suffix() << spin->specialValueText();
    if (auto* spin = qobject_cast<const QDoubleSpinBox*>(w))
        texts << spin->prefix() << spin->suffix() << spin->specialValueText();
    if (auto* edit = qobject_cast<const QLineEdit*>(w))
        texts << edit->placeholderText();
    texts.removeAll(QString());
    return texts;
}

// A run of letters that is no English word.
inline bool Allowed(const QString& text, qsizetype at, qsizetype length)
{
    static const QSet<QString> words = {
        // units
        QStringLiteral("mm"), QStringLiteral("cm"), QStringLiteral("in"), QStringLiteral("pt"),
        QStringLiteral("pc"), QStringLiteral("DD"), QStringLiteral("CC"), QStringLiteral("dpi"),
        QStringLiteral("px"), QStringLiteral("KiB"), QStringLiteral("MiB"), QStringLiteral("GiB"),
        // paper and file-format designations
        QStringLiteral("JIS"), QStringLiteral("ANSI"), QStringLiteral("PDF"), QStringLiteral("JPEG"),
        QStringLiteral("BMP"),
        // the English caption the program keeps
        QStringLiteral("OK"),
    };
    const QString run = text.mid(at, length);
    if (words.contains(run))
        return true;
    // A paper size (A4, ANSI A) or the x of a count or a size (2x3, 40 x 20).
    if (length == 1)
        return true;
    // A file name's extension (*.jpg).
    return at > 0 && text[at - 1] == u'.';
}

} // namespace english_texts

// The shown texts of the window and its children that hold an English word.
inline std::vector<AShownText> EnglishTexts(const QWidget& window)
{
    static const QRegularExpression path(QStringLiteral("(^|(?<=\\s))/\\S*"));
    static const QRegularExpression accelerator(QStringLiteral("\\(&.\\)|&(?=.)"));
    static const QRegularExpression letters(QStringLiteral("[A-Za-z]+"));
    QList<const QWidget*> widgets{&window};
    for (const QWidget* child : window.findChildren<QWidget*>())
        widgets << child;
    std::vector<AShownText> english;
    for (const QWidget* w : widgets)
        for (const QString& shown : english_texts::ShownTexts(w)) {
            QString text = shown;
            text.remove(path).remove(accelerator);
            for (auto runs = letters.globalMatch(text); runs.hasNext();) {
                const QRegularExpressionMatch run = runs.next();
                if (!english_texts::Allowed(text, run.capturedStart(), run.capturedLength())) {
                    english.push_back({english_texts::Where(w), shown});
                    break;
                }
            }
        }
    return english;
}
