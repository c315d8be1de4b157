// The matching commands of the main window, from its action to the changed pictures: the selection form
// is answered while it is shown, message boxes from a script.
#include "mainform_fixture.h"

#include "picture/Colorstatistics.h"
#include "picture/Picturefile.h"
#include "support/test_data.h"
#include "ui/main/ColorMatchingForm.h"
#include "ui/main/ColorModifyAllForm.h"
#include "ui/main/SizeMatchPictureForm.h"
#include "ui/main/SizeMatchRegionForm.h"

#include <QApplication>
#include <QTimer>

#include <cmath>
#include <functional>
#include <limits>

namespace {

// Fixture for the matching commands: it maps drive P: to the photograph fixtures and shows the
// main window before each test.
struct MatchCommands : AMainFormTest {
    void SetUp() override
    {
        AMainFormTest::SetUp();
        // The whole drive string is replaced, so from here on only T:, B: and P: are mapped;
        // ReloadDriveTable is needed for the new value to take effect.
        setenv("GLIMMERPRESS_DRIVES", ("T=" + root + ";B=" GP_BINARY_DIR ";P=" + fixture::Photos()).c_str(), 1);
        w32::ReloadDriveTable();
        Show();
    }
    void TearDown() override
    {
        // CommandFaultInjector is static, so a test that sets it would leave it active for later
        // tests unless it is cleared here, before the base fixture deletes the form.
        TFormPainter::CommandFaultInjector = nullptr;
        AMainFormTest::TearDown();
    }

    TFormPainter* Open(const AFileName& file)
    {
        EXPECT_TRUE(form->OpenPictureFile(file));
        Pump();
        // A newly opened window is first in Painters, so this returns the window just opened, or
        // nullptr if none is open.
        return form->Painters.empty() ? nullptr : form->Painters[0];
    }
    TFormPainter* Open(const std::string& name, int width, int height, TColorMode mode = 1)
    {
        return Open(Picture(name, width, height, mode));
    }
    // A photograph of the fixtures, opened.
    TFormPainter* Photo(const char* name)
    {
        return Open(AFileName((std::string("P:\\") + name).c_str()));
    }

    // Runs the action; `answer` works the selection form while it is shown modally.
    template <class TSelection>
    void Run(TAction* action, const std::function<void(TSelection&)>& answer)
    {
        // singleShot(0) queues the answer before Execute; Execute shows the selection form
        // modally, and its local event loop runs the timer, which finds the form as the active
        // modal widget and lets answer work it.
        bool shown = false;
        QTimer::singleShot(0, [&] {
            auto* selection = dynamic_cast<TSelection*>(QApplication::activeModalWidget());
            // ASSERT_NE only returns from the lambda; the test still fails afterwards because
            // shown stays false.
            ASSERT_NE(selection, nullptr);
            shown = true;
            answer(*selection);
        });
        action->Execute();
        // shown catches a command that ran without ever showing its selection form.
        EXPECT_TRUE(shown);
        Pump();
    }

    // Moves the windows, by number, into the to-change list; the first of `standard` becomes the standard.
    static void Pick(TFormPictureLists& f, const std::vector<TFormPainter*>& targets, TFormPainter* standard = nullptr)
    {
        // select makes w's row current in the loaded list; if w is not listed, the current row
        // stays as it was.
        const auto select = [&](TFormPainter* w) {
            for (int i = 0; i < f.ListLoaded->Count(); ++i)
                if (TFormPictureLists::PainterOf(f.ListLoaded->Item(i)) == w)
                    f.ListLoaded->SetItemIndex(i);
        };
        // The standard is chosen first and set with its own button; each target is then made
        // current and added in turn.
        if (standard) {
            select(standard);
            f.ButtonSetStandard->click();
        }
        for (TFormPainter* w : targets) {
            select(w);
            f.ButtonAdd->click();
        }
    }

