// The main window's effect and transform commands that ask a value first (custom sharpen and soften,
// resize, colour mode, colour mode of every picture), a failure while the front picture is read for a
// dialog, the batch loop when the list changes under it, and every command on a real photograph.
#include "commands_fixture.h"

#include "filters/Sharpsoft.h"
#include "picture/Waitcursor.h"
#include "platform/win32/message.h"
#include "support/dialog_fixture.h"
#include "support/test_data.h"
#include "ui/adjust/StrengthDialog.h"
#include "ui/main/ModeDialog.h"
#include "ui/main/ResizeDialog.h"

#include <QApplication>
#include <QRadioButton>
#include <QTimer>

#include <cstring>
#include <filesystem>
#include <functional>

namespace {

struct EffectCommands : Commands {
    // A picture with a pattern, so that filters of different strengths give different pixels.
    AFileName Patterned(const std::string& name, int width, int height)
    {
        PMemBitmap b = CreateMemBitmap();
        b->SetSize(width, height);
        for (int y = 0; y < height; ++y) {
            auto* row = static_cast<std::uint8_t*>(b->ScanLine(y));
            for (int x = 0; x < width; ++x) {
                row[4 * x] = static_cast<std::uint8_t>(x * 37 + y * 11);
                row[4 * x + 1] = static_cast<std::uint8_t>((x ^ y) * 23);
                row[4 * x + 2] = static_cast<std::uint8_t>(x * y * 5);
                row[4 * x + 3] = 0;
            }
        }
        const AFileName file(("T:\\" + name).c_str());
        TColorMode mode = 1;
        SaveGraphicsFile(file, b, &mode, 100, false);
        return file;
    }
    static bool Same(const PMemBitmap& a, const PMemBitmap& b)
    {
        return a->Width() == b->Width() && a->Height() == b->Height() &&
               std::memcmp(a->Bits(), b->Bits(), a->ByteSize()) == 0;
    }
    // Cancels whatever modal form comes up next, and tells whether one came up.
    void CancelNextModal(bool& shown)
    {
        shown = false;
        QTimer::singleShot(0, [&shown] {
            if (auto* f = qobject_cast<Vcl::TForm*>(QApplication::activeModalWidget())) {
                shown = true;
                f->SetModalResult(Vcl::mrCancel);
            }
        });
    }
};

using ADialogStep = std::function<void(Vcl::TForm&)>;

// Each command's dialog is answered once with Cancel and once with a value; the value must reach the
// picture, which is checked against the picture operation run directly.
TEST_F(EffectCommands, DialogCommandsHandTheirValueToTheFrontPicture)
{
    APreference::Instance()->AllowMultiOpen = true;
    const AFileName file = Patterned("pattern.bmp", 40, 30);
    struct Case {
        TAction* TFormQuorvane::*action;
        ADialogStep answer;
        std::function<void(TFormPainter*, const PMemBitmap& before)> expect;
    };
    // The strength dialog set to a position: the filter must have run at that position's strength.
    const auto StrengthCase = [](TAction* TFormQuorvane::*action, int maximum, int position, double strength,
                                 void (*filter)(PMemBitmap, PMemBitmap, double)) {
        return Case{action,
                    [=](Vcl::TForm& f) {
                        auto& d = static_cast<TDialogStrength&>(f);
                        EXPECT_EQ(d.TrackBarQuality->maximum(), maximum);
                        d.TrackBarQuality->setValue(position);
                        d.ButtonOk->click();
                    },
                    [=](TFormPainter* p, const PMemBitmap& before) {
                        PMemBitmap expected = CreateMemBitmap();
                        filter(before, expected, strength);
                        EXPECT_TRUE(Same(p->Picture->GetBitmap(), expected));
                    }};
    };
    const Case cases[] = {
        StrengthCase(&TFormQuorvane::ActionEffectSharpCustom, 16, 4, 2.5 * 4 + 55, ProcessSharp),
        StrengthCase(&TFormQuorvane::ActionEffectSmoothCustom, 14, 3, 5 * 3 + 25, ProcessSoft),
        {&TFormQuorvane::ActionTransformResize,
         [](Vcl::TForm& f) {
             auto& d = static_cast<TDialogResize&>(f);
             EXPECT_EQ(d.CurrentWidth, 40);
             EXPECT_EQ(d.CurrentHeight, 30);
             d.RadioUnit->Button(1)->click(); // pixels
             d.CheckHoldRatio->click();       // the ratio not held
             d.ComboNewX->setEditText("20");
             d.ComboNewY->setEditText("9");
             d.ButtonOk->click();
         },
         [](TFormPainter* p, const PMemBitmap&) {
             EXPECT_EQ(p->Picture->width, 20);
             EXPECT_EQ(p->Picture->height, 9);
         }},
        {&TFormQuorvane::ActionTransformColorMode,
         [](Vcl::TForm& f) {
             auto& d = static_cast<TDialogMode&>(f);
             EXPECT_EQ(d.CurrentMode, 1);
             d.RadioNewMode->Button(2)->click(); // 256 grey levels
             d.ButtonOk->click();
         },
         [](TFormPainter* p, const PMemBitmap&) { EXPECT_EQ(p->Picture->colorMode, 3); }},
    };
    for (const Case& c : cases) {
        TAction* action = form.data()->*c.action;
        SCOPED_TRACE(action->text().toStdString());
        ASSERT_TRUE(form->OpenPictureFile(file));
        Pump();
        TFormPainter* front = form->Painters[0];
        const PMemBitmap before = front->Picture->GetBitmap();
        const std::string label = MakePictureLabel(front).CStr();
        desktop.beeps.clear();

        ADialogTest::WhenModal([&](Vcl::TForm& f) {
            EXPECT_EQ(f.parentWidget(), front) << "the dialog belongs to the picture";
            EXPECT_EQ(static_cast<TPreviewDialog&>(f).LabelName->text().toStdString(),
                      QStringFromSjisLossy(label.c_str()).toStdString());
            EXPECT_TRUE(Same(static_cast<TPreviewDialog&>(f).ImageView->Bitmap, before)) << "the preview";
            f.SetModalResult(Vcl::mrCancel);
        });
        Trigger(action);
        Pump();
        EXPECT_FALSE(front->CanUndo()) << "cancelled";
        EXPECT_TRUE(desktop.beeps.empty());
        EXPECT_EQ(QApplication::activeWindow(), front);

        ADialogTest::WhenModal(c.answer);
        Trigger(action);
        Pump();
        EXPECT_TRUE(front->CanUndo());
        c.expect(front, before);
        EXPECT_EQ(desktop.beeps.size(), 1u);
        EXPECT_EQ(QApplication::activeWindow(), front);
        EXPECT_TRUE(desktop.boxes.empty());
        front->CloseWithoutQuery();
        Pump();
    }
}

// In a swap mode the front picture is read from its file for the dialog's preview. When that fails the
// failure is shown under the command's title, no dialog comes up and nothing changes.
TEST_F(EffectCommands, AFailureWhileThePictureIsReadForTheDialogIsShownAndChangesNothing)
{
    // The swap files go to the test's own folder.
    const char* tmp = std::getenv("TMPDIR");
    const std::string oldTmp = tmp ? tmp : "";
    std::filesystem::create_directories(Posix("swap"));
    setenv("TMPDIR", Posix("swap").c_str(), 1);
    struct ARestore {
        std::string value;
        ~ARestore() { value.empty() ? unsetenv("TMPDIR") : setenv("TMPDIR", value.c_str(), 1); }
    } restore{oldTmp};
    TMemoryMode = 2;
    TFormPainter* p = Open("a.bmp");
    ASSERT_FALSE(p->Picture->swapFileName.Empty());
    std::string swap;
    ASSERT_TRUE(w32::WindowsToPosix(p->Picture->swapFileName.Text().CStr(), swap));
    ASSERT_TRUE(std::filesystem::remove(swap));
    // A view without the pixels: the commands read them from the swap file.
    p->FramePainter->SetPicture(PMemBitmap(), false, false);
    const PImageBuffer state = p->Picture;
    const struct {
        TAction* TFormQuorvane::*action;
        int title;
    } cases[] = {
        {&TFormQuorvane::ActionEffectSharpCustom, 18},
        {&TFormQuorvane::ActionEffectSmoothCustom, 20},
        {&TFormQuorvane::ActionTransformResize, 15},
        {&TFormQuorvane::ActionTransformColorMode, 16},
    };
    for (const auto& c : cases) {
        TAction* action = form.data()->*c.action;
        SCOPED_TRACE(action->text().toStdString());
        desktop.boxes.clear();
        desktop.beeps.clear();
        bool dialogShown = false;
        CancelNextModal(dialogShown);
        Trigger(action);
        Pump();
        EXPECT_FALSE(dialogShown);
        ASSERT_EQ(desktop.boxes.size(), 1u);
        EXPECT_EQ(desktop.boxes[0].text, std::string(MessageText(c.title).CStr()) + "\n" + MessageText(34).CStr());
        EXPECT_EQ(desktop.boxes[0].flags & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR));
        EXPECT_TRUE(desktop.beeps.empty());
        EXPECT_TRUE(p->Picture == state);
        EXPECT_FALSE(p->CanUndo());
        EXPECT_EQ(QApplication::activeWindow(), p);
    }
}

