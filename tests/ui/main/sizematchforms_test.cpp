// The two size-matching forms: what they hand back, their OK rules, the standard sizes and what they keep.
#include "form_fixture.h"

#include "ui/main/SizeMatchPictureForm.h"
#include "ui/main/SizeMatchRegionForm.h"

#include <QTimer>

#include <memory>

namespace {

using SizeMatchForms = APictureFormTest;

// Collects the width of each column of a list view in column order, so a whole header can be
// checked against one vector.
std::vector<int> Widths(const Vcl::TListView* list)
{
    std::vector<int> widths;
    for (int c = 0; c < list->columnCount(); ++c)
        widths.push_back(list->ColumnWidth(c));
    return widths;
}

// Cancel still stores what was changed on the form: the method index, a column width and the
// window placement, all read back below.
TEST_F(SizeMatchForms, APictureFormKeepsItsStateOnEveryCloseCancelIncluded)
{
    TFormPainter* a = Picture(100, 100);
    // A placement stored minimised opens normal: a modal form out of sight would block the program.
    Store("SizeMatching").WriteInteger("FormSizeMatchPicture", "window state", 2);
    auto form = std::make_unique<TFormSizeMatchPicture>(host);
    form->SetPictures(Forms({a}));
    bool minimised = true;
    std::vector<int> shownWidths;
    int shownMethod = -2;
    // A zero-delay single shot with the form as context runs only once ShowModal's event loop is
    // turning, so the lambda sees the shown form; it has to click Cancel itself, or ShowModal
    // would not return.
    QTimer::singleShot(0, form.get(), [&] {
        minimised = form->WindowState() == Vcl::wsMinimized;
        shownWidths = Widths(form->ListStandard);
        shownMethod = form->ComboModify->currentIndex();
        form->ComboModify->setCurrentIndex(3);
        form->ListStandard->SetColumnWidth(1, 99);
        form->ButtonCancel->click();
    });
    EXPECT_EQ(form->ShowModal(), Vcl::mrCancel);
    EXPECT_FALSE(minimised);
    // The defaults of the standard list's six columns, in order.
    EXPECT_EQ(shownWidths, (std::vector<int>{50, 70, 150, 50, 50, 80}));
    EXPECT_EQ(shownMethod, 0);

    const APreference* p = APreference::Instance();
    EXPECT_EQ(p->SizeMatchMethod, 3);
    // The width set on column 1 of the standard list is stored at index 7, while index 13 keeps
    // the default 70 that column 1 shows.
    EXPECT_EQ(p->SizeMatchColumns[7], 99);
    EXPECT_EQ(p->SizeMatchColumns[13], 70);
    _TK::ARegistry store = Store("SizeMatching");
    // The stored state of 2 is written back as 1 after the form closes, and the stored right minus
    // left matches the form's width.
    EXPECT_EQ(store.ReadInteger("FormSizeMatchPicture", "window state", 0), 1);
    EXPECT_EQ(store.ReadInteger("FormSizeMatchPicture", "window right", 0) -
                  store.ReadInteger("FormSizeMatchPicture", "window left", 0),
              form->Width());
}

// A width below 1 (-5, 0) falls back to its column's default, and 99999 is shown as 2000. Index 17
// reaches column 5 of the modified list, and method 9 falls back to the first entry.
TEST_F(SizeMatchForms, DamagedStoredWidthsAndMethodsAreMendedAndOkNeedsAMethod)
{
    APreference* p = APreference::Instance();
    p->SizeMatchColumns[0] = -5;
    p->SizeMatchColumns[1] = 99999;
    p->SizeMatchColumns[2] = 0;
    p->SizeMatchColumns[17] = 120;
    p->SizeMatchMethod = 9;
    TFormPainter* a = Picture(100, 100);
    TFormPainter* b = Picture(100, 100);
    auto form = std::make_unique<TFormSizeMatchPicture>(host);
    form->SetPictures(Forms({a, b}));
    form->FormShow();
    EXPECT_EQ(Widths(form->ListLoaded), (std::vector<int>{50, 2000, 150, 50, 50, 80}));
    EXPECT_EQ(Widths(form->ListModified)[5], 120);
    EXPECT_EQ(form->ComboModify->currentIndex(), 0);

    // OK stays off while only a standard is chosen. It needs at least one target and a method
    // index other than -1.
    form->ListLoaded->SetItemIndex(0);
    form->ButtonSetStandard->click();
    EXPECT_FALSE(form->ButtonOk->isEnabled());
    form->ButtonAddAll->click();
    EXPECT_TRUE(form->ButtonOk->isEnabled());
    form->ComboModify->setCurrentIndex(-1);
    EXPECT_FALSE(form->ButtonOk->isEnabled());
    form->ComboModify->setCurrentIndex(4);
    EXPECT_TRUE(form->ButtonOk->isEnabled());

    AForms targets;
    // The returned value is the chosen method (4). Add all leaves out the standard picture a, so
    // only b is a target.
    EXPECT_EQ(form->GetPicturesToChange(targets), 4);
    ASSERT_EQ(targets.size(), 1u);
    EXPECT_EQ(targets[0], b);
    EXPECT_EQ(form->GetStandardPicture(), a);
    EXPECT_EQ(form->ComboModify->itemText(0),
              "1 縦横比を保存して、幅を合わせる。高さは基準画像より大きくなってもよい。");
}

// Table entry 7 replaces the editable combos with read-only edits holding its size; entry 0 brings
// the combos back with that size in them.
TEST_F(SizeMatchForms, ATableSizeShowsReadOnlyAndReachesTheTypedSizesAndHistories)
{
    TFormPainter* a = Picture(100, 100);
    auto form = std::make_unique<TFormSizeMatchRegion>(host);
    form->SetPictures(Forms({a}));
    form->show();
    EXPECT_TRUE(form->ComboStandardDx->isVisible());
    EXPECT_FALSE(form->EditStandardDx->isVisible());
    EXPECT_EQ(form->ComboModify->itemText(1),
              "2 縦横比を保存して、幅を合わせる。高さが基準領域より大きくなる場合、高さを合わせる。");

    form->ComboSizeTable->setCurrentIndex(7);
    form->ComboSizeTableChange();
    EXPECT_EQ(form->ComboSizeTable->currentText(), "横長 1024 * 768 (79万画素)");
    EXPECT_EQ(form->EditStandardDx->text(), "1024");
    EXPECT_EQ(form->EditStandardDy->text(), "768");
    EXPECT_TRUE(form->EditStandardDx->isReadOnly());
    EXPECT_TRUE(form->EditStandardDx->isVisible());
    EXPECT_FALSE(form->ComboStandardDy->isVisible());

    form->ComboSizeTable->setCurrentIndex(0);
    form->ComboSizeTableChange();
    EXPECT_EQ(form->ComboStandardDx->currentText(), "1024");
    EXPECT_EQ(form->ComboStandardDy->currentText(), "768");
    EXPECT_TRUE(form->ComboStandardDx->isVisible());

    form->ButtonAddAll->click();
    AForms targets;
    std::int32_t width = 0, height = 0;
    // The form returns 0 here and hands over the size typed in the combos.
    EXPECT_EQ(form->GetPicturesToChange(targets, width, height), 0);
    EXPECT_EQ(width, 1024);
    EXPECT_EQ(height, 768);
    ASSERT_EQ(targets.size(), 1u);

    // Closing stores the typed sizes as the first history items, the table entry 0 with its width
    // and height texts, and a window state other than 0.
    form->Close();
    _TK::ARegistry store = Store("SizeMatching");
    EXPECT_EQ(std::string(store.ReadStringItem("ComboStandardDx", 0, "")), "1024");
    EXPECT_EQ(std::string(store.ReadStringItem("ComboStandardDy", 0, "")), "768");
    const APreference* p = APreference::Instance();
    EXPECT_EQ(p->SizeMatchSize, 0);
    EXPECT_EQ(std::string(p->SizeMatchWidth.CStr()), "1024");
    EXPECT_EQ(std::string(p->SizeMatchHeight.CStr()), "768");
    EXPECT_TRUE(store.ReadInteger("FormSizeMatchRegion", "window state", 0) != 0);
}

// OK needs a target and a width of whole digits above zero that fits in 32 bits. An optional
// leading space and plus sign are allowed, so " +8" gives 8. "0" is handed over as 0 x 480 but
// keeps OK off. Text that does not parse ("", "-5", "12a", or 2147483648, one past the 32-bit
// maximum) hands over 1 x 1.
TEST_F(SizeMatchForms, OkNeedsAPictureAndTwoWholeSizesAboveZero)
{
    TFormPainter* a = Picture(100, 100);
    auto form = std::make_unique<TFormSizeMatchRegion>(host);
    form->SetPictures(Forms({a}));
    form->FormShow();
    form->ComboStandardDx->setEditText("640");
    form->ComboStandardDy->setEditText("480");
    EXPECT_FALSE(form->ButtonOk->isEnabled()); // no picture to change
    form->ButtonAddAll->click();
    EXPECT_TRUE(form->ButtonOk->isEnabled());

    struct ACase {
        const char* width;
        bool ok;
        std::int32_t handedWidth, handedHeight;
    };
    const ACase cases[] = {
        {"", false, 1, 1},  {"0", false, 0, 480}, {"-5", false, 1, 1}, {"12a", false, 1, 1},
        {"640", true, 640, 480}, {" +8", true, 8, 480}, {"2147483648", false, 1, 1},
    };
    for (const ACase& c : cases) {
        form->ComboStandardDx->setEditText(c.width);
        EXPECT_EQ(form->ButtonOk->isEnabled(), c.ok) << '"' << c.width << '"';
        AForms targets;
        // Both start at -9, so a side that the call leaves unwritten would show up as -9.
        std::int32_t width = -9, height = -9;
        form->GetPicturesToChange(targets, width, height);
        EXPECT_EQ(std::make_pair(width, height), std::make_pair(c.handedWidth, c.handedHeight))
            << '"' << c.width << '"';
    }
}

TEST_F(SizeMatchForms, TheStoredTableEntryDecidesTheModeAtOpening)
{
    APreference* p = APreference::Instance();
    p->SizeMatchWidth = "12";
    p->SizeMatchHeight = "34";

    // A table entry shows its own size, whatever texts were stored.
    p->SizeMatchSize = 20;
    auto form = std::make_unique<TFormSizeMatchRegion>(host);
    form->FormShow();
    EXPECT_EQ(form->EditStandardDx->text(), "240");
    EXPECT_EQ(form->EditStandardDy->text(), "320");
    EXPECT_EQ(form->ComboStandardDx->currentText(), "240");

    // An entry outside the table chooses none and shows the stored texts read-only.
    p->SizeMatchSize = 25;
    form = std::make_unique<TFormSizeMatchRegion>(host);
    form->show();
    EXPECT_EQ(form->ComboSizeTable->currentIndex(), -1);
    EXPECT_TRUE(form->EditStandardDx->isVisible());
    EXPECT_EQ(form->EditStandardDx->text(), "12");
    EXPECT_EQ(form->EditStandardDy->text(), "34");

    // Custom: the stored texts in the combos, the histories below them.
    p->SizeMatchSize = 0;
    {
        // The inner braces end the store object's life before the next form is created. The two
        // history items then appear as the combo's list, while the stored texts fill the edit
        // fields. The count stays at 2, so the current text is not added as an item.
        _TK::ARegistry store = Store("SizeMatching");
        store.WriteStringCount("ComboStandardDx", 2);
        store.WriteStringItem("ComboStandardDx", 0, "300");
        store.WriteStringItem("ComboStandardDx", 1, "200");
    }
    form = std::make_unique<TFormSizeMatchRegion>(host);
    form->FormShow();
    EXPECT_EQ(form->ComboStandardDx->currentText(), "12");
    EXPECT_EQ(form->ComboStandardDy->currentText(), "34");
    ASSERT_EQ(form->ComboStandardDx->count(), 2);
    EXPECT_EQ(form->ComboStandardDx->itemText(1), "200");
}

} // namespace
