#include "form_fixture.h"

#include "lib/Sjistext.h"
#include "platform/vcl/qt/framegeometry.h"
#include "platform/win32/file.h"
#include "ui/main/SaveSelectForm.h"
#include "ui/services/Messagetext.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <functional>

namespace {

struct SaveSelect : APictureFormTest {
    void TearDown() override
    {
        TMemoryMode = 0;
        unsetenv("TMPDIR");
        APictureFormTest::TearDown();
    }
    // A picture window on the file T:\<name> whose picture counts as width x height pixels (its bitmap
    // stays small: the list reads only the sizes).
    TFormPainter* Window(const std::string& name, std::int32_t width, std::int32_t height)
    {
        std::string file = "T:\\" + name;
        std::replace(file.begin(), file.end(), '/', '\\');
        TFormPainter* p = Picture(16, 12, file.c_str());
        p->Picture->width = width;
        p->Picture->height = height;
        return p;
    }
    // Runs the dialog over the windows; `act` works in it while it is shown and ends it.
    bool Run(AForms& forms, std::function<void(TFormSaveSelect&)> act)
    {
        bool shown = false;
        WhenShown<TFormSaveSelect>([&](TFormSaveSelect* f) {
            shown = true;
            act(*f);
        });
        const bool result = TFormSaveSelect::Execute(host, forms);
        EXPECT_TRUE(shown);
        return result;
    }
    static void ClickHeader(TFormSaveSelect& f, int column) { emit f.ListView->header()->sectionClicked(column); }
};

TEST_F(SaveSelect, RowsOfTheChangedPicturesUncheckedWithTheirTexts)
{
    TFormPainter* wide = Window("pics/Wide.bmp", 1600, 1200);
    TFormPainter* tall = Window("pics/sub/tall.bmp", 1200, 1600);
    TFormPainter* square = Window("square.bmp", 512, 512);
    AForms forms = Forms({wide, tall, square});
    const AForms passed = forms;
    const bool result = Run(forms, [&](TFormSaveSelect& f) {
        EXPECT_EQ(f.windowTitle().toStdString(), "閉じる");
        EXPECT_EQ(f.Height(), 300) << "as wide as the columns need (below)";
        EXPECT_EQ(f.minimumSize().grownBy(FrameMargins(&f)), QSize(640, 300)) << "the outer size is the least";
        std::string captions;
        std::vector<int> widths;
        for (int c = 0; c < f.ListView->columnCount(); ++c) {
            captions += f.ListView->headerItem()->text(c).toStdString() + " ";
            widths.push_back(f.ListView->ColumnWidth(c));
        }
        EXPECT_EQ(captions, "保存 番号 名前 パス 幅 高さ 画素 形状 ");
        EXPECT_EQ(widths, (std::vector<int>{30, 50, 100, 150, 70, 70, 80, 60}));
        EXPECT_EQ(Column(f.ListView, 1), std::to_string(wide->WindowNumber) + " " + std::to_string(tall->WindowNumber) +
                                             " " + std::to_string(square->WindowNumber));
        EXPECT_EQ(Column(f.ListView, 2), "Wide.bmp tall.bmp square.bmp");
        EXPECT_EQ(Column(f.ListView, 3), "T:\\pics T:\\pics\\sub T:");
        EXPECT_EQ(Column(f.ListView, 4), "1600 1200 512");
        EXPECT_EQ(Column(f.ListView, 5), "1200 1600 512");
        EXPECT_EQ(Column(f.ListView, 6), "1,920,000 1,920,000 262,144");
        EXPECT_EQ(Column(f.ListView, 7), "横長 縦長 正方形");
        for (int i = 0; i < 3; ++i)
            EXPECT_FALSE(f.ListView->Item(i)->Checked());
        EXPECT_EQ(f.LabelInfo->text().toStdString(), "選択: 0 (チェックマークをつけた画像は上書き保存されます。)");
        if (const char* keep = std::getenv("GP_SCREENSHOT_DIR"); keep && *keep)
            f.grab().save(QString(keep) + "/saveselect.png");
        f.ButtonOk->click();
    });
    EXPECT_TRUE(result);
    EXPECT_TRUE(forms.empty()) << "OK with nothing checked: nothing to save";

    // Cancel leaves the vector as passed, also with boxes checked.
    forms = passed;
    EXPECT_FALSE(Run(forms, [](TFormSaveSelect& f) {
        f.ButtonSelectAll->click();
        f.ButtonCancel->click();
    }));
    EXPECT_EQ(std::vector<TFormPainter*>(forms.begin(), forms.end()),
              std::vector<TFormPainter*>(passed.begin(), passed.end()));

    // Escape is Cancel too.
    EXPECT_FALSE(Run(forms, [](TFormSaveSelect& f) {
        QTest::keyClick(f.ListView, Qt::Key_Escape);
        EXPECT_EQ(f.ModalResult(), Vcl::mrCancel);
    }));
}

TEST_F(SaveSelect, CheckingCountsAndHandsBackTheCheckedRowsInTheirOrder)
{
    TFormPainter* a = Window("a.bmp", 16, 12);
    TFormPainter* b = Window("b.bmp", 16, 12);
    TFormPainter* c = Window("c.bmp", 16, 12);
    AForms forms = Forms({a, b, c});
    EXPECT_TRUE(Run(forms, [&](TFormSaveSelect& f) {
        f.ButtonSelectAll->click();
        EXPECT_EQ(f.LabelInfo->text().toStdString(), "選択: 3 (チェックマークをつけた画像は上書き保存されます。)");
        f.ButtonDiselectAll->click();
        EXPECT_EQ(f.LabelInfo->text().left(5).toStdString(), "選択: 0");
        // The user's click on the box of the second row, then Space on the third.
        const QRect row = f.ListView->visualItemRect(f.ListView->Item(1));
        QTest::mouseClick(f.ListView->viewport(), Qt::LeftButton, {}, QPoint(row.left() + 10, row.center().y()));
        EXPECT_TRUE(f.ListView->Item(1)->Checked());
        EXPECT_EQ(f.LabelInfo->text().left(5).toStdString(), "選択: 1");
        f.ListView->SetItemIndex(2);
        QTest::keyClick(f.ListView, Qt::Key_Space);
        EXPECT_TRUE(f.ListView->Item(2)->Checked());
        EXPECT_EQ(f.LabelInfo->text().left(5).toStdString(), "選択: 2");
        // Sorted by the box, ascending: unchecked rows above checked ones (the first click descends).
        ClickHeader(f, 0);
        ClickHeader(f, 0);
        EXPECT_EQ(Column(f.ListView, 2), "a.bmp b.bmp c.bmp");
        ClickHeader(f, 1); // by number, descending
        EXPECT_EQ(Column(f.ListView, 2), "c.bmp b.bmp a.bmp");
        f.ButtonOk->click();
    }));
    EXPECT_EQ(std::vector<TFormPainter*>(forms.begin(), forms.end()), (std::vector<TFormPainter*>{c, b}));
}

// Return or Enter where the dialog opens (in the list) presses OK, its default button, as in every dialog
// with one.
TEST_F(SaveSelect, ReturnInTheListPressesOk)
{
    TFormPainter* a = Window("a.bmp", 16, 12);
    TFormPainter* b = Window("b.bmp", 16, 12);
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        AForms forms = Forms({a, b});
        EXPECT_TRUE(Run(forms, [&](TFormSaveSelect& f) {
            f.ListView->SetItemIndex(1);
            QTest::keyClick(f.ListView, Qt::Key_Space);
            QTest::keyClick(f.ListView, key);
            EXPECT_EQ(f.ModalResult(), Vcl::mrOk) << key;
            if (f.ModalResult() == Vcl::mrNone)
                f.ButtonCancel->click();
        })) << key;
        EXPECT_EQ(std::vector<TFormPainter*>(forms.begin(), forms.end()), (std::vector<TFormPainter*>{b})) << key;
    }
}

