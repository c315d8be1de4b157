// The HLS dialog driven through its sliders, combo and buttons.
#include "adjust_fixture.h"

#include "picture/Hlscolor.h"
#include "platform/vcl/qt/displaychange.h"
#include "ui/adjust/HLSDialog.h"
#include "ui/services/Messagetext.h"

#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QPushButton>

#include <memory>
#include <numbers>

namespace {

struct HlsDialog : AAdjustTest {
    static std::unique_ptr<TCounting<TDialogHLS>> Open(PMemBitmap picture) { return Show<TDialogHLS>(picture); }
    // Bytes blue, green, red.
    static constexpr std::uint32_t kRed = 0xFF0000, kBlue = 0x0000FF, kGrey = 0x777777;
};

TEST_F(HlsDialog, ValuesAndTheirLabels)
{
    auto d = Open(Picture(8, 8));
    double shiftL, scaleL, gammaL, scaleS, rotateH;
    // GetValues reports false while every slider sits at its neutral place and true once one
    // moves, as the checks below expect; it fills the five values either way.
    EXPECT_FALSE(d->GetValues(shiftL, scaleL, gammaL, scaleS, rotateH));
    EXPECT_EQ(shiftL, 0.0);
    EXPECT_EQ(scaleL, 1.0);
    EXPECT_EQ(gammaL, 1.0);
    EXPECT_EQ(scaleS, 1.0);
    EXPECT_EQ(rotateH, 0.0);
    EXPECT_EQ(Text(d->LabelShiftH), SliderText(u8"回転角", "0"));
    EXPECT_EQ(Text(d->LabelScaleS), SliderText(u8"倍率", "1.00"));

    struct Hue {
        int degrees;
        double radians;
    } hues[] = {{-90, 4.71238898038469}, {-180, std::numbers::pi}, {180, std::numbers::pi}, {45, std::numbers::pi / 4}};
    for (const Hue& h : hues) {
        d->TrackShiftH->SetPosition(h.degrees);
        EXPECT_TRUE(d->GetValues(shiftL, scaleL, gammaL, scaleS, rotateH));
        EXPECT_NEAR(rotateH, h.radians, 1e-14) << h.degrees;
        EXPECT_EQ(Text(d->LabelShiftH), SliderText(u8"回転角", std::to_string(h.degrees)));
    }
    // Back at 0 the hue is neutral again, so the call goes back to false.
    d->TrackShiftH->SetPosition(0);
    EXPECT_FALSE(d->GetValues(shiftL, scaleL, gammaL, scaleS, rotateH));
    // A gamma position is a hundredth of the gamma, so position 1 gives 0.01. Position 100 is then
    // restored so that the later labels work with gamma 1.
    d->TrackGammaL->SetPosition(1);
    d->GetValues(shiftL, scaleL, gammaL, scaleS, rotateH);
    EXPECT_EQ(gammaL, 0.01);
    EXPECT_EQ(Text(d->LabelGammaL), SliderText(u8"ガンマ", "0.01"));
    d->TrackGammaL->SetPosition(100);

    // Saturation and lightness transfer labels.
    struct Saturation {
        int position;
        const char *inMax, *outMax;
    } saturations[] = {{200, "0.500", "1.000"}, {0, "1.000", "0.000"}, {100, "1.000", "1.000"}, {400, "0.250", "1.000"}};
    for (const Saturation& s : saturations) {
        d->TrackScaleS->SetPosition(s.position);
        EXPECT_EQ(Text(d->LabelInMinS), "0.000");
        EXPECT_EQ(Text(d->LabelInMaxS), s.inMax) << s.position;
        EXPECT_EQ(Text(d->LabelOutMinS), "0.000");
        EXPECT_EQ(Text(d->LabelOutMaxS), s.outMax) << s.position;
    }
    EXPECT_EQ(Text(d->LabelInMinL), "0.0");
    EXPECT_EQ(Text(d->LabelOutMaxL), "255.0");
    // A lightness scale of 0 takes every input to the middle, 255 / 2 = 127.5.
    d->TrackScaleL->SetPosition(0);
    EXPECT_EQ(Text(d->LabelInMinL), "0.0");
    EXPECT_EQ(Text(d->LabelInMaxL), "255.0");
    EXPECT_EQ(Text(d->LabelOutMinL), "127.5");
    EXPECT_EQ(Text(d->LabelOutMaxL), "127.5");
}

TEST_F(HlsDialog, AHueTurnOfAThirdMapsBlueToRedAsThePictureStoreDoes)
{
    auto d = Open(Picture(8, 8, kBlue));
    d->TrackShiftH->SetPosition(120);
    PMemBitmap expected = CreateMemBitmap();
    // The expected preview comes from the picture store's own conversion, given the same five
    // values in GetValues' order with a turn of 2 pi / 3.
    ConvertHLS(d->Source, expected, 0, 1, 1, 1, 2 * std::numbers::pi / 3);
    ExpectPreview(*d, expected);
    const std::uint32_t p = Pixel(d->FrameTarget->Bitmap, 5, 5);
    // In these pixels red is the byte at bits 16 to 23, so the shift keeps only red.
    EXPECT_GE(p >> 16, 254u);          // red
    EXPECT_LE(p & 0xFFFF, 0x0101u);    // no green or blue to speak of
    // The single slider move caused exactly one refresh, since Show zeroed the count.
    EXPECT_EQ(d->previews, 1);

    // Neutral settings give every colour back.
    PMemBitmap pic = Colours(0x0F0B07);
    auto n = Open(pic);
    // Every 37th pixel of the dialog's source is compared in each direction, and the preview must
    // match it exactly at neutral settings.
    for (int y = 0; y < n->Source->Height(); y += 37)
        for (int x = 0; x < n->Source->Width(); x += 37)
            EXPECT_EQ(Pixel(n->FrameTarget->Bitmap, x, y), Pixel(n->Source, x, y));
}

TEST_F(HlsDialog, HistogramsOfAFewColourPictureFallIntoTheirBins)
{
    struct Case {
        const char* name;
        std::uint32_t left, right; // the two halves of the picture
        const char *clipMinL, *clipMaxL, *rangeMinL, *rangeMaxL, *clipMinS, *clipMaxS, *integral;
    } cases[] = {
        {"black and red", 0x000000, kRed, "50.0 %", "0.0 %", "0", "85", "50.0 %", "50.0 %", "0.500"},
        {"grey", kGrey, kGrey, "0.0 %", "0.0 %", "119", "119", "100.0 %", "0.0 %", "0.000"},
        {"red", kRed, kRed, "0.0 %", "0.0 %", "85", "85", "0.0 %", "100.0 %", "1.000"},
        {"black", 0, 0, "100.0 %", "0.0 %", "0", "0", "100.0 %", "0.0 %", "0.000"},
    };
    for (const Case& c : cases) {
        // The left half of each picture has one colour and the right half (columns 4 to 7)
        // another.
        PMemBitmap pic = Picture(8, 8, c.left);
        for (int y = 0; y < 8; ++y)
            for (int x = 4; x < 8; ++x)
                static_cast<std::uint32_t*>(pic->ScanLine(y))[x] = c.right;
        auto d = Open(pic);
        EXPECT_EQ(Text(d->LabelClipMinL), c.clipMinL) << c.name;
        EXPECT_EQ(Text(d->LabelClipMaxL), c.clipMaxL) << c.name;
        EXPECT_EQ(Text(d->LabelRangeMinL), c.rangeMinL) << c.name;
        EXPECT_EQ(Text(d->LabelRangeMaxL), c.rangeMaxL) << c.name;
        EXPECT_EQ(Text(d->LabelClipMinS), c.clipMinS) << c.name;
        EXPECT_EQ(Text(d->LabelClipMaxS), c.clipMaxS) << c.name;
        EXPECT_EQ(Text(d->LabelIntegralS), c.integral) << c.name;
        // Both the saturation and the hue histogram have 128 bins, whatever the picture.
        ASSERT_EQ(d->Histograms[1].size(), 128u);
        ASSERT_EQ(d->Histograms[2].size(), 128u);
        // Red lies at 120 degrees: hue bin floor((2 pi / 3 + pi) x 127 / (2 pi) + 0.5) = 106. Grey counts in
        // no hue bin, and its graph shows only the bottom row.
        const unsigned pixels = 296 * 296;
        unsigned hue = 0;
        for (unsigned v : d->Histograms[2])
            hue += v;
        // This counts the halves that are red: 0, 1 or 2.
        const unsigned red = (c.left == kRed) + (c.right == kRed);
        EXPECT_EQ(hue, red * pixels / 2) << c.name;
        EXPECT_EQ(d->Histograms[2][106], red * pixels / 2) << c.name;
        const Graphics::TBitmap& hues = d->GraphDistH->Image->Picture();
        auto at = [&](int x, int y) { return static_cast<const std::uint32_t*>(hues.ScanLine(y))[x] & 0xFFFFFF; };
        // The bottom row of the hue graph has the plot colour even where a bin is empty. The row
        // above it keeps the navy background.
        EXPECT_EQ(at(50, 114), 0x00FFFFu);
        EXPECT_EQ(at(50, 113), 0x000080u);
        // Smoothed around the circle: the neighbours of bin 106 take half its share.
        EXPECT_EQ(at(105, 0) == 0x00FFFFu, red > 0) << c.name;
        EXPECT_EQ(at(104, 110), 0x000080u) << c.name;
    }
}

TEST_F(HlsDialog, PresetsKeepTheFiveSlotsAndRecallInOrder)
{
    {
        // The store lives only in this block, so it is gone before the dialog opens and reads the
        // records.
        APreferenceHLS store;
        // Per slot: gamma[0] is the lightness gamma, scale[0] and scale[1] are the lightness and
        // saturation scales, and shift[0] and shift[2] are the lightness shift and the hue turn.
        const std::int32_t gamma[4] = {150, 0, 0, 0}, scale[4] = {80, 500, 0, 0}, shift[4] = {-20, 0, -90, 0};
        store.WriteRecord(0, AMString("p"), gamma, scale, shift);
        // A hue beyond the slider's ends, as a hand-edited store may hold: 359 degrees is a turn of -1.
        const std::int32_t turn[4] = {0, 0, 359, 0}, neutral[4] = {100, 100, 100, 100};
        store.WriteRecord(1, AMString("turn"), neutral, neutral, turn);
    }
    auto d = Open(Picture(8, 8));
    // Combo entry 2 holds record 1 and entry 1 holds record 0, so entries sit one above their
    // record.
    d->ComboRec->setCurrentIndex(2);
    d->ComboRecChange();
    // 359 degrees is one degree short of a full turn, so the slider shows -1.
    EXPECT_EQ(d->TrackShiftH->Position(), -1);
    double a[5], b[5];
    d->GetValues(a[0], a[1], a[2], a[3], a[4]);
    static_cast<APreferenceHLS&>(*d->PresetStore).GetParameters(1, b[0], b[1], b[2], b[3], b[4]);
    EXPECT_EQ(a[4], b[4]); // the dialog turns the picture as the stored preset does
    EXPECT_NEAR(a[4], 359 * std::numbers::pi / 180, 1e-14);

    d->previews = 0;
    d->ComboRec->setCurrentIndex(1);
    d->ComboRecChange();
    EXPECT_EQ(d->TrackShiftL->Position(), -20);
    EXPECT_EQ(d->TrackScaleL->Position(), 80);
    EXPECT_EQ(d->TrackGammaL->Position(), 150);
    EXPECT_EQ(d->TrackScaleS->Position(), 400); // clamped to the slider
    EXPECT_EQ(d->TrackShiftH->Position(), -90);
    // Loading a preset gives one refresh for each of the five sliders it sets.
    EXPECT_EQ(d->previews, 5);

    // Recording writes the five slots and zeros elsewhere, under the model's name as the prompt's caption.
    d->TrackScaleS->SetPosition(250);
    // The scripted prompt answers with this name and logs its caption.
    names = {QStringLiteral("q")};
    d->ButtonRecClick();
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].caption.toStdString(), U8(u8"HLS カラー"));
    std::int32_t g[4], s[4], t[4];
    // The new preset goes to record 2, the slot after the two written above.
    d->PresetStore->ReadRecord(2, g, s, t);
    const std::int32_t wantG[4] = {150, 0, 0, 0}, wantS[4] = {80, 250, 0, 0}, wantT[4] = {-20, 0, -90, 0};
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(g[c], wantG[c]);
        EXPECT_EQ(s[c], wantS[c]);
        EXPECT_EQ(t[c], wantT[c]);
    }
    // The stored preset gives the picture window the values the dialog hands out.
    d->GetValues(a[0], a[1], a[2], a[3], a[4]);
    static_cast<APreferenceHLS&>(*d->PresetStore).GetParameters(2, b[0], b[1], b[2], b[3], b[4]);
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(a[k], b[k]) << k;

    d->previews = 0;
    // Resetting also moves all five sliders, which makes five refreshes.
    d->ButtonInitClick();
    EXPECT_EQ(d->previews, 5);
    EXPECT_EQ(d->TrackScaleS->Position(), 100);
}

