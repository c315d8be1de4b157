/*
 * Runs size matching against a region size instead of a standard picture. A table combo picks
 * either a custom size, typed into history combos, or a fixed size, shown in read-only edits
 * placed over those combos. The edits copy every text they get into their combos, and each change
 * re-checks OK. Entry, texts, method and two lists' widths go to the preferences on close. The
 * histories and placement go to the settings key.
 */
#include "ui/main/SizeMatchRegionForm.h"

#include "lib/gui/Controlstate.h"
#include "platform/vcl/core/sysutils.h"
#include "platform/vcl/qt/builders.h"
#include "platform/vcl/qt/qtext.h"
#include "ui/services/Preference.h"
#include "ui/picture/frame/Previewdialog.h"

#include <QResizeEvent>

#include <string>

namespace {

// The histories of typed sizes keep this many entries.
constexpr int kHistoryLength = 32;
// The height of the size row and of every control in it.
constexpr int kRowHeight = 21;
// The width of each side's combo and edit, which share one place.
constexpr int kSizeWidth = 121;

struct AStandardSize {
    const char16_t* text;
    std::int32_t width;
    std::int32_t height;
};

// Entry 0 is the typed size; the others give their size by index (the texts are only labels).
const AStandardSize kSizeTable[] = {
    {u"カスタム", 0, 0},
    {u"横長 2272 * 1704 (387万画素)", 2272, 1704},
    {u"横長 2000 * 1500 (300万画素)", 2000, 1500},
    {u"横長 1800 * 1350 (243万画素)", 1800, 1350},
    {u"横長 1600 * 1200 (192万画素)", 1600, 1200},
    {u"横長 1400 * 1050 (147万画素)", 1400, 1050},
    {u"横長 1280 * 960 (123万画素)", 1280, 960},
    {u"横長 1024 * 768 (79万画素)", 1024, 768},
    {u"横長 800 * 600 (48万画素)", 800, 600},
    {u"横長 640 * 480 (31万画素)", 640, 480},
    {u"横長 320 * 240 (8万画素)", 320, 240},
    {u"縦長 1704 * 2272 (387万画素)", 1704, 2272},
    {u"縦長 1500 * 2000 (300万画素)", 1500, 2000},
    {u"縦長 1350 * 1800 (243万画素)", 1350, 1800},
    {u"縦長 1200 * 1600 (192万画素)", 1200, 1600},
    {u"縦長 1050 * 1400 (147万画素)", 1050, 1400},
    {u"縦長 960 * 1280 (123万画素)", 960, 1280},
    {u"縦長 768 * 1024 (79万画素)", 768, 1024},
    {u"縦長 600 * 800 (48万画素)", 600, 800},
    {u"縦長 480 * 640 (31万画素)", 480, 640},
    {u"縦長 240 * 320 (8万画素)", 240, 320},
};
// 21 entries: custom and ten sizes of each orientation.
constexpr int kSizeTableCount = sizeof kSizeTable / sizeof kSizeTable[0];

// A side as the toolkit's conversion reads it; false for a text that is no whole number.
bool TextToSide(const QString& text, std::int32_t& value)
{
    // The value is written only on success; a text such as "12a" or an empty one makes StrToInt
    // throw and leaves it as it was.
    try {
        value = Sysutils::StrToInt(text.toStdString());
        return true;
    } catch (const Sysutils::EConvertError&) {
        return false;
    }
}

AMString SjisOf(const QString& text)
{
    std::string sjis;
    // A text that cannot be turned into Shift-JIS is stored as an empty string.
    return QStringToSjis(text, sjis) ? AMString(sjis.c_str(), sjis.size()) : AMString();
}

class AStandardSizePanel : public QWidget {
public:
    AStandardSizePanel(QWidget* parent, TFormSizeMatchRegion* form) : QWidget(parent), form_(form) {}

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        // Resizes can arrive while the constructor is still building the panel, before the table
        // combo exists; those are ignored.
        if (form_->ComboSizeTable)
            form_->PanelStandardSizeResize();
    }

private:
    TFormSizeMatchRegion* form_;
};

} // namespace

