// The YIQ and YCrCb dialog in both colour spaces.
#include "adjust_fixture.h"

#include "picture/Ycrcbcolor.h"
#include "picture/Yiqcolor.h"
#include "ui/adjust/YTypeDialog.h"

#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>

#include <memory>

namespace {

// Fixture for the YIQ/YCrCb dialog. Open shows the dialog inside the TCounting wrapper, whose
// previews counter is read in the preset test.
struct YTypeDialog : AAdjustTest {
    static std::unique_ptr<TCounting<TDialogColorYType>> Open(PMemBitmap picture, TColorModel space)
    {
        return Show<TDialogColorYType>(picture, space);
    }
    // Checks the four range labels of channel c. The channel is streamed into each failure
    // message, so a mismatch names the channel.
    static void ExpectLabels(TDialogColorYType& d, int c, const char* inMin, const char* inMax, const char* outMin,
                             const char* outMax)
    {
        EXPECT_EQ(Text(d.LabelInMin[c]), inMin) << c;
        EXPECT_EQ(Text(d.LabelInMax[c]), inMax) << c;
        EXPECT_EQ(Text(d.LabelOutMin[c]), outMin) << c;
        EXPECT_EQ(Text(d.LabelOutMax[c]), outMax) << c;
    }
};

TEST_F(YTypeDialog, EachSpaceHasItsCaptionsRangesAndLimits)
{
    // One row per colour space: the window caption, the titles of the two chroma groups, the
    // symmetric shift range of each chroma slider, and the text of its limit. The Y shift minimum
    // is -383 in both spaces.
    struct Case {
        TColorModel space;
        const char8_t *caption, *first, *second;
        int range1, range2;
        const char *lim1, *lim2;
    } cases[] = {{cmYIQ, u8"YIQ カラー", u8"I", u8"Q", 456, 380, "152.0", "126.7"},
                 {cmYCrCb, u8"YCrCb カラー", u8"Cr", u8"Cb", 382, 383, "127.5", "127.5"}};
    for (const Case& c : cases) {
        auto d = Open(Picture(8, 8), c.space);
        EXPECT_EQ(d->windowTitle().toStdString(), U8(c.caption));
        EXPECT_EQ(d->Group[0]->title().toStdString(), "Y");
        EXPECT_EQ(d->Group[1]->title().toStdString(), U8(c.first));
        EXPECT_EQ(d->Group[2]->title().toStdString(), U8(c.second));
        EXPECT_EQ(d->TrackShift[0]->Min(), -383);
        EXPECT_EQ(d->TrackShift[1]->Min(), -c.range1);
        EXPECT_EQ(d->TrackShift[1]->Max(), c.range1);
        EXPECT_EQ(d->TrackShift[2]->Min(), -c.range2);
        EXPECT_EQ(d->TrackShift[2]->Max(), c.range2);
        ExpectLabels(*d, 0, "0.0", "255.0", "0.0", "255.0");
        // Each case stores only the positive limit, and its negative form is built here. At the
        // default positions, the input and output labels of a chroma channel both span -limit to
        // +limit.
        const std::string m1 = std::string("-") + c.lim1, m2 = std::string("-") + c.lim2;
        ExpectLabels(*d, 1, m1.c_str(), c.lim1, m1.c_str(), c.lim1);
        ExpectLabels(*d, 2, m2.c_str(), c.lim2, m2.c_str(), c.lim2);

        // A chroma scale of 0 with a shift of 50: every input gives 50.
        d->TrackScale[2]->SetPosition(0);
        d->TrackShift[2]->SetPosition(50);
        // Only the output labels collapse; the input labels keep the channel's full span.
        ExpectLabels(*d, 2, m2.c_str(), c.lim2, "50.0", "50.0");
        // Y scale 0: in from 0 to 255, out 127.5 both.
        d->TrackScale[0]->SetPosition(0);
        ExpectLabels(*d, 0, "0.0", "255.0", "127.5", "127.5");
    }
    // Constructing with no picture and the RGB model throws std::invalid_argument.
    EXPECT_THROW(TDialogColorYType(nullptr, cmRGB), std::invalid_argument);
}

TEST_F(YTypeDialog, AFullChromaShiftPutsTheCurveOnItsUpperLimit)
{
    auto d = Open(Picture(8, 8), cmYIQ);
    d->TrackShift[1]->SetPosition(456);
    ExpectLabels(*d, 1, "-152.0", "-152.0", "152.0", "152.0");
    const Graphics::TBitmap& curve = d->GraphTrans[1]->Image->Picture();
    for (int x = 0; x < curve.Width(); ++x)
        EXPECT_EQ(static_cast<const std::uint32_t*>(curve.ScanLine(0))[x] & 0xFFFFFF, 0x00FFFFu) << x;
}

TEST_F(YTypeDialog, ThePreviewIsThePictureStoresConversionAndTheYLabelsCountIt)
{
    PMemBitmap pic = Colours(0x0D0905);
    for (TColorModel space : {cmYIQ, cmYCrCb}) {
        auto d = Open(pic, space);
        // Positions are hundredths for gamma and scale but plain units for shift: 130 gives gamma
        // 1.3, 150 gives scale 1.5, and -30 gives shift -30.0.
        d->TrackGamma0->SetPosition(130);
        d->TrackScale[1]->SetPosition(150);
        d->TrackShift[2]->SetPosition(-30);
        double shift[3], scale[3], gamma;
        // Returns true because positions have moved away from neutral; after the neutral preset is
        // recalled in the next test it returns false.
        ASSERT_TRUE(d->GetValues(shift, scale, gamma));
        EXPECT_EQ(gamma, 1.3);
        EXPECT_EQ(scale[1], 1.5);
        EXPECT_EQ(shift[2], -30.0);
        PMemBitmap expected = CreateMemBitmap();
        // The expected image is converted from the dialog's own Source with the same values, so
        // the preview must equal the library conversion exactly.
        if (space == cmYIQ)
            ConvertYIQ(d->Source, expected, gamma, AColorYIQ(scale[0], scale[1], scale[2]),
                       AColorYIQ(shift[0], shift[1], shift[2]));
        else
            ConvertYCrCb(d->Source, expected, gamma, AColorYCrCb(scale[0], scale[1], scale[2]),
                         AColorYCrCb(shift[0], shift[1], shift[2]));
        ExpectPreview(*d, expected);
    }
    // One luminance everywhere: the Y range is that one level; a quarter black clips at 0.
    PMemBitmap grey = Picture(4, 4, 0x646464);
    // Clears column 0 of each of the 4 rows: 4 black pixels out of 16 gives the 25.0 % below.
    for (int y = 0; y < 4; ++y)
        static_cast<std::uint32_t*>(grey->ScanLine(y))[0] = 0;
    auto d = Open(grey, cmYCrCb);
    EXPECT_EQ(Text(d->LabelClipMin0), "25.0 %");
    EXPECT_EQ(Text(d->LabelRangeMin0), "0");
    EXPECT_EQ(Text(d->LabelRangeMax0), "100");
    // A uniform 0x646464 picture has a range of 100 to 100 and nothing clipped.
    auto one = Open(Picture(8, 8, 0x646464), cmYIQ);
    EXPECT_EQ(Text(one->LabelRangeMin0), "100");
    EXPECT_EQ(Text(one->LabelRangeMax0), "100");
    EXPECT_EQ(Text(one->LabelClipMin0), "0.0 %");
    ASSERT_EQ(one->Histograms[1].size(), 128u);
}

TEST_F(YTypeDialog, PresetsKeepTheSevenPositionsAndRecallInOrder)
{
    {
        // The store is written in its own scope and destroyed before the dialog opens. The dialog
        // then lists the record at combo index 1, after index 0.
        APreferenceYIQ store;
        const std::int32_t gamma[4] = {120, 7, 7, 7}, scale[4] = {90, 80, 70, 7}, shift[4] = {10, 500, -20, 7};
        store.WriteRecord(0, AMString("p"), gamma, scale, shift);
    }
    auto d = Open(Picture(8, 8), cmYIQ);
    d->ComboRec->setCurrentIndex(1);
    // The change handler is called directly after setting the index.
    d->ComboRecChange();
    EXPECT_EQ(d->TrackShift[0]->Position(), 10);
    EXPECT_EQ(d->TrackScale[0]->Position(), 90);
    EXPECT_EQ(d->TrackGamma0->Position(), 120);
    EXPECT_EQ(d->TrackShift[1]->Position(), 456); // clamped to the slider
    EXPECT_EQ(d->TrackScale[1]->Position(), 80);
    EXPECT_EQ(d->TrackShift[2]->Position(), -20);
    EXPECT_EQ(d->TrackScale[2]->Position(), 70);
    // The recall yields seven previews, one count for each of the seven positions the preset sets.
    EXPECT_EQ(d->previews, 7);

    // Queues the name answer for the prompt that ButtonRecClick raises. Its caption is the YIQ
    // window caption.
    names = {QStringLiteral("q")};
    d->ButtonRecClick();
    EXPECT_EQ(prompts.at(0).caption.toStdString(), U8(u8"YIQ カラー"));
    std::int32_t g[4], s[4], t[4];
    d->PresetStore->ReadRecord(1, g, s, t);
    // After saving, the unused fourth slots and the unused gamma slots read back as 100 for gamma
    // and scale and 0 for shift. The clamped 456 is what gets stored.
    const std::int32_t wantG[4] = {120, 100, 100, 100}, wantS[4] = {90, 80, 70, 100}, wantT[4] = {10, 456, -20, 0};
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(g[c], wantG[c]);
        EXPECT_EQ(s[c], wantS[c]);
        EXPECT_EQ(t[c], wantT[c]);
    }
    // The stored preset gives the picture window the values the dialog hands out.
    double shift[3], scale[3], gamma, pg[3], ps[3], pt[3];
    d->GetValues(shift, scale, gamma);
    // GetParameters converts record 1 into the same doubles that GetValues gives for the current
    // positions.
    static_cast<APreferenceYIQ&>(*d->PresetStore).GetParameters(1, pg, ps, pt);
    EXPECT_EQ(gamma, pg[0]);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(scale[k], ps[k]);
        EXPECT_EQ(shift[k], pt[k]);
    }

    // Index 0 also sets all seven positions, and it leaves the dialog at neutral, so GetValues
    // reports no change.
    d->previews = 0;
    d->ComboRec->setCurrentIndex(0);
    d->ComboRecChange();
    EXPECT_EQ(d->previews, 7);
    EXPECT_FALSE(d->GetValues(shift, scale, gamma));

    // YCrCb keeps presets of its own.
    auto y = Open(Picture(8, 8), cmYCrCb);
    // The YIQ record written above does not appear: the YCrCb dialog lists only its single first
    // entry.
    EXPECT_EQ(y->ComboRec->count(), 1);
}