TEST_F(SaveSelect, EachColumnSorts)
{
    // Sizes whose products pass 32 bits: 65536 x 65536 wraps to 0 in 32 bits, 46341 x 46341 to a
    // negative number.
    TFormPainter* huge = Window("b.bmp", 65536, 65536);
    TFormPainter* large = Window("C.bmp", 46341, 46341);
    TFormPainter* small = Window("sub/a.bmp", 200, 100);
    TFormPainter* tall = Window("d.bmp", 100, 300);
    AForms forms = Forms({huge, large, small, tall});
    Run(forms, [&](TFormSaveSelect& f) {
        EXPECT_EQ(Column(f.ListView, 6).substr(0, 14), "4,294,967,296 ");
        // Every click turns the direction over, on the same column or another one.
        const struct {
            int column;
            const char* names;
        } clicks[] = {
            {1, "d.bmp a.bmp C.bmp b.bmp"}, // numbers descending
            {2, "a.bmp b.bmp C.bmp d.bmp"}, // names ascending, ASCII case ignored
            {7, "b.bmp C.bmp d.bmp a.bmp"}, // shapes descending: 正方形, 縦長, 横長 in Shift-JIS order
            {6, "a.bmp d.bmp C.bmp b.bmp"}, // pixels ascending
            {6, "b.bmp C.bmp d.bmp a.bmp"}, // pixels descending
            {4, "d.bmp a.bmp C.bmp b.bmp"}, // widths ascending
            {5, "b.bmp C.bmp d.bmp a.bmp"}, // heights descending
            {3, "b.bmp C.bmp d.bmp a.bmp"}, // folders ascending: T: before T:\sub, equal ones stay
        };
        for (const auto& click : clicks) {
            ClickHeader(f, click.column);
            EXPECT_EQ(Column(f.ListView, 2), click.names) << "column " << click.column;
        }
        f.ButtonCancel->click();
    });
}