TEST_F(EffectCommands, ColourModeOfAllPicturesAsksOnceThenConvertsEveryPicture)
{
    TFormPainter* a = Open("a.bmp");
    TFormPainter* grey = Open("g.bmp", 3);
    TFormPainter* b = Open("b.bmp"); // the list: b, grey, a

    // Cancel: nothing, no beep.
    bool shown = false;
    CancelNextModal(shown);
    Trigger(form->ActionTransformColorModeAll);
    EXPECT_TRUE(shown);
    EXPECT_FALSE(a->CanUndo() || grey->CanUndo() || b->CanUndo());
    EXPECT_TRUE(desktop.beeps.empty());

    // The wait cursor comes after the dialog, and stays over every picture's command.
    std::vector<int> waitCursors;
    TFormPainter::CommandFaultInjector = [&](ACommandStep step) {
        if (step == ACommandStep::Operation)
            waitCursors.push_back(TWaitCursor::Count());
    };
    ADialogTest::WhenModal([&](Vcl::TForm& f) {
        auto& d = static_cast<TDialogMode&>(f);
        EXPECT_EQ(f.parentWidget(), form.data());
        EXPECT_TRUE(d.LabelName->isHidden()) << "no picture's label";
        EXPECT_FALSE(d.ImageView->Bitmap) << "no preview";
        EXPECT_EQ(d.CurrentMode, 8);
        EXPECT_EQ(TWaitCursor::Count(), 0);
        d.RadioNewMode->Button(2)->click(); // 256 grey levels
        d.ButtonOk->click();
    });
    Trigger(form->ActionTransformColorModeAll);
    for (TFormPainter* p : {a, grey, b})
        EXPECT_EQ(p->Picture->colorMode, 3);
    EXPECT_TRUE(a->CanUndo() && b->CanUndo());
    EXPECT_FALSE(grey->CanUndo()) << "already in that mode: unchanged";
    EXPECT_EQ(waitCursors, (std::vector<int>{2, 2})) << "the batch's and the command's own";
    EXPECT_EQ(desktop.beeps.size(), 1u);
    EXPECT_TRUE(desktop.boxes.empty());

    // A failure asks under the colour-mode title; Yes leaves the rest, and the batch still beeps.
    FailRun(0);
    desktop.answers = {IDOK, IDYES};
    desktop.beeps.clear();
    ADialogTest::WhenModal([](Vcl::TForm& f) {
        auto& d = static_cast<TDialogMode&>(f);
        d.RadioNewMode->Button(0)->click(); // full colour
        d.ButtonOk->click();
    });
    Trigger(form->ActionTransformColorModeAll);
    ASSERT_EQ(desktop.boxes.size(), 2u);
    EXPECT_EQ(desktop.boxes[1].text, Question(16));
    for (TFormPainter* p : {a, grey, b})
        EXPECT_EQ(p->Picture->colorMode, 3);
    EXPECT_EQ(desktop.beeps.size(), 1u);
}

