#include "colorpicker_fixture.h"

#include "platform/vcl/qt/button.h"
#include "platform/vcl/qt/listbox.h"
#include "platform/vcl/qt/panel.h"
#include "platform/vcl/qt/trackbar.h"

#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Labels(const TFormColorSelection& p)
{
    return (p.LabelR->text() + "|" + p.LabelG->text() + "|" + p.LabelB->text()).toStdString();
}

// What the picker shows for an incoming colour: the page, the selected item of each list (-1: none),
// the slider labels, and the colour that OK then returns.
TEST(ColorPicker, OpensAtTheFirstRowOfTheColourOrOnTheSliders)
{
    struct Case {
        TColor incoming;
        int page; // 0 basic, 1 named, 2 sliders
        int basicItem;
        int namedItem;
        const char* labels;
        TColor returned;
    };
    const Case cases[] = {
        // Red is basic "red" and named "red 1": the basic row wins.
        {0x0000FF, 0, 11, -1, "R = FF (255)|G = 00 (  0)|B = 00 (  0)", 0x0000FF},
        // 189 183 107 is "dark" (63) before "dark khaki" (70).
        {0x6BB7BD, 1, -1, 63, "R = BD (189)|G = B7 (183)|B = 6B (107)", 0x6BB7BD},
        {0x010000, 1, -1, 393, "R = 00 (  0)|G = 00 (  0)|B = 01 (  1)", 0x010000},
        {0xFFFFFF, 0, 14, -1, "R = FF (255)|G = FF (255)|B = FF (255)", 0xFFFFFF},
        // No bar moves for black: the labels keep their design captions.
        {0x000000, 0, 1, -1, "R|G|B", 0x000000},
        {0x123456, 2, -1, -1, "R = 56 ( 86)|G = 34 ( 52)|B = 12 ( 18)", 0x123456},
        // A colour code with a high byte becomes the colour of its three low bytes.
        {static_cast<TColor>(0x8000000F), 2, -1, -1, "R = 0F ( 15)|G = 00 (  0)|B = 00 (  0)", 0x00000F},
        {0x01000000, 2, -1, -1, "R = 00 (  0)|G = 00 (  0)|B = 00 (  0)", 0x000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.incoming));
        TColor color = c.incoming;
        bool seen = false;
        const bool ok = RunPicker(color, [&](TFormColorSelection& p) {
            seen = true;
            EXPECT_EQ(p.PageControl->ActivePageIndex(), c.page);
            EXPECT_EQ(p.ListBasic->ItemIndex(), c.basicItem);
            EXPECT_EQ(p.ListExtension->ItemIndex(), c.namedItem);
            EXPECT_EQ(Labels(p), c.labels);
            EXPECT_EQ(p.GetColor(), c.returned);
            EXPECT_EQ(p.PanelClientTop->Color(), c.returned);
            EXPECT_EQ(p.TrackBarR->value() | p.TrackBarG->value() << 8 | p.TrackBarB->value() << 16, c.returned);
            p.ButtonOk->click();
        });
        EXPECT_TRUE(seen);
        EXPECT_TRUE(ok);
        EXPECT_EQ(color, c.returned);
    }
}