    static std::pair<int, int> Size(const TFormPainter* w) { return {w->Picture->width, w->Picture->height}; }
    // Only MB_ICONASTERISK beeps are counted; the tests below expect one for each batch that
    // finishes with at least one change.
    int Beeps() const { return static_cast<int>(std::count(desktop.beeps.begin(), desktop.beeps.end(), MB_ICONASTERISK)); }
};

TEST_F(MatchCommands, RegionMatchingFitsEveryPickedPictureAndBeepsOnce)
{
    TFormPainter* a = Open("a.bmp", 1000, 500);
    TFormPainter* b = Open("b.bmp", 600, 800);
    TFormPainter* c = Open("c.bmp", 1001, 333);
    // d is loaded but never picked, so it must keep its size.
    TFormPainter* d = Open("d.bmp", 100, 100);
    Run<TFormSizeMatchRegion>(form->ActionMatchSizeRegion, [&](TFormSizeMatchRegion& f) {
        EXPECT_EQ(f.ListLoaded->Count(), 4);
        Pick(f, {c, a, b});
        f.ComboStandardDx->setEditText("800");
        f.ComboStandardDy->setEditText("600");
        f.ComboModify->setCurrentIndex(4);
        f.ButtonOk->click();
    });
    // The sizes keep each picture's aspect ratio at the standard's area of 800×600 = 480000,
    // rounded down: a's 2:1 gives √240000 ≈ 489.9 → 489 high and 979.8 → 979 wide; b's 600×800
    // already has that area.
    EXPECT_EQ(Size(a), std::make_pair(979, 489));
    EXPECT_EQ(Size(b), std::make_pair(600, 800));
    EXPECT_EQ(Size(c), std::make_pair(1201, 399));
    EXPECT_EQ(Size(d), std::make_pair(100, 100));
    EXPECT_EQ(a->UndoList.size(), 1u);
    EXPECT_TRUE(b->UndoList.empty()); // its size was already the fitted one
    EXPECT_TRUE(desktop.boxes.empty());
    EXPECT_EQ(Beeps(), 1);
}

TEST_F(MatchCommands, ASideBeyondAnyPictureIsRefusedAndTheUserMayStop)
{
    TFormPainter* a = Open("a.bmp", 8, 16);
    TFormPainter* b = Open("b.bmp", 8, 16);
    // The scripted answers are OK to the refusal and Yes to the question whether to stop.
    desktop.answers = {IDOK, IDYES};
    Run<TFormSizeMatchRegion>(form->ActionMatchSizeRegion, [&](TFormSizeMatchRegion& f) {
        Pick(f, {a, b});
        f.ComboStandardDx->setEditText("2147483647");
        f.ComboStandardDy->setEditText("100");
        f.ComboModify->setCurrentIndex(0);
        f.ButtonOk->click();
    });
    // Twice 2^31 - 1 pixels high is no picture: the resize refuses it, then the question stops the batch.
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{
                              Sjis(u8"<サイズ変更>\n画像サイズが小さすぎます。そのため処理を行えませんでした。"),
                              Sjis(u8"<サイズ変更>\nここで処理を取りやめますか?")}));
    // The stop question is a Yes/No box owned by the main window.
    EXPECT_EQ(desktop.boxes[1].flags & MB_TYPEMASK, MB_YESNO);
    EXPECT_EQ(desktop.boxes[1].owner, form->Handle());
    // Neither picture changes: a's resize is refused and Yes stops the batch before b.
    EXPECT_EQ(Size(a), std::make_pair(8, 16));
    EXPECT_EQ(Size(b), std::make_pair(8, 16));
    EXPECT_EQ(Beeps(), 1);
}