// A window that closes during its command leaves the list and the next takes its index: that one still
// runs, and no question follows the closed one. A window that comes to the front during its command
// leaves the others' places as they were for the windows after it: each still runs once.
TEST_F(EffectCommands, TheBatchRunsEveryWindowOnceWhenTheListChangesDuringACommand)
{
    const struct {
        const char* what;
        std::function<bool(TFormQuorvane&, TFormPainter*)> act;
        size_t remaining;
    } cases[] = {
        {"closes", [](TFormQuorvane&, TFormPainter* p) { p->CloseWithoutQuery(); return false; }, 3},
        {"comes to the front",
         [](TFormQuorvane& f, TFormPainter* p) {
             SendMessageA(f.Handle(), WM_PAINTERACTIVATE, static_cast<WPARAM>(p->WindowNumber),
                          reinterpret_cast<LPARAM>(p));
             return true;
         },
         4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        while (!form->Painters.empty())
            form->Painters[0]->CloseWithoutQuery();
        Pump();
        for (const char* name : {"a.bmp", "b.bmp", "c.bmp", "d.bmp"})
            Open(name);
        const AForms before = form->Painters;
        std::vector<TFormPainter*> ran;
        desktop.boxes.clear();
        form->RunBatch([](TFormPainter*) { return true; },
                       [&](TFormPainter* p) {
                           ran.push_back(p);
                           return p == before[1] ? c.act(*form, p) : true;
                       },
                       22, false, false);
        EXPECT_EQ(ran, std::vector<TFormPainter*>(before.begin(), before.end()));
        EXPECT_TRUE(desktop.boxes.empty());
        EXPECT_EQ(form->Painters.size(), c.remaining);
        ExpectInStep();
    }
}

// Every effect and transform through the menu on a photograph, each undone again through the menu.
TEST_F(EffectCommands, EveryCommandOnAPhotographAndUndoneAgain)
{
    std::filesystem::copy_file(fixture::Photo("boats.jpg"), Posix("boats.jpg"));
    ASSERT_TRUE(form->OpenPictureFile(AFileName("T:\\boats.jpg")));
    Pump();
    TFormPainter* p = form->Painters[0];
    const PMemBitmap original = p->Picture->GetBitmap();
    ASSERT_EQ(original->Width(), 2560);

    const auto ok = [](ADialogStep setup) {
        return [setup](Vcl::TForm& f) {
            setup(f);
            static_cast<TPreviewDialog&>(f).ButtonOk->click();
        };
    };
    const struct {
        TAction* TFormQuorvane::*action;
        ADialogStep answer; // empty: no dialog
        int width, height;
    } cases[] = {
        {&TFormQuorvane::ActionTransformRotate090, {}, 1600, 2560},
        {&TFormQuorvane::ActionTransformRotate180, {}, 2560, 1600},
        {&TFormQuorvane::ActionTransformRotate270, {}, 1600, 2560},
        {&TFormQuorvane::ActionTransformReverse, {}, 2560, 1600},
        {&TFormQuorvane::ActionTransformResize,
         ok([](Vcl::TForm& f) {
             static_cast<TDialogResize&>(f).ComboNewX->setEditText("50");
             static_cast<TDialogResize&>(f).ComboNewY->setEditText("50");
         }),
         1280, 800},
        {&TFormQuorvane::ActionTransformColorMode,
         ok([](Vcl::TForm& f) { static_cast<TDialogMode&>(f).RadioNewMode->Button(1)->click(); }), 2560, 1600},
        {&TFormQuorvane::ActionEffectSharpWeak, {}, 2560, 1600},
        {&TFormQuorvane::ActionEffectSharpMedium, {}, 2560, 1600},
        {&TFormQuorvane::ActionEffectSharpCustom, ok([](Vcl::TForm&) {}), 2560, 1600},
        {&TFormQuorvane::ActionEffectSharpEdge, {}, 2560, 1600},
        {&TFormQuorvane::ActionEffectSmoothWeak, {}, 2560, 1600},
        {&TFormQuorvane::ActionEffectSmoothMedium, {}, 2560, 1600},
        {&TFormQuorvane::ActionEffectSmoothCustom, ok([](Vcl::TForm&) {}), 2560, 1600},
        {&TFormQuorvane::ActionEffectSmoothEdge, {}, 2560, 1600},
        {&TFormQuorvane::ActionEffectNoiseClear1, {}, 2560, 1600},
        {&TFormQuorvane::ActionEffectNoiseClear2, {}, 2560, 1600},
        {&TFormQuorvane::ActionEffectNegaPosi, {}, 2560, 1600},
    };
    for (const auto& c : cases) {
        TAction* action = form.data()->*c.action;
        SCOPED_TRACE(action->text().toStdString());
        desktop.beeps.clear();
        if (c.answer)
            ADialogTest::WhenModal(c.answer);
        Trigger(action);
        ASSERT_TRUE(p->CanUndo());
        const PMemBitmap changed = p->Picture->GetBitmap();
        EXPECT_EQ(changed->Width(), c.width);
        EXPECT_EQ(changed->Height(), c.height);
        EXPECT_FALSE(Same(changed, original));
        EXPECT_EQ(desktop.beeps.size(), 1u);
        Trigger(form->ActionEditUndo);
        EXPECT_FALSE(p->CanUndo());
        EXPECT_TRUE(Same(p->Picture->GetBitmap(), original));
        EXPECT_EQ(p->Picture->colorMode, 1);
    }
    EXPECT_TRUE(desktop.boxes.empty());
}

} // namespace
