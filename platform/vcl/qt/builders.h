// The builders every form makes its controls with: each makes one control on its parent with its
// component name (the form's stored state and the tests find controls by it; an empty name leaves it
// unnamed) and places it in one of three ways:
// - at a rectangle (`QRect`), the class library's Left, Top, Width and Height;
// - at a point (`QPoint`) in the control's natural size (the class library's AutoSize);
// - at a fixed size (`QSize`) or with no geometry at all, for a layout to place.
#pragma once

#include "platform/vcl/qt/button.h"
#include "platform/vcl/qt/forms.h"
#include "platform/vcl/qt/panel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <tuple>

namespace Vcl {

// The class library's combo box styles: an edit with a list, or a list alone.
enum TComboBoxStyle { csDropDown, csDropDownList };

TButton* NewButton(QWidget* parent, const char* name, const QString& caption, const QRect& bounds);
TButton* NewButton(QWidget* parent, const char* name, const QString& caption, QSize size);

// A dialog's OK button ("ButtonOk": the default button, modal result mrOk) and Cancel button
// ("ButtonCancel": pressed by Escape, modal result mrCancel), placed as NewButton places them.
template <class Geometry>
TButton* NewOkButton(QWidget* parent, const Geometry& geometry)
{
    TButton* button = NewButton(parent, "ButtonOk", QStringLiteral("OK"), geometry);
    button->SetDefault(true);
    button->SetModalResult(mrOk);
    return button;
}
template <class Geometry>
TButton* NewCancelButton(QWidget* parent, const Geometry& geometry)
{
    TButton* button = NewButton(parent, "ButtonCancel", QStringLiteral("Cancel"), geometry);
    button->SetCancel(true);
    button->SetModalResult(mrCancel);
    return button;
}

QLabel* NewLabel(QWidget* parent, const char* name, const QString& caption = {});
QLabel* NewLabel(QWidget* parent, const char* name, const QString& caption, QPoint at);
QLabel* NewLabel(QWidget* parent, const char* name, const QString& caption, const QRect& bounds);

QCheckBox* NewCheckBox(QWidget* parent, const char* name, const QString& caption, QPoint at);
QRadioButton* NewRadioButton(QWidget* parent, const char* name, const QString& caption, QPoint at);

QLineEdit* NewEdit(QWidget* parent, const char* name, const QRect& bounds, const QString& text = {});

// An editable combo box keeps to the class library's: what is typed is never completed from the list
// nor added to it by Enter (the form decides what the list holds). A height of 0 takes the box's own
// height for its font, as the class library sizes combo boxes; an empty rectangle leaves the box unplaced.
QComboBox* NewComboBox(QWidget* parent, const char* name, const QRect& bounds, TComboBoxStyle style);

// A panel with no bevel by default, unlike the panel's own constructor.
TPanel* NewPanel(QWidget* parent, const char* name, TBevelCut outer = bvNone, TBevelCut inner = bvNone);
TPanel* NewPanel(QWidget* parent, const char* name, const QRect& bounds, TBevelCut outer = bvNone,
                 TBevelCut inner = bvNone);

// The button row at the bottom of a dialog, as the class library aligns it: a panel without bevel of the
// given height and border width ("PanelBottom"), its client space on the left ("PanelBottomClient") and,
// at its right, a panel without bevel of the given width that holds the buttons ("PanelBottomRight"); in
// that order. The caller puts the row at the bottom of its form.
std::tuple<TPanel*, TPanel*, TPanel*> MakeButtonRow(QWidget* parent, int height, int borderWidth, int rightWidth);

} // namespace Vcl