TEST_F(YTypeDialog, ExecuteIsFalseAtNeutralAndTrueAfterOneStep)
{
    PMemBitmap pic = Picture(40, 30);
    for (bool moved : {false, true}) {
        // Runs the action on the dialog that Execute shows next; without it Execute would wait for
        // input.
        Later<TDialogColorYType>([moved](TDialogColorYType* d) {
            if (moved)
                d->TrackScale[2]->SetPosition(99);
            d->ButtonOk->click();
        });
        // Outputs are seeded with 42. On OK they are overwritten even when Execute returns false;
        // scale position 99 gives 0.99.
        double shift[3] = {42, 42, 42}, scale[3] = {42, 42, 42}, gamma = 42;
        EXPECT_EQ(TDialogColorYType::Execute(nullptr, cmYCrCb, pic, shift, scale, gamma), moved);
        EXPECT_EQ(shift[0], 0.0);
        EXPECT_EQ(scale[0], 1.0);
        EXPECT_EQ(scale[2], moved ? 0.99 : 1.0);
        EXPECT_EQ(gamma, 1.0);
    }
    Later<TDialogColorYType>([](TDialogColorYType* d) { d->ButtonCancel->click(); });
    double shift[3] = {42, 42, 42}, scale[3] = {42, 42, 42}, gamma = 42;
    // Cancel returns false and leaves the caller's values untouched.
    EXPECT_FALSE(TDialogColorYType::Execute(nullptr, cmYIQ, pic, shift, scale, gamma));
    EXPECT_EQ(gamma, 42.0);
}

