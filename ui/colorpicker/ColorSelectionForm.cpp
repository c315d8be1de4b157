/*
 * Shows a colour picker with three pages: a list of basic colours, a list of named colours, and
 * red, green and blue sliders, with the current colour shown in the top panel. The constructor
 * builds the widgets and layouts, loads both colour tables into shared AColor lists and fills the
 * list boxes in table order. selectedColor_ is the shared state: SetColor, list clicks and slider
 * moves all write it. followingColor_ tells a slider move made by code from one made by the user.
 * Execute fits the dialog to the owner's font, sets the starting colour, runs it modally and
 * returns the colour only on OK. On show, the first matching list row is selected; failing that,
 * the slider page is shown.
 */
#include "ui/colorpicker/ColorSelectionForm.h"

#include "lib/Placement.h"
#include "lib/Sjistext.h"
#include "platform/vcl/qt/builders.h"
#include "platform/vcl/qt/input.h"
#include "platform/vcl/qt/listbox.h"
#include "platform/vcl/qt/panel.h"
#include "platform/vcl/qt/qtext.h"
#include "platform/vcl/qt/trackbar.h"
#include "platform/win32/gui.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>
#include <cstdlib>

namespace {

// TColor keeps red in the low byte, then green, then blue, as the slider code below reads it, so
// clNavy is blue 0x80.
constexpr TColor clNavy = 0x800000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clBlack = 0x000000;
// The swatch of a list item ends and its text begins at fixed places, whatever the font.
constexpr int kSwatchRight = 100;
constexpr int kTextLeft = 120;

// Either sign becomes a pixel size of the magnitude: -12 and 12 both give 12 px. Zero leaves the
// font as it is.
QFont withHeight(QFont font, int height)
{
    if (height < 0)
        font.setPixelSize(-height);
    else if (height > 0)
        font.setPixelSize(height);
    return font;
}

// One step per byte value of a channel, with a tick and a page step every 16.
Vcl::TTrackBar* newTrackBar(QWidget* parent)
{
    auto* bar = new Vcl::TTrackBar(parent);
    bar->SetRange(0, 255);
    bar->SetPosition(0);
    bar->SetPageSize(16);
    bar->SetFrequency(16);
    bar->setTickPosition(QSlider::TicksBelow);
    bar->setFixedHeight(45);
    return bar;
}

// A fixed-pitch font keeps captions such as "R = 0A ( 10)" aligned from bar to bar.
QLabel* newChannelLabel(const char* name, const char* caption, QWidget* parent)
{
    auto* label = Vcl::NewLabel(parent, name, QString::fromLatin1(caption));
    label->setFont(GothicFixedFont(-12));
    return label;
}

void drawColorItem(const TFormColorSelection::AColors& colors, int index, QPainter& canvas, const QRect& rect,
                   bool selected)
{
    // An index outside the list draws nothing, so the row is left blank.
    if (index < 0 || static_cast<size_t>(index) >= colors.size())
        return;
    const TFormColorSelection::AColor& entry = *colors[index];
    const TColor v = entry.Value;
    // The swatch runs from the row's left edge to x = 100; the rest of the row is navy when
    // selected and white otherwise.
    canvas.fillRect(QRect(rect.left(), rect.top(), kSwatchRight - rect.left(), rect.height()),
                    Vcl::QColorOfTColor(v));
    canvas.fillRect(QRect(kSwatchRight, rect.top(), rect.right() + 1 - kSwatchRight, rect.height()),
                    Vcl::QColorOfTColor(selected ? clNavy : clWhite));
    canvas.setPen(Vcl::QColorOfTColor(selected ? clWhite : clBlack));
    // The bytes are printed in R G B order, so a value of 0x0080FF shows "[FF 80 00]" before the
    // name.
    const QString text = QString::asprintf("[%02X %02X %02X]  ", v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF) +
                         QStringFromSjisLossy(entry.Name.CStr());
    // The width is held at 0 or above for rows that end left of the text start.
    canvas.drawText(QRect(kTextLeft, rect.top(), std::max(rect.right() + 1 - kTextLeft, 0), rect.height()),
                    Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
}

// Prefix "R = " and position 10 give "R = 0A ( 10)".
QString channelCaption(const char* prefix, int position)
{
    return QString::fromLatin1(prefix) + QString::asprintf("%02X (%3d)", position, position);
}

} // namespace

TFormColorSelection::TFormColorSelection(QWidget* owner) : TForm(owner, "TFormColorSelection")
{
    setObjectName(QStringLiteral("FormColorSelection"));
    setWindowTitle(QStringLiteral(u"色の選択"));
    setFont(GothicFont(-13));
    SetMinimumBounds(540, 420);
    SetBounds(Left(), Top(), 540, 420);

    PanelClient = Vcl::NewPanel(this, "PanelClient");
    PanelClientTop = Vcl::NewPanel(PanelClient, "PanelClientTop", Vcl::bvLowered, Vcl::bvRaised);
    PanelClientTop->setFixedHeight(26);
    PageControl = new Vcl::TPageControl(PanelClient, Vcl::tsButtons);

    SheetBasic = PageControl->AddPage(QStringLiteral(u"基本色"));
    ListBasic = new Vcl::TListBox(SheetBasic);
    SheetExtension = PageControl->AddPage(QStringLiteral(u"拡張色"));
    ListExtension = new Vcl::TListBox(SheetExtension);
    ListExtension->setFont(GothicFixedFont(-12));
    SheetRGB = PageControl->AddPage(QStringLiteral(u"任意色"));
    PanelRGBClient = Vcl::NewPanel(SheetRGB, "PanelRGBClient", Vcl::bvRaised);
    PanelRGBClient->SetBorderWidth(8);
    LabelR = newChannelLabel("LabelR", "R", PanelRGBClient);
    TrackBarR = newTrackBar(PanelRGBClient);
    LabelG = newChannelLabel("LabelG", "G", PanelRGBClient);
    TrackBarG = newTrackBar(PanelRGBClient);
    LabelB = newChannelLabel("LabelB", "B", PanelRGBClient);
    TrackBarB = newTrackBar(PanelRGBClient);
    PageControl->SetActivePage(SheetBasic);

    std::tie(PanelBottom, PanelBottomClient, PanelBottomRight) = Vcl::MakeButtonRow(this, 25, 2, 177);
    ButtonOk = Vcl::NewOkButton(PanelBottomRight, QRect(0, 0, 88, 21));
    ButtonCancel = Vcl::NewCancelButton(PanelBottomRight, QRect(88, 0, 88, 21));

    // Each sheet gets its zero-margin layout here, so the layout() calls below find one.
    for (QWidget* sheet : {SheetBasic, SheetExtension, SheetRGB}) {
        auto* l = new QVBoxLayout(sheet);
        l->setContentsMargins(0, 0, 0, 0);
    }
    SheetBasic->layout()->addWidget(ListBasic);
    SheetExtension->layout()->addWidget(ListExtension);
    SheetRGB->layout()->addWidget(PanelRGBClient);
    auto* rgb = new QVBoxLayout(PanelRGBClient);
    rgb->setContentsMargins(0, 0, 0, 0);
    rgb->setSpacing(0);
    for (QWidget* w : std::initializer_list<QWidget*>{LabelR, TrackBarR, LabelG, TrackBarG, LabelB, TrackBarB})
        rgb->addWidget(w);
    rgb->addStretch(1);

    auto* client = new QVBoxLayout(PanelClient);
    client->setContentsMargins(0, 0, 0, 0);
    client->setSpacing(0);
    client->addWidget(PanelClientTop);
    client->addWidget(PageControl, 1);
    auto* form = new QVBoxLayout(this);
    form->setContentsMargins(4, 4, 4, 4);
    form->setSpacing(0);
    form->addWidget(PanelClient, 1);
    form->addWidget(PanelBottom);

    // Both lists are drawn by the owner; row i stands for entry i of its colour vector.
    ListBasic->OnClick = [this] { ListBasicClick(); };
    ListBasic->OnDrawItem = [this](int i, QPainter& c, const QRect& r, bool s) { ListBasicDrawItem(i, c, r, s); };
    ListExtension->OnClick = [this] { ListExtensionClick(); };
    ListExtension->OnDrawItem = [this](int i, QPainter& c, const QRect& r, bool s) {
        ListExtensionDrawItem(i, c, r, s);
    };
    // All three bars share one handler, because it reads every bar again.
    for (Vcl::TTrackBar* bar : {TrackBarR, TrackBarG, TrackBarB})
        connect(bar, &QSlider::valueChanged, this, [this](int) { TrackBarRChange(); });
    connect(this, &TForm::Shown, this, [this] { FormShow(); });

    try {
        InitColorTables();
    } catch (...) {
        // The dialog still works with the rows built so far.
        MessageBoxA(Handle(), _TK::SjisLiteral<u8"初期化エラー">().CStr(), _TK::SjisLiteral<u8"色の選択">().CStr(),
                    MB_OK | MB_ICONHAND);
    }
    // Runs even after a failed table load, so the lists show whatever rows were loaded.
    FormCreate();
}

TFormColorSelection::~TFormColorSelection() = default;

void TFormColorSelection::InitColorTables()
{
    // Names are stored as Shift-JIS converted from UTF-8 and converted back for display.
    for (const AColorTableRow& row : BasicColorTable)
        BasicColors.push_back(_TK::ASharedPtr<AColor>(new AColor(_TK::SjisFromUtf8(row.name), row.Value())));
    for (const AColorTableRow& row : NamedColorTable)
        NamedColors.push_back(_TK::ASharedPtr<AColor>(new AColor(_TK::SjisFromUtf8(row.name), row.Value())));
}

void TFormColorSelection::FormCreate()
{
    for (const auto& c : BasicColors)
        ListBasic->addItem(QStringFromSjisLossy(c->Name.CStr()));
    for (const auto& c : NamedColors)
        ListExtension->addItem(QStringFromSjisLossy(c->Name.CStr()));
}

bool TFormColorSelection::Execute(QWidget* owner, TColor& color)
{
    // Any exception while building or running the dialog returns false and leaves color unchanged.
    try {
        _TK::ASharedPtr<TFormColorSelection> dialog(new TFormColorSelection(owner));
        dialog->FitToFont(owner ? owner->font() : dialog->font());
        dialog->SetColor(color);
        // color is written only when the dialog ends with OK.
        if (dialog->ShowModal() != Vcl::mrOk)
            return false;
        color = dialog->GetColor();
        return true;
    } catch (...) {
        return false;
    }
}

double TFormColorSelection::FontRatio(int ownerHeight, int designHeight)
{
    // A ratio of 0 or below would leave buttons nobody can see.
    if (ownerHeight == 0 || designHeight == 0)
        return 1.0;
    // Heights may be negative pixel sizes, so magnitudes are compared. For example, an owner
    // height of -16 against a design height of -13 gives about 1.23.
    return static_cast<double>(std::abs(ownerHeight)) / std::abs(designHeight);
}

void TFormColorSelection::FitToFont(const QFont& ownerFont)
{
    const int ownerHeight = FontHeight(ownerFont);
    // The ratio is taken from the dialog's own font before setFont replaces it; taken after, it
    // would compare the owner's font with itself and always give 1.
    const double ratio = FontRatio(ownerHeight, FontHeight(font()));

    setFont(ownerFont);
    ListBasic->setFont(withHeight(ListBasic->font(), ownerHeight));
    ListExtension->setFont(withHeight(ListExtension->font(), ownerHeight));
    for (QLabel* label : {LabelR, LabelG, LabelB})
        label->setFont(withHeight(label->font(), ownerHeight));

    // The buttons are rescaled from their current size. At ratio 1.23, 88 by 21 becomes 108 by 25,
    // with Cancel placed just right of OK and the panel two buttons wide.
    const int width = static_cast<int>(ButtonOk->width() * ratio);
    const int height = static_cast<int>(ButtonOk->height() * ratio);
    ButtonOk->setGeometry(0, 0, width, height);
    ButtonCancel->setGeometry(width, 0, width, height);
    PanelBottomRight->setFixedWidth(2 * width);
    PanelBottom->setFixedHeight(height + 2 * PanelBottom->BorderWidth());

    // Only a negative (pixel) font height gives a usable value: -16 gives 17. A positive height
    // leaves the item height as it is.
    const int itemHeight = 1 - FontHeight(font());
    if (itemHeight >= 1) {
        ListBasic->SetItemHeight(itemHeight);
        ListExtension->SetItemHeight(itemHeight);
    }
}

void TFormColorSelection::SetColor(TColor color)
{
    selectedColor_ = color;
    PanelClientTop->SetColor(color);
    // Each bar that moves recomposes the colour from the bars as they stand. Bars moved here follow a
    // chosen colour, so the row that chose it stays selected.
    const bool wasFollowing = followingColor_;
    followingColor_ = true;
    TrackBarR->SetPosition(color & 0xFF);
    TrackBarG->SetPosition((color >> 8) & 0xFF);
    TrackBarB->SetPosition((color >> 16) & 0xFF);
    // The previous flag is restored rather than cleared, so a call made while it is already set
    // leaves it set.
    followingColor_ = wasFollowing;
}

void TFormColorSelection::FormShow()
{
    PlaceWindow(Handle(), 0, 11, true);
    // A selected colour of -1 is replaced by black before rows are matched.
    if (selectedColor_ == -1)
        SetColor(0);
    // The first row of the colour, basic before named; else the sliders.
    if (ShowFirstRow(SheetBasic, ListBasic, BasicColors) || ShowFirstRow(SheetExtension, ListExtension, NamedColors))
        return;
    // No row holds the colour, so the slider page is shown. The direct call refreshes the captions
    // and clears both list selections even when no bar moved.
    PageControl->SetActivePage(SheetRGB);
    TrackBarRChange();
}

bool TFormColorSelection::ShowFirstRow(QWidget* sheet, Vcl::TListBox* list, const AColors& colors)
{
    // Only the first matching row is chosen. Calling OnClick runs the same path as a user click,
    // which sets the colour again and clears the other list.
    for (size_t i = 0; i < colors.size(); ++i) {
        if (colors[i]->Value != selectedColor_)
            continue;
        PageControl->SetActivePage(sheet);
        list->setFocus();
        list->SetTopIndex(static_cast<int>(i));
        list->SetItemIndex(static_cast<int>(i));
        list->OnClick();
        return true;
    }
    return false;
}

void TFormColorSelection::ListBasicClick()
{
    SelectListColor(ListBasic, BasicColors, ListExtension);
}

void TFormColorSelection::ListExtensionClick()
{
    SelectListColor(ListExtension, NamedColors, ListBasic);
}

void TFormColorSelection::SelectListColor(const Vcl::TListBox* list, const AColors& colors, Vcl::TListBox* other)
{
    const int i = list->ItemIndex();
    // An index of -1 (nothing selected) or one past the list is ignored.
    if (i < 0 || static_cast<size_t>(i) >= colors.size())
        return;
    SetColor(colors[i]->Value);
    // Clearing the other list after SetColor keeps a row selected in at most one list.
    other->SetItemIndex(-1);
}

void TFormColorSelection::TrackBarRChange()
{
    const int r = TrackBarR->Position();
    const int g = TrackBarG->Position();
    const int b = TrackBarB->Position();
    LabelR->setText(channelCaption("R = ", r));
    LabelG->setText(channelCaption("G = ", g));
    LabelB->setText(channelCaption("B = ", b));
    // For example, R 255, G 128 and B 0 give 0x0080FF.
    selectedColor_ = r | g << 8 | b << 16;
    PanelClientTop->SetColor(selectedColor_);
    // When the user moves a bar, the colour may no longer match any row, so both list selections
    // are cleared.
    if (followingColor_)
        return;
    ListBasic->SetItemIndex(-1);
    ListExtension->SetItemIndex(-1);
}

void TFormColorSelection::ListBasicDrawItem(int index, QPainter& canvas, const QRect& rect, bool selected)
{
    drawColorItem(BasicColors, index, canvas, rect, selected);
}

void TFormColorSelection::ListExtensionDrawItem(int index, QPainter& canvas, const QRect& rect, bool selected)
{
    drawColorItem(NamedColors, index, canvas, rect, selected);
}
