/*
 * Extends the shared picture-list form with a sixth column and two combo boxes placed in the
 * standard area: the colour model and that model's stored presets. The column is marked "*" for
 * each picture the chosen model can adjust. Choosing a model refills the presets from the model's
 * preference store, selects the first one and rewrites the mark of every row in both lists through
 * ExtraItemTexts. FormShow restores the list state and starts again at RGB on each showing, and
 * FormCloseQuery saves the state. GetResult reads the choice back: the model, the preset index and
 * the marked pictures of the to-change list.
 */
#include "ui/main/ColorModifyAllForm.h"

#include "platform/vcl/qt/builders.h"
#include "ui/picture/frame/Previewdialog.h"
#include "ui/services/Messagetext.h"

#include <QHeaderView>

#include <algorithm>
#include <iterator>
#include <memory>

namespace {

constexpr char kSettingsKey[] = "ColorModifyAll";

// The column of the target mark, and its design width.
constexpr int kMarkColumn = 5;
constexpr int kMarkWidth = 50;

// The position of an entry in kModels is its index in ComboColorModel, and Model() relies on that.
struct AModelEntry {
    const char* text;
    TColorModel model;
};

// The entries of ComboColorModel in their order.
constexpr AModelEntry kModels[] = {
    {"RGB", cmRGB}, {"HLS", cmHLS}, {"YIQ", cmYIQ}, {"CMY", cmCMY}, {"YCrCb", cmYCrCb},
};

// Gives one preference store per model; for any other value it gives nullptr, which
// ComboColorModelChange treats as a model with no presets.
std::unique_ptr<APreferenceColor> MakePresetStore(TColorModel model)
{
    switch (model) {
    case cmRGB:
        return std::make_unique<APreferenceRGB>();
    case cmHLS:
        return std::make_unique<APreferenceHLS>();
    case cmYIQ:
        return std::make_unique<APreferenceYIQ>();
    case cmCMY:
        return std::make_unique<APreferenceCMY>();
    case cmYCrCb:
        return std::make_unique<APreferenceYCrCb>();
    default:
        return nullptr;
    }
}

} // namespace

TFormColorModifyAll::TFormColorModifyAll(QWidget* owner)
    : TFormPictureLists(owner, "TFormColorModifyAll", "FormColorModifyAll", QStringLiteral("色合いの一括調整"), 620,
                        420, false, miColorTitle)
{
    AddListColumn(QStringLiteral("調整対象"), kMarkWidth);
    // The design width cuts this caption in the form's font: the column starts as wide as its caption.
    for (Vcl::TListView* list : Lists())
        list->SetColumnWidth(kMarkColumn, std::max(kMarkWidth, list->header()->sectionSizeHint(kMarkColumn)));
    LabelStandard->setText(QStringLiteral("変換方法"));
    PanelModifyMethod = new QWidget(PanelClient);
    PanelModifyMethod->setObjectName("PanelModifyMethod");
    PanelModifyMethod->setFixedHeight(21);
    ComboColorModel = Vcl::NewComboBox(PanelModifyMethod, "ComboColorModel", QRect(8, 0, 145, 21), Vcl::csDropDownList);
    for (const AModelEntry& entry : kModels)
        ComboColorModel->addItem(QString::fromLatin1(entry.text));
    ComboModifyMethod =
        Vcl::NewComboBox(PanelModifyMethod, "ComboModifyMethod", QRect(164, 0, 317, 21), Vcl::csDropDownList);
    SetStandardArea(PanelModifyMethod);

    connect(this, &TForm::Shown, this, [this] { FormShow(); });
    connect(this, &TForm::CloseQuery, this, [this](bool& canClose) { FormCloseQuery(canClose); });
    // activated fires only on the user's choice, not on setCurrentIndex, so FormShow calls
    // ComboColorModelChange itself after selecting RGB.
    connect(ComboColorModel, &QComboBox::activated, this, [this] { ComboColorModelChange(); });
    // currentIndexChanged also fires on the clear and setCurrentIndex in ComboColorModelChange, so
    // the OK state follows every refill.
    connect(ComboModifyMethod, &QComboBox::currentIndexChanged, this, [this] { UpdateButtons(); });
}

TFormColorModifyAll::~TFormColorModifyAll() = default;

TColorModel TFormColorModifyAll::Model() const
{
    const int entry = ComboColorModel->currentIndex();
    // An index out of range, including -1 with nothing chosen, falls back to cmRGB.
    return entry >= 0 && entry < static_cast<int>(std::size(kModels)) ? kModels[entry].model : cmRGB;
}

void TFormColorModifyAll::GetResult(AForms& pictures, TColorModel& model, std::int32_t& index) const
{
    // With no preset chosen, the three outputs keep their values and nothing is appended.
    if (ComboModifyMethod->currentIndex() < 0)
        return;
    model = Model();
    index = ComboModifyMethod->currentIndex();
    for (int i = 0; i < ListModified->Count(); ++i) {
        const Vcl::TListItem* item = ListModified->Item(i);
        TFormPainter* painter = PainterOf(item);
        // Only rows that still have a painter and carry the "*" mark are handed back.
        if (painter && CompareText(ItemText(item, kMarkColumn).CStr(), "*") == 0)
            pictures.push_back(painter);
    }
}

void TFormColorModifyAll::FormShow()
{
    ReadListState(kSettingsKey);
    // Every showing starts with RGB and its first preset.
    ComboColorModel->setCurrentIndex(0);
    ComboColorModelChange();
    UpdateButtons();
}

void TFormColorModifyAll::FormCloseQuery(bool&)
{
    WriteListState(kSettingsKey);
}

void TFormColorModifyAll::ComboColorModelChange()
{
    ComboModifyMethod->clear();
    // A failure in making the store, counting or naming clears the items already added, so a
    // partial list is never offered. For example, three presets give items 0 to 2 with 0 selected,
    // while an empty store or a throw gives index −1 and OK stays disabled.
    try {
        std::unique_ptr<APreferenceColor> presets = MakePresetStore(Model());
        const std::int32_t count = presets ? presets->GetCount() : 0;
        for (std::int32_t i = 0; i < count; ++i)
            ComboModifyMethod->addItem(LabelText(presets->GetName(i)));
    } catch (...) {
        // Presets that cannot be read are not offered.
        ComboModifyMethod->clear();
    }
    ComboModifyMethod->setCurrentIndex(ComboModifyMethod->count() > 0 ? 0 : -1);
    // The marks depend on the model just chosen, so rows in both lists are rewritten; [0] is the
    // single text ExtraItemTexts returns.
    for (Vcl::TListView* list : {ListLoaded, ListModified})
        for (int i = 0; i < list->Count(); ++i) {
            Vcl::TListItem* item = list->Item(i);
            if (TFormPainter* painter = PainterOf(item))
                SetItemText(item, kMarkColumn, ExtraItemTexts(*painter)[0]);
        }
    UpdateButtons();
}

void TFormColorModifyAll::UpdateButtons()
{
    TFormPictureLists::UpdateButtons();
    // OK needs at least one picture to change and a chosen preset.
    ButtonOk->setEnabled(ListModified->Count() > 0 && ComboModifyMethod->currentIndex() >= 0);
}

_TK::_CVec<AMString> TFormColorModifyAll::ExtraItemTexts(TFormPainter& painter) const
{
    _TK::_CVec<AMString> texts;
    // A painter without a picture gets an empty mark and is never handed back by GetResult.
    const bool target = painter.Picture && IsColorMethodTarget(Model(), painter.Picture->colorMode);
    texts.push_back(target ? AMString("*") : AMString());
    return texts;
}