TEST_F(YTypeDialog, StripsAndScreenshots)
{
    auto d = Open(Picture(8, 8), cmYIQ);
    auto at = [](Vcl::TImage* strip, int x) {
        // Reads row 2 of a strip and masks off the high byte of the pixel.
        return static_cast<const std::uint32_t*>(strip->Picture().ScanLine(2))[x] & 0xFFFFFF;
    };
    // The Y strip runs from black at x 0 to white at x 127.
    EXPECT_EQ(at(d->ImageSample[0], 0), 0x000000u);
    EXPECT_EQ(at(d->ImageSample[0], 127), 0xFFFFFFu);
    // The I strip runs from cyan-ish to red-ish at mid luminance.
    EXPECT_GT(at(d->ImageSample[1], 127) >> 16, at(d->ImageSample[1], 0) >> 16);

    PMemBitmap pic = Photo("boats.jpg");
    for (TColorModel space : {cmYIQ, cmYCrCb})
        for (bool full : {true, false}) {
            // The two screen sizes give the full layout (1010 by 627) and the compact one (600 by
            // 535).
            SetScreen(full ? 1024 : 800, full ? 768 : 600);
            auto s = Open(pic, space);
            s->TrackShift[1]->SetPosition(30);
            s->TrackGamma0->SetPosition(90);
            const std::string name = std::string(space == cmYIQ ? "yiq" : "ycrcb") + (full ? "-full" : "-compact");
            ExpectScreenshot(*s, name, full ? QSize(1010, 627) : QSize(600, 535),
                             {s->LabelShift[1], s->LabelScale[2], s->LabelGamma0, s->ButtonInit, s->Group[0],
                              s->Group[1]});
        }
}

} // namespace