TFormSizeMatchRegion::TFormSizeMatchRegion(QWidget* owner)
    : TFormSizeMatch(owner, "TFormSizeMatchRegion", "FormSizeMatchRegion", 460, false, QStringLiteral("基準領域"))
{
    LabelStandard->setText(QStringLiteral("基準領域サイズ (pixel)"));
    // Must be null before the panel is created, because the panel's resize handler tests it.
    ComboSizeTable = nullptr;
    PanelStandardSize = new AStandardSizePanel(PanelClient, this);
    PanelStandardSize->setObjectName("PanelStandardSize");
    PanelStandardSize->setFixedHeight(21);
    // Each size as a combo box with its history and, in its place while the size is read from a picture,
    // a read-only edit; the history grows only at closing.
    const auto size = [this](const char* label, const QString& caption, int labelLeft, const char* combo,
                             const char* edit, int left, QComboBox*& comboBox, QLineEdit*& editBox) {
        QLabel* l = Vcl::NewLabel(PanelStandardSize, label, caption);
        // The label is as wide as its text and as high as the row.
        l->setGeometry(labelLeft, 0, l->sizeHint().width(), kRowHeight);
        comboBox = Vcl::NewComboBox(PanelStandardSize, combo, QRect(left, 0, kSizeWidth, kRowHeight), Vcl::csDropDown);
        comboBox->setMaxVisibleItems(kHistoryLength);
        // The edit lies exactly over the combo; ComboSizeTableChange shows only one of the two.
        editBox = Vcl::NewEdit(PanelStandardSize, edit, QRect(left, 0, kSizeWidth, kRowHeight));
        editBox->setReadOnly(true);
        return l;
    };
    // Width label at x 8 with its boxes at 30; height label at 170 with its boxes at 200. The
    // table combo follows at 344.
    LabelStandardDx = size("LabelStandardDx", QStringLiteral("幅"), 8, "ComboStandardDx", "EditStandardDx", 30,
                           ComboStandardDx, EditStandardDx);
    LabelStandardDy = size("LabelStandardDy", QStringLiteral("高さ"), 170, "ComboStandardDy", "EditStandardDy", 200,
                           ComboStandardDy, EditStandardDy);
    ComboSizeTable =
        Vcl::NewComboBox(PanelStandardSize, "ComboSizeTable", QRect(344, 0, 200, kRowHeight), Vcl::csDropDownList);
    for (const AStandardSize& entry : kSizeTable)
        ComboSizeTable->addItem(QString::fromUtf16(entry.text));
    SetStandardArea(PanelStandardSize);

    connect(this, &TForm::Shown, this, [this] { FormShow(); });
    connect(this, &TForm::CloseQuery, this, [this](bool& canClose) { FormCloseQuery(canClose); });
    // The user's choice of a table entry; the form's own settings of the index report nothing.
    connect(ComboSizeTable, &QComboBox::activated, this, [this] { ComboSizeTableChange(); });
    // Every change of an edit's text, also by the program, reaches its combo.
    connect(EditStandardDx, &QLineEdit::textChanged, this, [this] { EditStandardDxChange(EditStandardDx); });
    connect(EditStandardDy, &QLineEdit::textChanged, this, [this] { EditStandardDxChange(EditStandardDy); });
    connect(ComboStandardDx, &QComboBox::editTextChanged, this, [this] { ComboStandardDxChange(); });
    connect(ComboStandardDy, &QComboBox::editTextChanged, this, [this] { ComboStandardDxChange(); });
}

TFormSizeMatchRegion::~TFormSizeMatchRegion() = default;

// In custom mode the typed combo text counts; otherwise the edit's text does, which holds the
// table size.
QString TFormSizeMatchRegion::WidthText() const
{
    return CustomMode() ? ComboStandardDx->currentText() : EditStandardDx->text();
}

QString TFormSizeMatchRegion::HeightText() const
{
    return CustomMode() ? ComboStandardDy->currentText() : EditStandardDy->text();
}

bool TFormSizeMatchRegion::StandardSize(std::int32_t& width, std::int32_t& height) const
{
    // The height is not read when the width fails, and the result is true only if both sides are
    // whole numbers.
    return TextToSide(WidthText(), width) && TextToSide(HeightText(), height);
}

TSizeMatchMethod TFormSizeMatchRegion::GetPicturesToChange(AForms& pictures, std::int32_t& width,
                                                           std::int32_t& height) const
{
    // A side that fails or is negative gives 1 by 1 for both: "abc" by 300 gives 1 by 1, while 0
    // by 300 is passed on.
    if (!StandardSize(width, height) || width < 0 || height < 0)
        width = height = 1;
    AppendPicturesToChange(pictures);
    return Method();
}

