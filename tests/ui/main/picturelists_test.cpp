// The lists that the matching forms share: moving rows, the buttons, sorting by a clicked column and the
// previews, shown on the colour-matching form and the size matching to a picture.
#include "form_fixture.h"

#include "picture/Picturefile.h"
#include "ui/main/ColorMatchingForm.h"
#include "ui/main/SizeMatchPictureForm.h"

#include <QHeaderView>
#include <QTest>

#include <cstdio>
#include <memory>

namespace {

using PictureLists = APictureFormTest;

std::string Join(std::initializer_list<const TFormPainter*> windows)
{
    std::string s;
    for (const TFormPainter* w : windows)
        s.append(s.empty() ? "" : " ").append(std::to_string(w->WindowNumber));
    return s;
}

void ClickHeader(Vcl::TListView* list, int column)
{
    list->OnColumnClick(column);
}

TEST_F(PictureLists, RowsMoveBetweenTheListsAndTheButtonsFollow)
{
    TFormPainter* a = Picture(100, 100);
    TFormPainter* b = Picture(100, 100);
    TFormPainter* c = Picture(100, 100);
    TFormPainter* d = Picture(100, 100);
    auto form = std::make_unique<TFormColorMatch>(host);
    form->SetPictures(Forms({a, b, c, d}));
    form->FormShow();
    EXPECT_EQ(Numbers(form->ListLoaded), Join({a, b, c, d}));
    EXPECT_EQ(form->ListLoaded->Selected(), nullptr);
    EXPECT_FALSE(form->ButtonSetStandard->isEnabled());
    EXPECT_FALSE(form->ButtonAdd->isEnabled());
    EXPECT_TRUE(form->ButtonAddAll->isEnabled());
    EXPECT_FALSE(form->ButtonOk->isEnabled());

    // A second standard sends the first back to the end of the loaded list.
    form->ListLoaded->SetItemIndex(1);
    EXPECT_TRUE(form->ButtonSetStandard->isEnabled());
    form->ButtonSetStandard->click();
    EXPECT_EQ(Numbers(form->ListStandard), Join({b}));
    EXPECT_EQ(form->ListLoaded->Selected(), nullptr);
    form->ListLoaded->SetItemIndex(2);
    form->ButtonSetStandard->click();
    EXPECT_EQ(Numbers(form->ListStandard), Join({d}));
    EXPECT_EQ(Numbers(form->ListLoaded), Join({a, c, b}));
    EXPECT_FALSE(form->ButtonOk->isEnabled());

    // Moving a row selects the one that took its place, else the new last row, else none.
    form->ListLoaded->SetItemIndex(1);
    form->ButtonAdd->click();
    EXPECT_EQ(Numbers(form->ListModified), Join({c}));
    EXPECT_EQ(form->ListLoaded->ItemIndex(), 1);
    EXPECT_TRUE(form->ButtonOk->isEnabled());
    form->ButtonAdd->click();
    EXPECT_EQ(form->ListLoaded->ItemIndex(), 0);
    form->ButtonAdd->click();
    EXPECT_EQ(form->ListLoaded->Count(), 0);
    EXPECT_EQ(form->ListLoaded->Selected(), nullptr);
    for (QPushButton* button : {form->ButtonSetStandard, form->ButtonAddAll, form->ButtonAdd})
        EXPECT_FALSE(button->isEnabled()) << button->objectName().toStdString();
    EXPECT_EQ(Numbers(form->ListModified), Join({c, b, a}));

    // Back and forth whole, in displayed order.
    form->ButtonDelAll->click();
    EXPECT_EQ(Numbers(form->ListLoaded), Join({c, b, a}));
    EXPECT_FALSE(form->ButtonOk->isEnabled());
    form->ListLoaded->SetItemIndex(0);
    form->ButtonAddAll->click();
    EXPECT_EQ(Numbers(form->ListModified), Join({c, b, a}));
    form->ListModified->SetItemIndex(2);
    form->ButtonDel->click();
    EXPECT_EQ(form->ListModified->ItemIndex(), 1);
    EXPECT_EQ(Numbers(form->ListLoaded), Join({a}));

    // The choice handed back: windows that closed meanwhile are left out.
    delete b;
    AForms targets;
    form->GetPicturesToChange(targets);
    ASSERT_EQ(targets.size(), 1u);
    EXPECT_EQ(targets[0], c);
    EXPECT_EQ(form->GetStandardPicture(), d);
}

TEST_F(PictureLists, RowsShowNumberNameFolderSizeAndShape)
{
    TFormPainter* a = Picture(300, 100, "T:\\pictures\\a.jpg");
    TFormPainter* b = Picture(100, 300, "T:\\b.bmp");
    TFormPainter* c = Picture(200, 200);
    auto form = std::make_unique<TFormSizeMatchPicture>(host);
    form->SetPictures(Forms({a, b, c}));
    const Vcl::TListView* list = form->ListLoaded;
    EXPECT_EQ(Column(list, 1), "a.jpg b.bmp ");
    EXPECT_EQ(Column(list, 2), "T:\\pictures T: ");
    EXPECT_EQ(Column(list, 3), "300 100 200");
    EXPECT_EQ(Column(list, 4), "100 300 200");
    EXPECT_EQ(Column(list, 5), "横長 縦長 正方形");
    EXPECT_EQ(list->headerItem()->text(5), "形状");
    EXPECT_EQ(list->Item(0)->textAlignment(3) & Qt::AlignHorizontal_Mask, Qt::AlignRight);
}

TEST_F(PictureLists, EachListSortsByTheClickedColumnWithItsOwnToggle)
{
    TFormPainter* p1 = Picture(300, 100, "T:\\x\\b.bmp");
    TFormPainter* p2 = Picture(100, 300, "T:\\y\\A.BMP");
    TFormPainter* p3 = Picture(200, 200);
    TFormPainter* p4 = Picture(500, 400, "T:\\x\\a.bmp");
    auto form = std::make_unique<TFormSizeMatchPicture>(host);
    form->SetPictures(Forms({p1, p2, p3, p4}));
    Vcl::TListView* loaded = form->ListLoaded;

    // The first click sorts descending, each further click on any header of the list reverses.
    ClickHeader(loaded, 3);
    EXPECT_EQ(Numbers(loaded), Join({p4, p1, p3, p2}));
    EXPECT_EQ(form->SortColumn, 3);
    ClickHeader(loaded, 4);
    EXPECT_EQ(Numbers(loaded), Join({p1, p3, p2, p4}));
    // Names without regard to ASCII case: A.BMP and a.bmp are equal and keep their order; no name sorts
    // first ascending.
    ClickHeader(loaded, 1);
    EXPECT_EQ(Numbers(loaded), Join({p1, p2, p4, p3}));
    ClickHeader(loaded, 1);
    EXPECT_EQ(Numbers(loaded), Join({p3, p2, p4, p1}));
    ClickHeader(loaded, 2);
    EXPECT_EQ(Column(loaded, 2), "T:\\y T:\\x T:\\x ");
    // Shapes by their Shift-JIS bytes: landscape, portrait, square ascending.
    ClickHeader(loaded, 5);
    EXPECT_EQ(Column(loaded, 5), "横長 横長 縦長 正方形");
    ClickHeader(loaded, 0);
    EXPECT_EQ(Numbers(loaded), Join({p4, p3, p2, p1}));

    // The to-change list starts with its own toggle; rows moved in later stand at its end.
    loaded->SetItemIndex(3);
    form->ButtonAdd->click();
    loaded->SetItemIndex(1);
    form->ButtonAdd->click();
    loaded->SetItemIndex(0);
    form->ButtonAdd->click();
    EXPECT_EQ(Numbers(form->ListModified), Join({p1, p3, p4}));
    ClickHeader(form->ListModified, 4);
    EXPECT_EQ(Numbers(form->ListModified), Join({p4, p3, p1}));
    loaded->SetItemIndex(0);
    form->ButtonAdd->click();
    EXPECT_EQ(Numbers(form->ListModified), Join({p4, p3, p1, p2}));

    // A real click on a header reaches the same handler.
    form->show();
    QHeaderView* header = form->ListModified->header();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(3) + 5, header->height() / 2));
    EXPECT_EQ(Numbers(form->ListModified), Join({p2, p3, p1, p4}));
}

