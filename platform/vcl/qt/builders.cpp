/*
 * Builds the controls of forms. Each builder creates its widget on the given parent, which then
 * owns it through Qt's parent and child tree, names it with named, and places it with placed,
 * autoSized or a fixed size. The helpers hand back the control they were given, so these steps
 * chain in one expression. The combo box and button row builders add the class library's behaviour
 * on top.
 */
#include "platform/vcl/qt/builders.h"

#include <QHBoxLayout>

namespace Vcl {

namespace {

template <class TControl>
TControl* named(TControl* control, const char* name)
{
    // A null or empty name leaves the object name untouched.
    if (name && *name)
        control->setObjectName(QString::fromLatin1(name));
    return control;
}

template <class TControl>
TControl* placed(TControl* control, const QRect& bounds)
{
    control->setGeometry(bounds);
    return control;
}

template <class TControl>
TControl* autoSized(TControl* control, QPoint at)
{
    control->move(at);
    // Moving first and sizing second keeps the point as the top-left corner while the control
    // takes its size hint.
    control->adjustSize();
    return control;
}

} // namespace

TButton* NewButton(QWidget* parent, const char* name, const QString& caption, const QRect& bounds)
{
    return placed(named(new TButton(caption, parent), name), bounds);
}

TButton* NewButton(QWidget* parent, const char* name, const QString& caption, QSize size)
{
    auto* button = named(new TButton(caption, parent), name);
    button->setFixedSize(size);
    return button;
}

QLabel* NewLabel(QWidget* parent, const char* name, const QString& caption)
{
    return named(new QLabel(caption, parent), name);
}

QLabel* NewLabel(QWidget* parent, const char* name, const QString& caption, QPoint at)
{
    return autoSized(NewLabel(parent, name, caption), at);
}

QLabel* NewLabel(QWidget* parent, const char* name, const QString& caption, const QRect& bounds)
{
    return placed(NewLabel(parent, name, caption), bounds);
}

QCheckBox* NewCheckBox(QWidget* parent, const char* name, const QString& caption, QPoint at)
{
    return autoSized(named(new QCheckBox(caption, parent), name), at);
}

QRadioButton* NewRadioButton(QWidget* parent, const char* name, const QString& caption, QPoint at)
{
    return autoSized(named(new QRadioButton(caption, parent), name), at);
}

QLineEdit* NewEdit(QWidget* parent, const char* name, const QRect& bounds, const QString& text)
{
    return placed(named(new QLineEdit(text, parent), name), bounds);
}

QComboBox* NewComboBox(QWidget* parent, const char* name, const QRect& bounds, TComboBoxStyle style)
{
    auto* combo = named(new QComboBox(parent), name);
    if (style == csDropDown) {
        combo->setEditable(true);
        // Without this, Enter would add the typed text to the list as a new item.
        combo->setInsertPolicy(QComboBox::NoInsert);
        // With no completer, typed text is not completed from the list's items.
        combo->setCompleter(nullptr);
    }
    // A null rectangle (0 wide and 0 high) leaves the box for a layout, while a rectangle 120 wide
    // and 0 high is placed 120 wide at the box's hinted height.
    if (bounds.isNull())
        return combo;
    QRect r = bounds;
    if (r.height() == 0)
        r.setHeight(combo->sizeHint().height());
    return placed(combo, r);
}

TPanel* NewPanel(QWidget* parent, const char* name, TBevelCut outer, TBevelCut inner)
{
    return named(new TPanel(parent, outer, inner), name);
}

TPanel* NewPanel(QWidget* parent, const char* name, const QRect& bounds, TBevelCut outer, TBevelCut inner)
{
    return placed(NewPanel(parent, name, outer, inner), bounds);
}

std::tuple<TPanel*, TPanel*, TPanel*> MakeButtonRow(QWidget* parent, int height, int borderWidth, int rightWidth)
{
    auto* row = NewPanel(parent, "PanelBottom");
    row->SetBorderWidth(borderWidth);
    row->setFixedHeight(height);
    auto* client = NewPanel(row, "PanelBottomClient");
    auto* right = NewPanel(row, "PanelBottomRight");
    right->setFixedWidth(rightWidth);
    // The row's layout stretches the client panel over the width the fixed-width right panel
    // leaves, with no margin or gap between them.
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(client, 1);
    layout->addWidget(right);
    return {row, client, right};
}

} // namespace Vcl
