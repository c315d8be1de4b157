// The colour picker: a modal dialog that offers the 16 basic colours, the 416 named colours and free red,
// green and blue sliders, and returns the colour chosen. The swatch at the top always shows the current
// colour; at most one of the two lists has a selected item: the row that chose the colour, none once the
// user moves a slider.
#pragma once

#include "lib/Containers.h"
#include "lib/Mstring.h"
#include "platform/vcl/qt/forms.h"
#include "platform/vcl/qt/pagecontrol.h"
#include "ui/colorpicker/ColorTables.h"

class QLabel;
class QPainter;

namespace Vcl {
class TButton;
class TListBox;
class TPanel;
class TTrackBar;
} // namespace Vcl

class TFormColorSelection : public Vcl::TForm {
public:
    // One row of a colour list: its name (Shift-JIS) and its value.
    class AColor {
    public:
        AColor(const AMString& name, TColor value) : Name(name), Value(value) {}
        AMString Name;
        TColor Value;
    };
    using AColors = _TK::_CVec<_TK::ASharedPtr<AColor>>;

    explicit TFormColorSelection(QWidget* owner);
    ~TFormColorSelection() override;

    // Shows the picker preset to `color`, with fonts and buttons sized to the owner's font. On OK the
    // chosen colour goes to `color` and the result is true; Cancel, closing or any failure give false and
    // leave `color` as it was.
    static bool Execute(QWidget* owner, TColor& color);

    // Makes a colour current: the swatch shows it and the sliders move to its red, green and blue bytes
    // (each slider that moves recomposes the colour from the sliders); the lists' selections stay.
    void SetColor(TColor color);
    TColor GetColor() const { return selectedColor_; }

    // The scale of the buttons for an owner's font: the ratio of the two class-library font heights as
    // magnitudes (heights given one as character and one as cell height would otherwise make it negative),
    // 1 when either height is unknown (0).
    static double FontRatio(int ownerHeight, int designHeight);

    Vcl::TPanel* PanelClient;
    Vcl::TPanel* PanelClientTop;
    Vcl::TPageControl* PageControl;
    QWidget* SheetBasic;
    Vcl::TListBox* ListBasic;
    QWidget* SheetExtension;
    Vcl::TListBox* ListExtension;
    QWidget* SheetRGB;
    Vcl::TPanel* PanelRGBClient;
    QLabel* LabelR;
    Vcl::TTrackBar* TrackBarR;
    QLabel* LabelG;
    Vcl::TTrackBar* TrackBarG;
    QLabel* LabelB;
    Vcl::TTrackBar* TrackBarB;
    Vcl::TPanel* PanelBottom;
    Vcl::TPanel* PanelBottomClient;
    Vcl::TPanel* PanelBottomRight;
    Vcl::TButton* ButtonOk;
    Vcl::TButton* ButtonCancel;

    // The rows of the two lists in table order: item i of a list is entry i of its vector.
    AColors BasicColors;
    AColors NamedColors;

    void FormCreate();
    void FormShow();
    void ListBasicClick();
    void ListExtensionClick();
    void TrackBarRChange();
    void ListBasicDrawItem(int index, QPainter& canvas, const QRect& rect, bool selected);
    void ListExtensionDrawItem(int index, QPainter& canvas, const QRect& rect, bool selected);

private:
    void InitColorTables();
    // Sizes fonts, buttons and list items to the owner's font.
    void FitToFont(const QFont& ownerFont);
    // Shows the list's page with the first row of the selected colour on top, selected and clicked; false
    // when the list does not hold the colour.
    bool ShowFirstRow(QWidget* sheet, Vcl::TListBox* list, const AColors& colors);
    // A click in a list: the colour of its selected row becomes current, the other list loses its selection.
    void SelectListColor(const Vcl::TListBox* list, const AColors& colors, Vcl::TListBox* other);

    TColor selectedColor_ = -1;
    // True while SetColor moves the bars: their changes then keep the lists' selections.
    bool followingColor_ = false;
};