TEST(ColorPicker, ClicksAndKeysSelectColours)
{
    TColor color = 0x0000FF;
    RunPicker(color, [](TFormColorSelection& p) {
        auto click = [](Vcl::TListBox* list, int row) {
            list->SetTopIndex(row);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
        };
        // "red 1" has the colour the bars already show: it stays selected, the basic list is cleared.
        p.PageControl->SetActivePage(p.SheetExtension);
        click(p.ListExtension, 316);
        EXPECT_EQ(p.ListExtension->ItemIndex(), 316);
        EXPECT_EQ(p.ListBasic->ItemIndex(), -1);
        EXPECT_EQ(p.GetColor(), 0x0000FF);

        // "alice blue" moves the bars; the clicked row stays selected.
        click(p.ListExtension, 0);
        EXPECT_EQ(p.GetColor(), 0xFFF8F0);
        EXPECT_EQ(p.PanelClientTop->Color(), 0xFFF8F0);
        EXPECT_EQ(Labels(p), "R = F0 (240)|G = F8 (248)|B = FF (255)");
        EXPECT_EQ(p.ListExtension->ItemIndex(), 0);
        EXPECT_EQ(p.ListBasic->ItemIndex(), -1);

        // A key that moves the selection picks the next colour and keeps its row selected: from "black"
        // down to "blue"; the other list loses its selection.
        p.PageControl->SetActivePage(p.SheetBasic);
        p.ListBasic->SetItemIndex(1);
        QTest::keyClick(p.ListBasic, Qt::Key_Down);
        EXPECT_EQ(p.GetColor(), 0xFF0000);
        EXPECT_EQ(p.ListBasic->ItemIndex(), 2);
        EXPECT_EQ(p.ListExtension->ItemIndex(), -1);
        QTest::keyClick(p.ListBasic, Qt::Key_Down);
        EXPECT_EQ(p.GetColor(), 0xFF00FF); // "fuchsia"
        EXPECT_EQ(p.ListBasic->ItemIndex(), 3);
        QTest::keyClick(p.ListBasic, Qt::Key_Up);
        EXPECT_EQ(p.GetColor(), 0xFF0000);
        EXPECT_EQ(p.ListBasic->ItemIndex(), 2);

        // A slider moved by the user sets the colour from the three bars; no row chose it any more.
        p.TrackBarG->setValue(0x80);
        EXPECT_EQ(p.GetColor(), 0xFF8000);
        EXPECT_EQ(Labels(p), "R = 00 (  0)|G = 80 (128)|B = FF (255)");
        EXPECT_EQ(p.ListBasic->ItemIndex(), -1);
        EXPECT_EQ(p.ListExtension->ItemIndex(), -1);
        p.ButtonOk->click();
    });
    EXPECT_EQ(color, 0xFF8000);
}

// The sliders are track bars: Left and Up lower the value, Right and Down raise it, Page Up and Page Down
// move by a page of 16, Home and End go to the ends; every move recomposes the colour.
TEST(ColorPicker, SliderKeysMoveAsTrackBarsDo)
{
    const struct {
        Qt::Key key;
        int position;
    } cases[] = {{Qt::Key_Left, 99},   {Qt::Key_Up, 99},         {Qt::Key_Right, 101}, {Qt::Key_Down, 101},
                 {Qt::Key_PageUp, 84}, {Qt::Key_PageDown, 116}, {Qt::Key_Home, 0},    {Qt::Key_End, 255}};
    TColor color = 0x123456; // opens on the sliders
    RunPicker(color, [&](TFormColorSelection& p) {
        EXPECT_EQ(p.TrackBarG->tickPosition(), QSlider::TicksBelow);
        for (const auto& c : cases) {
            SCOPED_TRACE(QKeySequence(c.key).toString().toStdString());
            p.TrackBarG->SetPosition(100);
            QTest::keyClick(p.TrackBarG, c.key);
            EXPECT_EQ(p.TrackBarG->Position(), c.position);
            EXPECT_EQ(p.GetColor(), 0x120056 | c.position << 8);
        }
        p.ButtonCancel->click();
    });
}

