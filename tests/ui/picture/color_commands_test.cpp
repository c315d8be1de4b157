// The picture window's colour commands: which pictures they take, their dialogs, their results against the
// picture store's conversions, and the stored presets.
#include "painter_fixture.h"

#include "picture/Hlscolor.h"
#include "picture/Loadgraphics.h"
#include "picture/Rgbcolor.h"
#include "picture/Ycrcbcolor.h"
#include "picture/Yiqcolor.h"
#include "ui/adjust/HLSDialog.h"
#include "ui/adjust/RGBDialog.h"
#include "ui/adjust/YTypeDialog.h"
#include "ui/services/Messagetext.h"

#include <QApplication>
#include <QTimer>

#include <functional>

namespace {

// Fixture that empties the preset stores and lets a test act on a colour dialog while that
// dialog's modal loop runs.
struct ColorCommands : APainterTest {
    void SetUp() override
    {
        APainterTest::SetUp();
        // The test program's store holds no presets at the start of a test.
        APreferenceHLS hls;
        APreferenceRGB rgb;
        APreferenceCMY cmy;
        APreferenceYIQ yiq;
        APreferenceYCrCb ycc;
        for (APreferenceColor* p : std::initializer_list<APreferenceColor*>{&hls, &rgb, &cmy, &yiq, &ycc})
            while (p->GetCount() > 0)
                p->DeleteRecord(0);
    }
    // Acts on the visible colour dialog when its modal loop runs; counts the dialogs seen.
    void InDialog(std::function<void(TDialogColorAdjust*)> act)
    {
        // A zero-delay timer fires only when an event loop runs, which is inside the modal loop
        // the command starts; a check after the command would come too late. If no dialog opens,
        // the timer fires at a later processEvents, finds nothing and leaves dialogs unchanged.
        QTimer::singleShot(0, [this, act] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* d = dynamic_cast<TDialogColorAdjust*>(widget); d && d->isVisible()) {
                    ++dialogs;
                    act(d);
                }
        });
    }
    static void Ok(TDialogColorAdjust* d) { d->ButtonOk->click(); }
    int dialogs = 0;
};