TEST_F(MatchCommands, PictureMatchingTakesTheStandardsSizeAndCancelChangesNothing)
{
    TFormPainter* standard = Open("s.bmp", 400, 300);
    TFormPainter* a = Open("a.bmp", 120, 200);
    TFormPainter* b = Open("b.bmp", 100, 100, 3);
    Run<TFormSizeMatchPicture>(form->ActionMatchSizePicture, [&](TFormSizeMatchPicture& f) {
        Pick(f, {a, b}, standard);
        // Cancel is clicked after picking, so a full selection is thrown away.
        f.ButtonCancel->click();
    });
    EXPECT_EQ(Size(a), std::make_pair(120, 200));
    EXPECT_EQ(Beeps(), 0);

    Run<TFormSizeMatchPicture>(form->ActionMatchSizePicture, [&](TFormSizeMatchPicture& f) {
        // The method chosen last time is offered again.
        f.ComboModify->setCurrentIndex(5);
        Pick(f, {a, b}, standard);
        f.ButtonOk->click();
    });
    EXPECT_EQ(Size(a), std::make_pair(400, 300));
    // b is resized to the standard's 400×300 yet keeps its grey colour mode 3.
    EXPECT_EQ(Size(b), std::make_pair(400, 300));
    EXPECT_EQ(b->Picture->colorMode, 3);
    EXPECT_EQ(Size(standard), std::make_pair(400, 300));
    // The standard is not resized and gains no undo step.
    EXPECT_TRUE(standard->UndoList.empty());
    // The index chosen in the form is kept in the preferences.
    EXPECT_EQ(APreference::Instance()->SizeMatchMethod, 5);
    EXPECT_EQ(Beeps(), 1);
}

// Mean and standard deviation of each channel (red, green, blue) over a picture's distinct colours.
struct AChannelStatistics {
    // Indexed 0, 1, 2 for red, green and blue.
    double mean[3];
    double deviation[3];
};

AChannelStatistics ChannelStatistics(TFormPainter* w)
{
    ColorStatistics s;
    ComputeColorStatistics(w->Picture->GetBitmap(), s);
    AChannelStatistics c;
    for (int k = 0; k < 3; ++k) {
        c.mean[k] = s.mean[k];
        // The deviation is the square root of each channel's variance, the diagonal of the
        // covariance.
        c.deviation[k] = std::sqrt(s.covariance(k, k));
    }
    return c;
}

TEST_F(MatchCommands, ColourMatchingMovesEveryChannelTowardTheStandardOnPhotographs)
{
    // Each round opens fresh copies of both photographs and closes them at its end, so the second
    // command starts from the unchanged originals.
    for (bool byAxes : {false, true}) {
        TFormPainter* standard = Photo("boats.jpg");
        TFormPainter* target = Photo("cups.jpg");
        ASSERT_TRUE(standard && target);
        const AChannelStatistics reference = ChannelStatistics(standard);
        const AChannelStatistics before = ChannelStatistics(target);
        Run<TFormColorMatch>(byAxes ? form->ActionMatchColorType2 : form->ActionMatchColorType1,
                             [&](TFormColorMatch& f) {
                                 Pick(f, {target}, standard);
                                 f.ButtonOk->click();
                             });
        const AChannelStatistics after = ChannelStatistics(target);
        // Each mean and spread at least halves its distance to the standard's, or stays close to it (the
        // statistics count distinct colours, which the transform and the gamut clip merge and part); the
        // whole distance falls below a third.
        double distanceBefore = 0, distanceAfter = 0;
        for (int k = 0; k < 3; ++k) {
            const double pairs[2][3] = {{before.mean[k], after.mean[k], reference.mean[k]},
                                        {before.deviation[k], after.deviation[k], reference.deviation[k]}};
            for (const auto& [was, is, wanted] : pairs) {
                // For example, a mean of 100 against a wanted 80 must land within max(20 / 2, 5) =
                // 10 of 80; one already at 82 only needs to stay within 5.
                EXPECT_LE(std::abs(is - wanted), std::max(std::abs(was - wanted) / 2, 5.0))
                    << "type " << (byAxes ? 2 : 1) << ", channel " << k << ": " << was << " -> " << is << ", standard "
                    << wanted;
                distanceBefore += std::abs(was - wanted);
                distanceAfter += std::abs(is - wanted);
            }
        }
        EXPECT_LT(distanceAfter, distanceBefore / 3);
        EXPECT_EQ(target->UndoList.size(), 1u);
        EXPECT_TRUE(standard->UndoList.empty());
        standard->CloseWithoutQuery();
        target->CloseWithoutQuery();
        Pump();
    }
    EXPECT_TRUE(desktop.boxes.empty());
    // One beep for each of the two rounds.
    EXPECT_EQ(Beeps(), 2);
}

