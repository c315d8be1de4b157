// The form of the colour adjustment for all pictures: models, presets, target marks and what it hands back.
#include "form_fixture.h"

#include "ui/main/ColorModifyAllForm.h"

#include <QHeaderView>
#include <QStyle>

#include <memory>

namespace {

struct ColorModifyAll : APictureFormTest {
    // Writes one record per name at indices counting up from 0, each with the same gamma, scale
    // and shift. The model's preset combo then lists these names in that order.
    void StorePresets(APreferenceColor&& store, std::initializer_list<std::u8string_view> names)
    {
        const std::int32_t gamma[4] = {100, 100, 100, 100}, scale[4] = {100, 100, 100, 100}, shift[4] = {10, 0, 0, 0};
        std::int32_t i = 0;
        for (std::u8string_view name : names)
            store.WriteRecord(i++, _TK::SjisFromUtf8(name), gamma, scale, shift);
    }
    TFormPainter* Picture(std::uint8_t mode)
    {
        TFormPainter* w = NewWindow();
        w->Picture = State(40, 30, mode);
        return w;
    }
    // Setting the index alone is not relied on: the change handler is called directly, so the
    // presets and marks follow the new entry.
    void Choose(TFormColorModifyAll& form, int entry)
    {
        form.ComboColorModel->setCurrentIndex(entry);
        form.ComboColorModelChange();
    }
    // What the form hands back, its model and index starting from values it never gives.
    struct AResult {
        AForms targets;
        TColorModel model = 99;
        std::int32_t index = -7;
    };
    static AResult Result(const TFormColorModifyAll& form)
    {
        AResult r;
        form.GetResult(r.targets, r.model, r.index);
        return r;
    }
};

TEST_F(ColorModifyAll, EachModelListsItsPresetsAndMarksThePicturesItCanAdjust)
{
    StorePresets(APreferenceRGB(), {u8"明るく", u8"暗く"});
    StorePresets(APreferenceCMY(), {u8"シアン"});
    TFormPainter* full = Picture(1);
    TFormPainter* grey = Picture(3);
    auto form = std::make_unique<TFormColorModifyAll>(host);
    AForms forms;
    forms.push_back(full);
    forms.push_back(grey);
    form->SetPictures(forms);
    form->FormShow();
    EXPECT_EQ(form->ComboColorModel->currentText(), "RGB");
    ASSERT_EQ(form->ComboModifyMethod->count(), 2);
    EXPECT_EQ(form->ComboModifyMethod->itemText(1), "暗く");
    EXPECT_EQ(form->ComboModifyMethod->currentIndex(), 0);
    EXPECT_EQ(form->ListLoaded->headerItem()->text(5), "調整対象");
    // The column reads one entry per row joined by spaces, with a star for a marked row and
    // nothing for an unmarked one. Under RGB both pictures are marked.
    EXPECT_EQ(Column(form->ListLoaded, 5), "* *");

    // Marks follow the model in both lists at once.
    form->ListLoaded->SetItemIndex(1);
    form->ButtonAdd->click();
    struct AModelCase {
        int entry;
        TColorModel model;
        int presets;
        const char* loaded;
        const char* modified;
    };
    // Entry 3 has one stored preset and entry 0 (RGB) has two. The grey picture, moved to
    // ListModified by the add above, is marked only under these two, while the full-colour one in
    // ListLoaded is marked under every entry.
    const AModelCase cases[] = {
        {1, 0, 0, "*", ""}, {2, 3, 0, "*", ""}, {3, 2, 1, "*", "*"}, {4, 4, 0, "*", ""}, {0, 1, 2, "*", "*"},
    };
    for (const AModelCase& c : cases) {
        Choose(*form, c.entry);
        EXPECT_EQ(form->Model(), c.model);
        EXPECT_EQ(form->ComboModifyMethod->count(), c.presets);
        EXPECT_EQ(Column(form->ListLoaded, 5), c.loaded) << c.entry;
        EXPECT_EQ(Column(form->ListModified, 5), c.modified) << c.entry;
        // A model without presets chooses none, and OK waits for one.
        EXPECT_EQ(form->ComboModifyMethod->currentIndex(), c.presets ? 0 : -1);
        EXPECT_EQ(form->ButtonOk->isEnabled(), c.presets > 0);
    }

    // Only marked rows are handed back, with the model and the preset's position.
    Choose(*form, 3);
    // Add All moves the full-colour picture across as well, so both pictures are handed back.
    form->ButtonAddAll->click();
    AResult r = Result(*form);
    EXPECT_EQ(r.model, cmCMY);
    EXPECT_EQ(r.index, 0);
    EXPECT_EQ(r.targets.size(), 2u);

    // Without a chosen preset nothing is handed back, the model and index untouched.
    Choose(*form, 2);
    r = Result(*form);
    EXPECT_EQ(r.model, 99);
    EXPECT_EQ(r.index, -7);
    EXPECT_TRUE(r.targets.empty());
}

TEST_F(ColorModifyAll, UnmarkedRowsCanBeChosenAndAreLeftOut)
{
    StorePresets(APreferenceHLS(), {u8"彩度"});
    TFormPainter* grey1 = Picture(3);
    TFormPainter* full = Picture(1);
    TFormPainter* grey2 = Picture(3);
    auto form = std::make_unique<TFormColorModifyAll>(host);
    AForms forms;
    for (TFormPainter* w : {grey1, full, grey2})
        forms.push_back(w);
    form->SetPictures(forms);
    form->FormShow();
    Choose(*form, 1);
    // Of the three rows grey1, full and grey2, only the full-colour one is marked under entry 1.
    EXPECT_EQ(Column(form->ListLoaded, 5), " * ");

    // The mark column ascending puts unmarked rows first, keeping their order.
    form->ListLoaded->OnColumnClick(5);
    form->ListLoaded->OnColumnClick(5);
    EXPECT_EQ(Numbers(form->ListLoaded), No(grey1) + " " + No(grey2) + " " + No(full));
    // A third click sorts descending, which puts the marked row first.
    form->ListLoaded->OnColumnClick(5);
    EXPECT_EQ(Numbers(form->ListLoaded), No(full) + " " + No(grey1) + " " + No(grey2));

    // After that sort, row 1 is grey1. It is unmarked, yet it can still be added, and OK still
    // enables.
    form->ListLoaded->SetItemIndex(1);
    form->ButtonAdd->click();
    EXPECT_TRUE(form->ButtonOk->isEnabled());
    const AResult r = Result(*form);
    EXPECT_EQ(r.model, cmHLS);
    EXPECT_EQ(r.index, 0);
    // The only picture added is unmarked, so the targets stay empty even though the model and
    // preset are handed back.
    EXPECT_TRUE(r.targets.empty());
}

TEST_F(ColorModifyAll, EveryShowingStartsWithRgbAndKeepsTwelveColumnWidths)
{
    StorePresets(APreferenceYIQ(), {u8"a"});
    auto form = std::make_unique<TFormColorModifyAll>(host);
    form->FormShow();
    // Without stored widths the mark column's caption fits its header in both lists.
    for (Vcl::TListView* list : {form->ListLoaded, form->ListModified}) {
        const QHeaderView* header = list->header();
        // The header must fit the caption's advance plus one margin on each side.
        const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        EXPECT_EQ(header->model()->headerData(5, Qt::Horizontal).toString(), "調整対象");
        EXPECT_GE(header->sectionSize(5), header->fontMetrics().horizontalAdvance("調整対象") + 2 * margin);
    }
    const int markWidth = form->ListLoaded->ColumnWidth(5);
    Choose(*form, 2);
    form->ListModified->SetColumnWidth(5, 66);
    form->Close();
    _TK::ARegistry store = Store("ColorModifyAll");
    // Twelve widths are two lists of six columns, so key 6L+C gives 11 for ListModified's column 5
    // and 05 for ListLoaded's.
    EXPECT_EQ(store.ReadInteger("columns", "11", 0), 66);
    EXPECT_EQ(store.ReadInteger("columns", "05", 0), markWidth);
    EXPECT_EQ(store.ReadInteger("columns", "02", 0), 150);
    EXPECT_EQ(store.ReadInteger("FormColorModifyAll", "window state", 0), 1);

    // A new form starts at RGB even though entry 2 was chosen before the close. Only YIQ presets
    // are stored, so RGB lists none.
    form = std::make_unique<TFormColorModifyAll>(host);
    form->FormShow();
    EXPECT_EQ(form->ComboColorModel->currentIndex(), 0);
    EXPECT_EQ(form->ComboModifyMethod->count(), 0);
    EXPECT_EQ(form->ListModified->ColumnWidth(5), 66);
    EXPECT_EQ(form->windowTitle(), "色合いの一括調整");
}

} // namespace