TEST_F(ColorCommands, EachCommandTakesItsColourModesAndModels)
{
    // Each case gives the colour mode of the test pattern, the command, and whether a dialog
    // should open. The cases without a dialog are refused before one could open.
    struct Case {
        const char* name;
        std::uint8_t mode;
        std::function<bool(TFormPainter*)> run;
        bool dialog;
    } cases[] = {
        {"RGB on 256 colours", 2, [](TFormPainter* w) { return w->EffectRGB(cmRGB); }, false},
        {"HLS on 256 grey levels", 3, [](TFormPainter* w) { return w->EffectHLS(); }, false},
        {"YIQ on 256 grey levels", 3, [](TFormPainter* w) { return w->EffectYType(cmYIQ); }, false},
        {"RGB command with HLS", 1, [](TFormPainter* w) { return w->EffectRGB(cmHLS); }, false},
        {"YType command with CMY", 1, [](TFormPainter* w) { return w->EffectYType(cmCMY); }, false},
        {"preset of no model", 1, [](TFormPainter* w) { return w->ApplyColorMethod(5, 0); }, false},
        {"HLS preset on grey", 3, [](TFormPainter* w) { return w->ApplyColorMethod(cmHLS, 0); }, false},
        {"YCrCb preset on grey", 3, [](TFormPainter* w) { return w->ApplyColorMethod(cmYCrCb, 0); }, false},
        {"CMY preset on 2 colours", 6, [](TFormPainter* w) { return w->ApplyColorMethod(cmCMY, 0); }, false},
        {"CMY on 256 grey levels", 3, [](TFormPainter* w) { return w->EffectRGB(cmCMY); }, true},
        {"HLS", 1, [](TFormPainter* w) { return w->EffectHLS(); }, true},
        {"YCrCb", 1, [](TFormPainter* w) { return w->EffectYType(cmYCrCb); }, true},
    };
    for (const Case& c : cases) {
        TFormPainter* w = Window(Pattern(16, 16, c.mode));
        // Kept so the handles can be compared: the picture object itself must not be replaced.
        const PImageBuffer before = w->Picture;
        dialogs = 0;
        bool fullColor = true;
        // Any dialog that comes up is cancelled.
        InDialog([&](TDialogColorAdjust* d) {
            // Only the RGB dialog reports FullColor; for other dialogs the flag keeps its starting
            // value of true.
            if (auto* rgb = dynamic_cast<TDialogRGB*>(d))
                fullColor = rgb->FullColor;
            d->ButtonCancel->click();
        });
        // Every case returns false, whether refused or cancelled.
        EXPECT_FALSE(c.run(w)) << c.name;
        // Lets a timer that found no dialog fire now, so it cannot act on the next case's dialog.
        QCoreApplication::processEvents();
        EXPECT_EQ(dialogs, c.dialog ? 1 : 0) << c.name;
        EXPECT_TRUE(w->Picture == before) << c.name;
        EXPECT_TRUE(w->UndoList.empty()) << c.name;
        // Only the "CMY on 256 grey levels" case has mode 3 together with a dialog.
        if (c.mode == 3 && c.dialog) {
            EXPECT_FALSE(fullColor) << c.name; // a grey picture moves only the master group
        }
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ColorCommands, OkWithNeutralSlidersChangesNothing)
{
    const std::function<bool(TFormPainter*)> runs[] = {[](TFormPainter* w) { return w->EffectRGB(cmRGB); },
                                                       [](TFormPainter* w) { return w->EffectHLS(); },
                                                       [](TFormPainter* w) { return w->EffectYType(cmYIQ); }};
    for (const auto& run : runs) {
        TFormPainter* w = Window(Pattern(16, 16, 1));
        const PImageBuffer before = w->Picture;
        InDialog(Ok);
        // OK with all sliders neutral returns false and keeps the picture handle: a result with no
        // change is not a step.
        EXPECT_FALSE(run(w));
        EXPECT_TRUE(w->Picture == before);
        EXPECT_TRUE(w->UndoList.empty());
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ColorCommands, TheResultIsThePictureStoresConversionOfTheValuesSet)
{
    // A photograph; the picture store's conversion with the values the sliders stand for, each in the
    // order its operation takes.
    PMemBitmap bitmap = CreateMemBitmap();
    TColorMode mode = 0;
    LoadGraphicsFile(AFileName("P:\\cups.jpg"), bitmap, &mode);
    // Every case starts from this one buffer, so the expected result is computed from the
    // untouched source.
    const PImageBuffer photo(new AImageBuffer(bitmap, mode));
    struct Case {
        const char* name;
        std::function<bool(TFormPainter*)> run;
        std::function<void(TDialogColorAdjust*)> set;
        std::function<void(PMemBitmap, PMemBitmap)> expected;
    } cases[] = {
        {"red group alone", [](TFormPainter* w) { return w->EffectRGB(cmRGB); },
         [](TDialogColorAdjust* d) {
             auto* rgb = static_cast<TDialogRGB*>(d);
             // Index 1 of the slider arrays is the red group; index 0, the master, stays neutral.
             rgb->TrackShift[1]->SetPosition(30);
             rgb->TrackGamma[1]->SetPosition(120);
         },
         [](PMemBitmap s, PMemBitmap d) {
             // Element 2 of each triple acts on the red byte.
             const double gamma[3] = {1, 1, ChannelTimesMaster(120, 100)}, scale[3] = {1, 1, 1}, shift[3] = {0, 0, 30};
             ConvertRGB(s, d, gamma, scale, shift);
         }},
        {"cyan group alone", [](TFormPainter* w) { return w->EffectRGB(cmCMY); },
         [](TDialogColorAdjust* d) { static_cast<TDialogRGB*>(d)->TrackShift[1]->SetPosition(40); },
         [](PMemBitmap s, PMemBitmap d) {
             // In ConvertCMY the cyan shift goes to element 0 of the triple, while in ConvertRGB
             // red's values go to element 2.
             const double gamma[3] = {1, 1, 1}, scale[3] = {1, 1, 1}, shift[3] = {40, 0, 0};
             ConvertCMY(s, d, gamma, scale, shift);
         }},
        {"hue turned by a third", [](TFormPainter* w) { return w->EffectHLS(); },
         [](TDialogColorAdjust* d) {
             auto* hls = static_cast<TDialogHLS*>(d);
             hls->TrackShiftH->SetPosition(-120);
             hls->TrackScaleS->SetPosition(130);
         },
         [](PMemBitmap s, PMemBitmap d) { ConvertHLS(s, d, 0, 1, 1, Percent(130), HueRadians(-120)); }},
        {"YCrCb", [](TFormPainter* w) { return w->EffectYType(cmYCrCb); },
         [](TDialogColorAdjust* d) {
             auto* y = static_cast<TDialogColorYType*>(d);
             y->TrackGamma0->SetPosition(80);
             y->TrackShift[2]->SetPosition(-25);
         },
         [](PMemBitmap s, PMemBitmap d) { ConvertYCrCb(s, d, Percent(80), AColorYCrCb(1, 1, 1), AColorYCrCb(0, 0, -25)); }},
    };
    for (const Case& c : cases) {
        TFormPainter* w = Window(photo);
        InDialog([&](TDialogColorAdjust* d) {
            c.set(d);
            d->ButtonOk->click();
        });
        // A picture that changed makes the command return true.
        ASSERT_TRUE(c.run(w)) << c.name;
        PMemBitmap expected = CreateMemBitmap();
        c.expected(photo->GetBitmap(), expected);
        EXPECT_TRUE(SamePixels(*w->Picture->GetBitmap(), *expected)) << c.name;
        // The stored picture and the frame's displayed bitmap must both match.
        EXPECT_TRUE(SamePixels(*w->FramePainter->Bitmap, *expected)) << c.name;
        EXPECT_EQ(w->UndoList.size(), 1u) << c.name;
        EXPECT_EQ(w->Picture->colorMode, photo->colorMode) << c.name;
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ColorCommands, StoredPresetsApplyAsTheDialogsWouldOnFullColourAndGrey)
{
    {
        // Master gamma 50 with red gamma 200; master shift -10 with blue shift 30.
        APreferenceRGB store;
        // Each array holds the master first, then the three groups. Gammas combine as fractions:
        // 0.5 × 2.0 gives red 1.0. Shifts add: -10 + 30 gives blue 20.
        const std::int32_t gamma[4] = {50, 200, 100, 100}, scale[4] = {100, 100, 100, 100}, shift[4] = {-10, 0, 0, 30};
        store.WriteRecord(0, AMString("p"), gamma, scale, shift);
    }
    // Full colour: red gamma 1.0, the others 0.5; blue shift 20, the others -10.
    TFormPainter* w = Window(Pattern(32, 32, 1));
    const PMemBitmap colour = w->Picture->GetBitmap();
    ASSERT_TRUE(w->ApplyColorMethod(cmRGB, 0));
    PMemBitmap expected = CreateMemBitmap();
    // The triples are in red, green, blue order, so 1.0 is red's gamma and 20 is blue's shift.
    AToneAdjustment full{cmRGB, {1.0, 0.5, 0.5}, {1, 1, 1}, {-10, -10, 20}};
    full.Apply(colour, expected);
    EXPECT_TRUE(SamePixels(*w->Picture->GetBitmap(), *expected));
    // The adjustment hands blue's values to a pixel's first byte: the red-gamma-only picture differs.
    const double redGammaFirst[3] = {1.0, 0.5, 0.5}, ones[3] = {1, 1, 1}, shiftRedLast[3] = {-10, -10, 20};
    PMemBitmap reversed = CreateMemBitmap();
    ConvertRGB(colour, reversed, redGammaFirst, ones, shiftRedLast);
    // Since ConvertRGB applies element 2 to red, these triples put gamma 1.0 on a different
    // channel, and the result must differ.
    EXPECT_FALSE(SamePixels(*reversed, *expected));

    // 256 grey levels: the master alone on every channel, and the picture stays grey.
    TFormPainter* g = Window(Pattern(32, 32, 3));
    const PMemBitmap grey = g->Picture->GetBitmap();
    ASSERT_TRUE(g->ApplyColorMethod(cmRGB, 0));
    // On grey only the master applies: gamma 0.5 and shift -10 on all three channels, with the red
    // gamma and the blue shift dropped.
    AToneAdjustment master{cmRGB, {0.5, 0.5, 0.5}, {1, 1, 1}, {-10, -10, -10}};
    master.Apply(grey, expected);
    EXPECT_TRUE(SamePixels(*g->Picture->GetBitmap(), *expected));
    EXPECT_EQ(g->Picture->colorMode, 3);
    const PMemBitmap result = g->Picture->GetBitmap();
    // The three colour bytes of every pixel must be equal; the fourth byte is not checked.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const auto* p = static_cast<const std::uint8_t*>(result->ScanLine(y)) + 4 * x;
            ASSERT_TRUE(p[0] == p[1] && p[1] == p[2]) << x << "," << y;
        }

    // No neutral test: a preset that changes nothing (here one that is not stored) still makes a step.
    TFormPainter* n = Window(Pattern(16, 16, 1));
    // Record 3 does not exist in the YIQ store emptied by SetUp, yet the command succeeds.
    ASSERT_TRUE(n->ApplyColorMethod(cmYIQ, 3));
    EXPECT_EQ(n->UndoList.size(), 1u);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ColorCommands, AFailureOfTheDialogIsTheCommandsFailure)
{
    // 64 by 64 is 4096 pixels, which is above the limit of 1000 set next.
    TFormPainter* w = Window(Pattern(64, 64, 1));
    const PImageBuffer before = w->Picture;
    Graphics::SetPixelLimit(1000); // the dialog cannot make its preview
    EXPECT_FALSE(w->EffectHLS());
    // Restored before the assertions, so a failing ASSERT cannot leave the lowered limit in place
    // for later tests.
    Graphics::SetPixelLimit(Graphics::kDefaultPixelLimit);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, (MessageText(17) + "\n" + MessageText(32)).CStr());
    // Only the icon bits are compared; the other flags are not checked.
    EXPECT_EQ(boxes[0].flags & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR));
    EXPECT_TRUE(w->Picture == before);
    EXPECT_TRUE(w->UndoList.empty());
}

} // namespace