void TFormSizeMatchRegion::FormShow()
{
    // One try covers all three reads, so a store that fails to open leaves the placement and both
    // histories untouched.
    try {
        _TK::ARegistry store = APreference::OpenStore("SizeMatching");
        ReadFormPlacement(store, *this, false);
        ReadComboHistory(store, *ComboStandardDx, kHistoryLength);
        ReadComboHistory(store, *ComboStandardDy, kHistoryLength);
    } catch (...) {
        // Without a settings key the form keeps its place and the histories stay empty.
    }
    const APreference* p = APreference::Instance();
    ReadMethod();
    const std::int32_t entry = p->SizeMatchSize;
    // A stored entry outside the table selects nothing (-1), and the form then counts as not
    // custom.
    ComboSizeTable->setCurrentIndex(entry >= 0 && entry < kSizeTableCount ? entry : -1);
    if (CustomMode()) {
        ComboStandardDx->setEditText(LabelText(p->SizeMatchWidth));
        ComboStandardDy->setEditText(LabelText(p->SizeMatchHeight));
    } else {
        // Setting an edit's text also copies it into its combo through textChanged.
        EditStandardDx->setText(LabelText(p->SizeMatchWidth));
        EditStandardDy->setText(LabelText(p->SizeMatchHeight));
    }
    ReadColumns({0, 12});
    // Called directly because setCurrentIndex emits no activated signal. It writes a table size
    // over the stored texts and picks which boxes are visible.
    ComboSizeTableChange();
    PanelStandardSizeResize();
    PanelModifyResize();
    UpdateButtons();
}

void TFormSizeMatchRegion::FormCloseQuery(bool&)
{
    try {
        _TK::ARegistry store = APreference::OpenStore("SizeMatching");
        WriteFormPlacement(store, *this);
        WriteComboHistory(store, *ComboStandardDx, kHistoryLength);
        WriteComboHistory(store, *ComboStandardDy, kHistoryLength);
    } catch (...) {
        // What cannot be written is not kept; the form closes all the same.
    }
    APreference* p = APreference::Instance();
    WriteMethod();
    // The index can be -1, which the next showing reads back as no entry.
    p->SizeMatchSize = ComboSizeTable->currentIndex();
    // As typed, converted or not.
    p->SizeMatchWidth = SjisOf(WidthText());
    p->SizeMatchHeight = SjisOf(HeightText());
    WriteColumns({0, 12});
}

void TFormSizeMatchRegion::PanelStandardSizeResize()
{
    // The table combo reaches to 15 pixels short of the panel's right edge, never below zero
    // width. A panel 600 wide gives 600 - 344 - 15 = 241.
    ComboSizeTable->resize(std::max(PanelStandardSize->contentsRect().width() - ComboSizeTable->x() - 15, 0),
                           ComboSizeTable->height());
}

void TFormSizeMatchRegion::ComboSizeTableChange()
{
    const int entry = ComboSizeTable->currentIndex();
    EditStandardDx->setReadOnly(false);
    EditStandardDy->setReadOnly(false);
    // Entry 0 and -1 leave the edits' texts as they are; only real table entries overwrite them.
    if (entry >= 1 && entry < kSizeTableCount) {
        EditStandardDx->setText(QString::number(kSizeTable[entry].width));
        EditStandardDy->setText(QString::number(kSizeTable[entry].height));
    }
    EditStandardDx->setReadOnly(true);
    EditStandardDy->setReadOnly(true);
    // Only entry 0 shows the typed combos; -1 shows the edits like a table entry.
    const bool custom = entry == 0;
    ComboStandardDx->setVisible(custom);
    ComboStandardDy->setVisible(custom);
    EditStandardDx->setVisible(!custom);
    EditStandardDy->setVisible(!custom);
    UpdateButtons();
}

void TFormSizeMatchRegion::EditStandardDxChange(QLineEdit* sender)
{
    QComboBox* combo = sender == EditStandardDx ? ComboStandardDx : ComboStandardDy;
    // The text reaches the combo whether or not custom mode is on, so custom mode starts from the
    // last size shown.
    combo->setEditText(sender->text());
    UpdateButtons();
}

void TFormSizeMatchRegion::ComboStandardDxChange()
{
    UpdateButtons();
}

void TFormSizeMatchRegion::UpdateButtons()
{
    TFormSizeMatch::UpdateButtons();
    std::int32_t width, height;
    // Both sides must be positive whole numbers, so 0 or text blocks OK even though
    // GetPicturesToChange accepts 0.
    const bool sized = StandardSize(width, height) && width > 0 && height > 0;
    // No standard list is checked; the region form has none.
    ButtonOk->setEnabled(ListModified->Count() > 0 && sized && Method() >= 0);
}