TEST_F(HlsDialog, ExecuteInTheCompactLayout)
{
    // An 800 x 600 screen makes Execute lay the dialog out compactly.
    SetScreen(800, 600);
    PMemBitmap pic = Picture(40, 30);
    struct Case {
        const char* how;
        std::function<void(TDialogHLS*)> act;
        bool result;
        bool written;
    } cases[] = {
        {"cancel after a move",
         [](TDialogHLS* d) {
             d->TrackShiftH->SetPosition(30);
             d->ButtonCancel->click();
         },
         false, false},
        {"display change", [](TDialogHLS*) { BroadcastDisplayChange(800, 600); }, false, false},
        {"ok at defaults", [](TDialogHLS* d) { d->ButtonOk->click(); }, false, true},
        {"ok after a move",
         [](TDialogHLS* d) {
             d->TrackScaleS->SetPosition(120);
             d->ButtonOk->click();
         },
         true, true},
    };
    for (const Case& c : cases) {
        Later<TDialogHLS>(c.act);
        double v[5] = {42, 42, 42, 42, 42};
        EXPECT_EQ(TDialogHLS::Execute(nullptr, pic, v[0], v[1], v[2], v[3], v[4]), c.result) << c.how;
        EXPECT_EQ(v[1] != 42, c.written) << c.how;
        if (c.written) {
            // v[1] is the lightness scale, and none of the cases moves it.
            EXPECT_EQ(v[1], 1.0);
        }
    }
    // Across the four runs exactly one message box appears, with message 37.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, MessageText(37).CStr());
}