TEST_F(SaveSelect, PreviewOfTheSelectedPictureOnlyWithThePreferenceForIt)
{
    TFormPainter* a = Window("a.bmp", 16, 12);
    TFormPainter* b = Window("b.bmp", 16, 12);
    AForms forms = Forms({a, b});

    APreference::Instance()->UsePictureDialog = false;
    Run(forms, [&](TFormSaveSelect& f) {
        EXPECT_TRUE(f.PanelPainter->isHidden());
        EXPECT_TRUE(f.Splitter->handle(1)->isHidden());
        EXPECT_EQ(f.ListView->width(), f.Splitter->width()) << "the list takes the room";
        f.ListView->SetItemIndex(1);
        EXPECT_FALSE(f.FramePainter->Bitmap) << "no bitmap is read";
        f.ButtonCancel->click();
    });

    APreference::Instance()->UsePictureDialog = true;
    Run(forms, [&](TFormSaveSelect& f) {
        EXPECT_TRUE(f.PanelPainter->isVisible());
        EXPECT_TRUE(f.Splitter->handle(1)->isVisible());
        EXPECT_EQ(f.FramePainter->width(), 200) << "the preview's width when none is stored";
        f.ListView->SetItemIndex(1);
        EXPECT_EQ(f.FramePainter->Bitmap, b->Picture->GetBitmap());
        EXPECT_EQ(f.FramePainter->Zoom, dsAdjust);
        f.ListView->SetItemIndex(-1);
        EXPECT_FALSE(f.FramePainter->Bitmap) << "no row selected, no picture";
        f.ButtonCancel->click();
    });

    // A picture that cannot be read: the message with the save title, the preview as it was. Swap files
    // go to the temporary folder, here on drive T:.
    std::filesystem::create_directories(TestTempDir() + "/tmp");
    setenv("TMPDIR", (TestTempDir() + "/tmp").c_str(), 1);
    TMemoryMode = 1;
    PMemBitmap bitmap = a->Picture->GetBitmap();
    a->Picture = PImageBuffer(new AImageBuffer(bitmap, 1));
    ASSERT_FALSE(a->Picture->swapFileName.Empty());
    ASSERT_TRUE(DeleteFileA(a->Picture->swapFileName.CStr()));
    Run(forms, [&](TFormSaveSelect& f) {
        f.ListView->SetItemIndex(1);
        f.ListView->SetItemIndex(0);
        EXPECT_EQ(f.FramePainter->Bitmap, nullptr) << "the loss of the selection has emptied it";
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, Sjis(u8"<保存>\n") + MessageText(34).CStr());
        EXPECT_EQ(boxes[0].flags & MB_ICONMASK, MB_ICONHAND);
        EXPECT_TRUE(f.isVisible()) << "the dialog stays";
        f.ButtonCancel->click();
    });
}

