// The colour picker on each page, grabbed to PNG files in the test's temporary folder (kept nowhere
// else) and checked for its size and its Japanese texts.
#include "colorpicker_fixture.h"

#include "platform/vcl/qt/button.h"
#include "platform/vcl/qt/listbox.h"
#include "support/program_temp_dir.h"
#include "support/screenshot_check.h"


namespace {

TEST(ColorPickerScreenshot, PagesShowTheirJapaneseTexts)
{
    TColor color = 0x000000; // opens on the basic page at "black (黒色)"
    RunPicker(color, [](TFormColorSelection& p) {
        const std::string dir = ProgramTempDir("gp-colorpicker-test");
        QWidget* tabs = p.PageControl->Selectors();
        for (int page = 0; page < 3; ++page) {
            p.PageControl->SetActivePageIndex(page);
            const QImage shot = p.grab().toImage();
            ASSERT_TRUE(shot.save(QString::fromStdString(dir + "/picker-" + std::to_string(page) + ".png")));
            EXPECT_EQ(shot.size(), p.size());
            EXPECT_EQ(QSize(p.Width(), p.Height()), QSize(540, 420)) << "the design size is the outer size";
            for (int t = 0; t < 3; ++t) {
                const QRect r = p.PageControl->SelectorRect(t).translated(tabs->mapTo(&p, QPoint(0, 0)));
                EXPECT_TRUE(DrawsJapanese(shot, r, tabs->font(), p.PageControl->PageCaption(t)));
            }
        }
        p.PageControl->SetActivePageIndex(0);
        const QImage shot = p.grab().toImage();
        const QRect item = p.ListBasic->visualItemRect(p.ListBasic->item(1));
        const QRect text(p.ListBasic->viewport()->mapTo(&p, QPoint(120, item.top())), QSize(item.width() - 120, item.height()));
        EXPECT_TRUE(DrawsJapanese(shot, text, p.ListBasic->font(), QStringLiteral(u"[00 00 00]  black (黒色)")));
    });
}

} // namespace