TEST_F(HlsDialog, StripsAndScreenshots)
{
    auto d = Open(Picture(8, 8));
    auto at = [](Vcl::TImage* strip, int x) {
        return static_cast<const std::uint32_t*>(strip->Picture().ScanLine(3))[x] & 0xFFFFFF;
    };
    // Each strip is read on its row 3, from its left end (column 0) to its right end (column 127).
    EXPECT_EQ(at(d->ImageSampleL, 0), 0x000000u);
    EXPECT_EQ(at(d->ImageSampleL, 127), 0xFFFFFFu);
    const std::uint32_t mid = at(d->ImageSampleS, 0); // mid grey
    // Equal blue, green and red bytes make a grey.
    EXPECT_EQ(mid, (mid & 0xFF) * 0x010101u);
    EXPECT_NEAR(static_cast<int>(mid & 0xFF), 128, 1);
    EXPECT_EQ(at(d->ImageSampleS, 127) & 0xFF, 0xFFu); // the most saturated blue of mid lightness
    // Column 106 of the hue strip shows the hue of hue bin 106: red.
    EXPECT_EQ(at(d->ImageSampleH, 106) >> 16, 0xFFu);

    PMemBitmap pic = Photo("forest.jpg");
    for (bool full : {true, false}) {
        // Each layout is checked against a screen size of its own: 1024 x 768 for the full one and
        // 800 x 600 for the compact one.
        SetScreen(full ? 1024 : 800, full ? 768 : 600);
        auto s = Open(pic);
        s->TrackShiftH->SetPosition(-40);
        s->TrackScaleS->SetPosition(140);
        ExpectScreenshot(*s, full ? "hls-full" : "hls-compact", full ? QSize(1010, 627) : QSize(600, 535),
                         {s->LabelShiftL, s->LabelScaleS, s->LabelShiftH, s->ButtonRec, s->GroupL, s->GroupS, s->GroupH});
        EXPECT_EQ(s->windowTitle().toStdString(), U8(u8"HLS カラー"));
        // In this dialog the group GroupA has no caption and no child widgets.
        EXPECT_TRUE(s->GroupA->title().isEmpty() && s->GroupA->findChildren<QWidget*>().isEmpty());
    }
}

} // namespace