// Enter gives OK with the current colour; Escape, Cancel and the close box give false and leave the
// caller's colour alone.
TEST(ColorPicker, EndsByOkOrCancel)
{
    struct Case {
        const char* how;
        std::function<void(TFormColorSelection&)> end;
        bool result;
    };
    const Case cases[] = {
        {"enter", [](TFormColorSelection& p) { QTest::keyClick(p.ListBasic, Qt::Key_Return); }, true},
        {"keypad enter", [](TFormColorSelection& p) { QTest::keyClick(p.TrackBarR, Qt::Key_Enter, Qt::KeypadModifier); }, true},
        {"ok", [](TFormColorSelection& p) { p.ButtonOk->click(); }, true},
        {"escape", [](TFormColorSelection& p) { QTest::keyClick(p.ListBasic, Qt::Key_Escape); }, false},
        {"cancel", [](TFormColorSelection& p) { p.ButtonCancel->click(); }, false},
        {"close box", [](TFormColorSelection& p) { p.close(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        TColor color = 0x123456;
        bool ended = false;
        const bool ok = RunPicker(color, [&](TFormColorSelection& p) {
            p.TrackBarR->setValue(0x99);
            c.end(p);
            ended = p.ModalResult() != Vcl::mrNone;
        });
        EXPECT_TRUE(ended);
        EXPECT_EQ(ok, c.result);
        EXPECT_EQ(color, c.result ? 0x123499 : 0x123456);
    }
}

// The owner's font sizes the buttons (truncated) and the list items.
TEST(ColorPicker, SizesFollowTheOwnersFont)
{
    struct Case {
        int ownerHeight;
        int buttonWidth, buttonHeight, rightWidth, bottomHeight, itemHeight;
    };
    const Case cases[] = {
        {-12, 81, 19, 162, 23, 13},
        {-13, 88, 21, 176, 25, 14},
        {-26, 176, 42, 352, 46, 27},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ownerHeight);
        TColor color = 0;
        RunPicker(
            color,
            [&](TFormColorSelection& p) {
                EXPECT_EQ(p.ButtonOk->size(), QSize(c.buttonWidth, c.buttonHeight));
                EXPECT_EQ(p.ButtonCancel->geometry(), QRect(c.buttonWidth, 0, c.buttonWidth, c.buttonHeight));
                EXPECT_EQ(p.PanelBottomRight->width(), c.rightWidth);
                EXPECT_EQ(p.PanelBottom->height(), c.bottomHeight);
                EXPECT_EQ(p.ListBasic->sizeHintForRow(0), c.itemHeight);
                EXPECT_EQ(p.ListExtension->sizeHintForRow(0), c.itemHeight);
                EXPECT_EQ(p.ListExtension->font().family(), "IPAGothic"); // keeps its own face
                EXPECT_EQ(FontHeight(p.LabelR->font()), c.ownerHeight);
            },
            c.ownerHeight);
    }
}

TEST(ColorPicker, FontRatioIsNeverZeroOrNegative)
{
    EXPECT_DOUBLE_EQ(TFormColorSelection::FontRatio(-12, -13), 12.0 / 13.0);
    EXPECT_DOUBLE_EQ(TFormColorSelection::FontRatio(12, -13), 12.0 / 13.0);
    EXPECT_DOUBLE_EQ(TFormColorSelection::FontRatio(0, -13), 1.0);
    EXPECT_DOUBLE_EQ(TFormColorSelection::FontRatio(-13, 0), 1.0);
}

// An item: its colour up to x = 100, then navy (selected) or white, the text from x = 120 in white or
// black.
TEST(ColorPicker, ItemsShowSwatchAndText)
{
    TColor color = 0x0000FF;
    RunPicker(color, [](TFormColorSelection& p) {
        p.ListBasic->SetTopIndex(0);
        const QImage shot = p.ListBasic->viewport()->grab().toImage();
        auto rgb = [&](int x, int y) { return shot.pixel(x, y) & 0xFFFFFF; };
        const QRect red = p.ListBasic->visualItemRect(p.ListBasic->item(11));
        const QRect black = p.ListBasic->visualItemRect(p.ListBasic->item(1));
        EXPECT_EQ(rgb(2, red.top() + 2), 0xFF0000u); // QRgb is 0xRRGGBB
        EXPECT_EQ(rgb(99, red.top() + 2), 0xFF0000u);
        EXPECT_EQ(rgb(105, red.top() + 2), 0x000080u); // selected: navy
        EXPECT_EQ(rgb(50, black.top() + 2), 0x000000u);
        EXPECT_EQ(rgb(105, black.top() + 2), 0xFFFFFFu);
        // Text pixels: light on navy, dark on white (the glyphs' edges are smoothed).
        auto count = [&](const QRect& item, int x0, int x1, bool light) {
            int n = 0;
            for (int y = item.top(); y <= item.bottom(); ++y)
                for (int x = x0; x < x1; ++x)
                    n += light ? qGray(shot.pixel(x, y)) > 160 : qGray(shot.pixel(x, y)) < 96;
            return n;
        };
        EXPECT_EQ(count(red, 100, 120, true), 0);
        EXPECT_GT(count(red, 120, red.right(), true), 40);
        EXPECT_EQ(count(black, 100, 120, false), 0);
        EXPECT_GT(count(black, 120, black.right(), false), 40);
        p.ButtonCancel->click();
    });
}

} // namespace
