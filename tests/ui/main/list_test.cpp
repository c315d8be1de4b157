#include "mainform_fixture.h"

#include "platform/vcl/qt/application.h"
#include "platform/win32/message.h"

namespace {

struct PictureList : AMainFormTest {
    // Three windows a, b, c opened in that order: c is at the front.
    void OpenThree()
    {
        Show();
        for (const char* name : {"a.bmp", "b.bmp", "c.bmp"})
            ASSERT_TRUE(form->OpenPictureFile(Picture(name)));
        Pump();
        a = form->Painters[2];
        b = form->Painters[1];
        c = form->Painters[0];
    }
    std::vector<TFormPainter*> Order() const
    {
        Pump();
        return std::vector<TFormPainter*>(form->Painters.begin(), form->Painters.end());
    }
    TFormPainter* a = nullptr;
    TFormPainter* b = nullptr;
    TFormPainter* c = nullptr;
};

TEST_F(PictureList, ActivationMovesAWindowAndItsItemToTheFront)
{
    OpenThree();
    ExpectInStep();
    a->SetFocus(); // the user clicks the window at the back
    EXPECT_EQ(Order(), (std::vector<TFormPainter*>{a, c, b}));
    ExpectInStep();
    // The notice of the front window, or of a window not in the list, changes nothing.
    SendMessageA(form->Handle(), WM_PAINTERACTIVATE, a->WindowNumber, reinterpret_cast<LPARAM>(a));
    SendMessageA(form->Handle(), WM_PAINTERACTIVATE, 99, reinterpret_cast<LPARAM>(form.data()));
    EXPECT_EQ(Order(), (std::vector<TFormPainter*>{a, c, b}));

    // A window activated while the front one is maximised is maximised too; a minimised one comes back.
    a->SetWindowState(Vcl::wsMaximized);
    b->SetWindowState(Vcl::wsMinimized);
    SendMessageA(form->Handle(), WM_PAINTERACTIVATE, b->WindowNumber, reinterpret_cast<LPARAM>(b));
    EXPECT_EQ(b->WindowState(), Vcl::wsMaximized);
    EXPECT_EQ(Order().front(), b);
    ExpectInStep();
}

TEST_F(PictureList, ChoosingAnItemBringsItsWindowForward)
{
    OpenThree();
    b->SetWindowState(Vcl::wsMinimized);
    Pump();
    form->ComboFilesChange(1); // b's item
    EXPECT_EQ(b->WindowState(), Vcl::wsNormal);
    EXPECT_EQ(Order(), (std::vector<TFormPainter*>{b, c, a}));
    ExpectInStep();

    // The front window's own item brings it back when it is minimised (a window manager may leave a
    // minimised window at the front), in the state it had before; otherwise it only takes the keys. An item
    // without its label yet reads the number 0, which no window has.
    b->SetWindowState(Vcl::wsMaximized);
    b->SetWindowState(Vcl::wsMinimized);
    form->ComboFilesChange(0);
    EXPECT_EQ(b->WindowState(), Vcl::wsMaximized);
    form->ComboFilesChange(0);
    EXPECT_EQ(b->WindowState(), Vcl::wsMaximized);
    form->ComboFiles->insertItem(3, QString());
    form->ComboFilesChange(3);
    EXPECT_EQ(Order(), (std::vector<TFormPainter*>{b, c, a}));
    form->ComboFiles->removeItem(3);
}

TEST_F(PictureList, ClosingTakesTheWindowAndItsItemAway)
{
    OpenThree();
    c->CloseWithoutQuery(); // the front one: the next comes to the front
    EXPECT_EQ(Order(), (std::vector<TFormPainter*>{b, a}));
    ExpectInStep();
    a->CloseWithoutQuery();
    EXPECT_EQ(Order(), (std::vector<TFormPainter*>{b}));
    ExpectInStep();
    // A notice for a window the list does not hold, or a late label notice, changes nothing.
    SendMessageA(form->Handle(), WM_PAINTERCLOSE, 7, reinterpret_cast<LPARAM>(form.data()));
    SendMessageA(form->Handle(), WM_PAINTERCAPTION, 7, reinterpret_cast<LPARAM>(form.data()));
    EXPECT_EQ(Order(), (std::vector<TFormPainter*>{b}));
    b->CloseWithoutQuery();
    EXPECT_TRUE(Order().empty());
    EXPECT_EQ(form->ComboFiles->count(), 0);
    EXPECT_TRUE(form->ComboFiles->isVisible());
}

TEST_F(PictureList, LabelFollowsTheWindowsFileName)
{
    OpenThree();
    b->Manager->FileName = AFileName("T:\\renamed.bmp");
    PostMessageA(form->Handle(), WM_PAINTERCAPTION, b->WindowNumber, reinterpret_cast<LPARAM>(b));
    EXPECT_EQ(Labels()[1], Label(b->WindowNumber, "T:\\renamed.bmp"));
    EXPECT_EQ(form->ComboFiles->currentIndex(), 0);
}

} // namespace