// At its default size the list shows every column whole, beside the preview or without it, and with more
// rows than it shows at once.
TEST_F(SaveSelect, EveryColumnShowsWholeAtTheDefaultSize)
{
    AForms forms;
    for (int i = 0; i < 20; ++i)
        forms.push_back(Window("picture" + std::to_string(i) + ".bmp", 1600, 1200));
    for (const bool preview : {false, true}) {
        SCOPED_TRACE(preview ? "with the preview" : "without it");
        APreference::Instance()->UsePictureDialog = preview;
        Run(forms, [&](TFormSaveSelect& f) {
            EXPECT_EQ(f.Height(), 300);
            EXPECT_GE(f.Width(), 640);
            EXPECT_EQ(f.FramePainter->isVisible(), preview);
            EXPECT_EQ(f.FramePainter->width(), 200) << "the preview's own width";
            EXPECT_TRUE(QTest::qWaitFor([&] { return f.ListView->verticalScrollBar()->isVisible(); }))
                << "more rows than the list shows";
            const QHeaderView* header = f.ListView->header();
            for (int c = 0; c < header->count(); ++c) {
                EXPECT_GE(header->sectionViewportPosition(c), 0) << c;
                EXPECT_LE(header->sectionViewportPosition(c) + header->sectionSize(c), f.ListView->viewport()->width())
                    << "column " << c << " of " << f.Width() << " x " << f.Height();
            }
            if (const char* keep = std::getenv("GP_SCREENSHOT_DIR"); keep && *keep)
                f.grab().save(QString(keep) + (preview ? "/saveselect-preview.png" : "/saveselect-list.png"));
            f.ButtonCancel->click();
        });
        // The next run opens at the default size again: nothing is kept.
        _TK::ARegistry store = Store("SaveSelect");
        for (const char* section : {"FormSaveSelect", "columns", "viewer"})
            store.DeleteKey(section);
    }
}

TEST_F(SaveSelect, ColumnWidthsAndThePreviewWidthComeBack)
{
    APreference::Instance()->UsePictureDialog = true;
    AForms forms = Forms({Window("a.bmp", 16, 12)});
    int outerWidth = 0;
    Run(forms, [&](TFormSaveSelect& f) {
        outerWidth = f.Width();
        f.ListView->SetColumnWidth(2, 123);
        f.Splitter->setSizes({f.Splitter->width() - 164, 164});
        f.ButtonCancel->click(); // stored on Cancel too
    });
    {
        _TK::ARegistry s = Store("SaveSelect");
        EXPECT_EQ(s.ReadInteger("columns", "02", 0), 123);
        EXPECT_EQ(s.ReadInteger("viewer", "width", 0), 160);
        EXPECT_EQ(s.ReadInteger("FormSaveSelect", "window right", 0) - s.ReadInteger("FormSaveSelect", "window left", 0),
                  outerWidth);
    }
    Run(forms, [&](TFormSaveSelect& f) {
        EXPECT_EQ(f.ListView->ColumnWidth(2), 123);
        EXPECT_EQ(f.FramePainter->width(), 160);
        f.ButtonCancel->click();
    });

    // Damaged widths: not positive gives the default, huge ones are cut; a huge preview keeps the list.
    {
        _TK::ARegistry s = Store("SaveSelect");
        s.WriteInteger("columns", "00", -5);
        s.WriteInteger("columns", "01", 0);
        s.WriteInteger("columns", "02", 2147483647);
        s.WriteInteger("viewer", "width", 2147483647);
    }
    Run(forms, [&](TFormSaveSelect& f) {
        EXPECT_EQ(f.ListView->ColumnWidth(0), 30);
        EXPECT_EQ(f.ListView->ColumnWidth(1), 50);
        EXPECT_LE(f.ListView->ColumnWidth(2), 2000);
        EXPECT_GE(f.ListView->width(), f.width() / 4);
        f.ButtonCancel->click();
    });
}

} // namespace