TEST_F(PictureLists, ThePreviewShowsTheSelectedRowsPicture)
{
    TFormPainter* a = Picture(64, 48);
    TFormPainter* b = Picture(48, 64);
    auto form = std::make_unique<TFormColorMatch>(host);
    form->SetPictures(Forms({a, b}));
    form->show();
    form->ListLoaded->SetItemIndex(1);
    EXPECT_EQ(form->ImageLoaded->Bitmap.Get(), b->Picture->bitmap.Get());
    EXPECT_EQ(form->ImageLoaded->Zoom, dsAdjust);
    form->ButtonAdd->click(); // b leaves; a is selected in its place
    EXPECT_EQ(form->ImageLoaded->Bitmap.Get(), a->Picture->bitmap.Get());
    form->ListModified->SetItemIndex(0);
    EXPECT_EQ(form->ImageModified->Bitmap.Get(), b->Picture->bitmap.Get());
    form->ListModified->SetSelected(nullptr);
    EXPECT_FALSE(form->ImageModified->Bitmap);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(PictureLists, APreviewThatCannotBeMadeIsReportedAndTheFormGoesOn)
{
    TFormPainter* a = Picture(64, 48);
    TFormPainter* b = Picture(640, 480);
    TMemoryMode = 1;
    TFormPainter* c = Picture(64, 48);
    TMemoryMode = 0;
    ASSERT_FALSE(c->Picture->swapFileName.Empty());
    auto form = std::make_unique<TFormSizeMatchPicture>(host);
    form->SetPictures(Forms({a, b, c}));
    form->show();

    struct ACase {
        int row;
        std::function<void()> fault;
        std::u8string message;
    };
    const ACase cases[] = {
        // The preview's stretched copy cannot be had.
        {1, [] { Graphics::SetPixelLimit(100); },
         u8"<サイズ変更>\nメモリーの残り容量が足りません。そのため処理を行えませんでした。"},
        // The swap file has gone.
        {2, [&] { std::remove(PicturePath(c->Picture->swapFileName).c_str()); },
         u8"<サイズ変更>\n独自メモリー管理に問題が生じました。そのため処理を行えませんでした。"},
    };
    for (const ACase& k : cases) {
        form->ListLoaded->SetItemIndex(0);
        ASSERT_TRUE(form->ImageLoaded->Bitmap);
        boxes.clear();
        k.fault();
        form->ListLoaded->SetItemIndex(k.row);
        Graphics::SetPixelLimit(Graphics::kDefaultPixelLimit);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, Sjis(k.message));
        EXPECT_EQ(boxes[0].flags & MB_ICONMASK, MB_ICONHAND);
        EXPECT_EQ(boxes[0].owner, form->Handle());
        // As the deselection of the first row left it: empty.
        EXPECT_FALSE(form->ImageLoaded->Bitmap);
        EXPECT_EQ(form->ListLoaded->ItemIndex(), k.row);
        EXPECT_TRUE(form->ButtonAdd->isEnabled());
    }
}

TEST_F(PictureLists, OkAndCancelStandSideBySideWhollyInsideTheFormAtAnyWidth)
{
    auto form = std::make_unique<TFormColorMatch>(host);
    form->show();
    for (int width : {620, 700, 901}) {
        SCOPED_TRACE(width);
        form->SetWidth(width);
        QCoreApplication::sendPostedEvents();
        const QRect ok(form->ButtonOk->mapTo(form.get(), QPoint()), form->ButtonOk->size());
        const QRect cancel(form->ButtonCancel->mapTo(form.get(), QPoint()), form->ButtonCancel->size());
        EXPECT_EQ(cancel.left(), ok.right() + 1);
        EXPECT_TRUE(form->ButtonCancel->parentWidget()->rect().contains(form->ButtonCancel->geometry()));
        EXPECT_TRUE(form->rect().contains(cancel)) << cancel.right() << " in " << form->width();
    }
}

} // namespace