TEST_F(MatchCommands, MatchingAPhotographToItselfChangesNoPixel)
{
    // The fixture turns multiple opening off; it is turned on here so the same file opens as two
    // separate windows.
    APreference::Instance()->AllowMultiOpen = true;
    TFormPainter* standard = Photo("cups.jpg");
    TFormPainter* copy = Photo("cups.jpg");
    ASSERT_TRUE(standard && copy);
    ASSERT_NE(standard, copy);
    const PMemBitmap original = copy->Picture->GetBitmap();
    for (TAction* action : {form->ActionMatchColorType1, form->ActionMatchColorType2}) {
        Run<TFormColorMatch>(action, [&](TFormColorMatch& f) {
            Pick(f, {copy}, standard);
            f.ButtonOk->click();
        });
        const PMemBitmap now = copy->Picture->GetBitmap();
        EXPECT_NE(now.Get(), original.Get()); // a full command with its own state
        // Matching a picture to an identical standard leaves every byte as it was.
        EXPECT_EQ(std::memcmp(now->Bits(), original->Bits(), original->ByteSize()), 0);
    }
    // Each of the two commands adds its own undo step even though no pixel changed.
    EXPECT_EQ(copy->UndoList.size(), 2u);
}

TEST_F(MatchCommands, OnlyFullColourPicturesAreOfferedAndAFailureAsksWhetherToStop)
{
    TFormPainter* a = Open("a.bmp", 16, 12);
    // The grey pictures are left out of the offered list, which holds only the three full-colour
    // ones.
    Open("g1.bmp", 16, 12, 3);
    TFormPainter* b = Open("b.bmp", 16, 12);
    TFormPainter* c = Open("c.bmp", 16, 12);
    Open("g2.bmp", 16, 12, 3);
    // The first match fails; No goes on with the next.
    int commands = 0;
    TFormPainter::CommandFaultInjector = [&](ACommandStep step) {
        // The standard's statistics are the first step, the first match the second.
        if (step == ACommandStep::Operation && ++commands == 2)
            throw std::bad_alloc();
    };
    // OK answers the out-of-memory report and No the stop question, so the batch goes on to c.
    desktop.answers = {IDOK, IDNO};
    Run<TFormColorMatch>(form->ActionMatchColorType2, [&](TFormColorMatch& f) {
        EXPECT_EQ(f.ListLoaded->Count(), 3);
        Pick(f, {b, c}, a);
        f.ButtonOk->click();
    });
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{
                              Sjis(u8"<カラーマッチング 2>\nメモリーの残り容量が足りません。そのため処理を行えませんでした。"),
                              Sjis(u8"<カラーマッチング 2>\nここで処理を取りやめますか?")}));
    // b's failed match leaves no undo step, while c is matched.
    EXPECT_TRUE(b->UndoList.empty());
    EXPECT_EQ(c->UndoList.size(), 1u);
    EXPECT_EQ(Beeps(), 1);
}

