// The colour-matching selection forms: what they keep in the settings store and what they hand back.
#include "form_fixture.h"

#include "ui/main/ColorMatchingForm.h"

#include <QTest>
#include <QTimer>

#include <memory>

namespace {

using ColorMatchForms = APictureFormTest;

// The stored widths are seeded before the form exists, so the form reads them when it loads. Then
// the test reads the widths the lists show, accepts the form and checks what it wrote back.
TEST_F(ColorMatchForms, TheFormKeepsPlacementAndFifteenColumnWidths)
{
    {
        // Damaged widths take their defaults, or are cut.
        _TK::ARegistry store = Store("SimpleColorMatching");
        // -3 is not kept: this column shows its default of 70 instead.
        store.WriteInteger("columns", "01", -3);
        store.WriteInteger("columns", "07", 123);
        // 1000000 is cut down to 2000, both in what the list shows and in what is written back.
        store.WriteInteger("columns", "14", 1000000);
    }
    TFormPainter* a = Picture(100, 100);
    TFormPainter* b = Picture(100, 100);
    auto form = std::make_unique<TFormColorMatch>(host);
    form->SetPictures(Forms({a, b}));
    std::vector<int> shown;
    // The zero-delay timer runs inside ShowModal's event loop, after the form has applied the
    // stored widths.
    QTimer::singleShot(0, form.get(), [&] {
        for (Vcl::TListView* list : {form->ListLoaded, form->ListStandard, form->ListModified})
            for (int c = 0; c < 5; ++c)
                shown.push_back(list->ColumnWidth(c));
        // Standard and one picture to change: OK, by Enter.
        form->ListLoaded->SetItemIndex(0);
        form->ButtonSetStandard->click();
        EXPECT_FALSE(form->ButtonOk->isEnabled());
        form->ButtonAddAll->click();
        EXPECT_TRUE(form->ButtonOk->isEnabled());
        form->ListModified->SetColumnWidth(2, 77);
        QTest::keyClick(form.get(), Qt::Key_Return);
    });
    EXPECT_EQ(form->ShowModal(), Vcl::mrOk);
    // The widths come three lists by five columns, in order. Key 5L+C belongs to list L and column
    // C, so 07 is ListStandard's column 2 and 12 is ListModified's column 2, the one set to 77.
    EXPECT_EQ(shown, (std::vector<int>{50, 70, 150, 50, 50, 50, 70, 123, 50, 50, 50, 70, 150, 50, 2000}));
    EXPECT_EQ(form->GetStandardPicture(), a);
    AForms targets;
    form->GetPicturesToChange(targets);
    ASSERT_EQ(targets.size(), 1u);
    EXPECT_EQ(targets[0], b);

    _TK::ARegistry store = Store("SimpleColorMatching");
    EXPECT_EQ(store.ReadInteger("columns", "12", 0), 77);
    EXPECT_EQ(store.ReadInteger("columns", "00", 0), 50);
    EXPECT_EQ(store.ReadInteger("columns", "14", 0), 2000);
    EXPECT_EQ(store.ReadInteger("FormColorMatch", "window state", 0), 1);
    EXPECT_EQ(form->windowTitle(), "マッチング-色");
}

} // namespace