TEST_F(MatchCommands, AStandardWhoseStatisticsCannotBeTakenChangesNothingWithoutABeep)
{
    // Opened while TMemoryMode is 1, the pictures get the swap file that the answer deletes below;
    // the mode goes back to 0 before the command runs.
    TMemoryMode = 1;
    TFormPainter* a = Open("a.bmp", 16, 12);
    TFormPainter* b = Open("b.bmp", 16, 12);
    TMemoryMode = 0;
    Run<TFormColorMatch>(form->ActionMatchColorType1, [&](TFormColorMatch& f) {
        Pick(f, {b}, a);
        // With the swap file deleted and the view's bitmap dropped, taking the standard's
        // statistics fails once OK is clicked.
        std::remove(PicturePath(a->Picture->swapFileName).c_str());
        a->FramePainter->SetPicture(PMemBitmap(), false, false); // read from the swap file, not the view
        f.ButtonOk->click();
    });
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{
                              Sjis(u8"<画像解析>\n独自メモリー管理に問題が生じました。そのため処理を行えませんでした。")}));
    EXPECT_TRUE(b->UndoList.empty());
    // Nothing was matched, so the batch ends without a beep.
    EXPECT_EQ(Beeps(), 0);
}

TEST_F(MatchCommands, APresetReachesThePickedPicturesItsModelCanAdjust)
{
    const std::int32_t gamma[4] = {100, 100, 100, 100}, scale[4] = {100, 100, 100, 100}, shift[4] = {40, 0, 0, 0};
    // Two RGB presets and one HLS preset are written, all with the same values.
    APreferenceRGB().WriteRecord(0, "dark", gamma, scale, shift);
    APreferenceRGB().WriteRecord(1, "light", gamma, scale, shift);
    APreferenceHLS().WriteRecord(0, "hls", gamma, scale, shift);
    TFormPainter* full = Open("full.bmp", 16, 12);
    TFormPainter* grey = Open("grey.bmp", 16, 12, 3);
    TFormPainter* palette = Open("palette.bmp", 16, 12);
    // The palette window's picture is replaced by a buffer in colour mode 2, which keeps it out of
    // the offered list.
    palette->Picture = PImageBuffer(new AImageBuffer(palette->Picture->GetBitmap(), 2));
    // The fixture fills every byte with 0x40, so a first byte above 0x40 shows a preset raised the
    // grey picture's values.
    const auto firstByte = [](TFormPainter* w) { return w->Picture->GetBitmap()->Bits()[0]; };

    // HLS adjusts full colour only: the grey picture may be picked but is left alone.
    Run<TFormColorModifyAll>(form->ActionMatchColorMethod, [&](TFormColorModifyAll& f) {
        EXPECT_EQ(f.ListLoaded->Count(), 2); // no 256-colour picture
        Pick(f, {grey, full});
        f.ComboColorModel->setCurrentIndex(1);
        // ComboColorModelChange is called by hand after setting the index, so the form takes in
        // the model choice before OK.
        f.ComboColorModelChange();
        f.ButtonOk->click();
    });
    EXPECT_EQ(full->UndoList.size(), 1u);
    EXPECT_TRUE(grey->UndoList.empty());
    EXPECT_EQ(Beeps(), 1);

    // The second RGB preset on both; the grey picture takes the master values and stays grey.
    Run<TFormColorModifyAll>(form->ActionMatchColorMethod, [&](TFormColorModifyAll& f) {
        Pick(f, {grey, full});
        // Index 1 picks the second RGB preset.
        f.ComboModifyMethod->setCurrentIndex(1);
        f.ButtonOk->click();
    });
    EXPECT_EQ(full->UndoList.size(), 2u);
    EXPECT_EQ(grey->UndoList.size(), 1u);
    EXPECT_GT(firstByte(grey), 0x40);
    // The grey picture keeps colour mode 3 after the adjustment.
    EXPECT_EQ(grey->Picture->colorMode, 3);
    EXPECT_EQ(Beeps(), 2);

    // Cancel changes nothing and does not beep.
    Run<TFormColorModifyAll>(form->ActionMatchColorMethod, [&](TFormColorModifyAll& f) {
        Pick(f, {grey, full});
        f.ButtonCancel->click();
    });
    EXPECT_EQ(full->UndoList.size(), 2u);
    EXPECT_EQ(Beeps(), 2);
    // None of the three runs raised a message box.
    EXPECT_TRUE(desktop.boxes.empty());
}

} // namespace
