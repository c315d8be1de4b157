// The RGB and CMY dialog driven through its sliders, combo and buttons.
#include "adjust_fixture.h"

#include "picture/Rgbcolor.h"
#include "platform/vcl/qt/displaychange.h"
#include "ui/adjust/RGBDialog.h"
#include "ui/services/Messagetext.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QImage>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>

#include <filesystem>
#include <memory>

namespace {

// Each test reaches the dialog through Open, which hands the picture, the full-colour flag and the
// colour model to the fixture's Show; the returned wrapper also carries the previews counter that
// the tests read and reset.
struct RgbDialog : AAdjustTest {
    // The defaults are an RGB dialog in full colour; only the grey-picture test passes false, and
    // that disables the three channel rows.
    static std::unique_ptr<TCounting<TDialogRGB>> Open(PMemBitmap picture, TColorModel model = cmRGB,
                                                       bool fullColor = true)
    {
        return Show<TDialogRGB>(picture, fullColor, model);
    }
    // Selects a preset row, then calls the change handler directly, so the recall runs the way it
    // does when the user picks the row, whatever signals the combo box sends on its own.
    static void Choose(TDialogColorAdjust& d, int item)
    {
        d.ComboRec->setCurrentIndex(item);
        d.ComboRecChange();
    }
};

// The full layout needs the preference on and a screen of at least 1024x768: one pixel short in
// either width or height gives the compact layout, and so does a 1280x1024 screen with the
// preference off.
TEST_F(RgbDialog, LayoutFollowsTheScreenAndThePreference)
{
    struct Case {
        int width, height;
        bool preference;
        bool full;
    } cases[] = {{1024, 768, true, true}, {1023, 768, true, false}, {1024, 767, true, false}, {1280, 1024, false, false}};
    for (const Case& c : cases) {
        SetScreen(c.width, c.height);
        APreference::Instance()->ColorFullDialog = c.preference;
        // Built directly rather than through Open, so the layout is decided in the constructor
        // from the screen set just before it.
        TDialogRGB d(nullptr, true, cmRGB);
        EXPECT_EQ(d.FullDialog, c.full) << c.width << "x" << c.height;
        EXPECT_EQ(d.windowType(), Qt::Tool); // the tool-window border, in both layouts
        if (c.full) {
            EXPECT_EQ(d.size(), QSize(1010, 627));
            EXPECT_EQ(d.FrameSource->size(), QSize(296, 296));
            EXPECT_EQ(d.GraphDist[2]->Image->size(), QSize(128, 115));
            EXPECT_EQ(d.GraphTrans[3]->Image->size(), QSize(121, 121));
            EXPECT_EQ(d.ImageSample[0]->size(), QSize(128, 6));
            // In the full layout the target frame sits at the dialog's top-left corner, at (2, 2).
            EXPECT_EQ(d.FrameTarget->mapTo(&d, QPoint()), QPoint(2, 2)); // the adjusted copy on top
        } else {
            EXPECT_EQ(d.size(), QSize(600, 535));
            EXPECT_EQ(d.FrameSource->size(), QSize(296, 186));
            EXPECT_EQ(d.FrameSource->mapTo(&d, QPoint()), QPoint(2, 2)); // the source on the left
            EXPECT_EQ(d.Group[3]->geometry(), QRect(300, 370, 300, 140));
            // The compact layout hides the distribution graph of group 0.
            EXPECT_FALSE(d.GraphDist[0]->isVisibleTo(&d));
        }
    }
}

// SetSource scales the picture into the preview frame, keeping its aspect and enlarging small
// pictures. The full frame is 296x296 and the compact one 296x186. For example, 1024x768 in the
// full frame gives 296 by 768*296/1024 = 222, and in the compact frame 186 high by 1024*186/768 =
// 248 wide. For 3000x8, 8*296/3000 is about 0.79, which is kept at 1.
TEST_F(RgbDialog, PicturesAreScaledToThePreviewFrameAndNeverToNothing)
{
    struct Case {
        int w, h;
        bool full;
        QSize source;
    } cases[] = {{8, 8, true, {296, 296}},       {1024, 768, true, {296, 222}}, {592, 296, true, {296, 148}},
                 {296, 592, true, {148, 296}},   {296, 296, true, {296, 296}},  {3000, 8, true, {296, 1}},
                 {8, 2400, false, {1, 186}},     {1024, 768, false, {248, 186}}};
    for (const Case& c : cases) {
        // These screen sizes give the full and the compact layout, as the layout test shows.
        SetScreen(c.full ? 1024 : 800, c.full ? 768 : 600);
        TDialogRGB d(nullptr, true, cmRGB);
        d.SetSource(Picture(c.w, c.h));
        EXPECT_EQ(QSize(d.Source->Width(), d.Source->Height()), c.source) << c.w << "x" << c.h;
        // Right after SetSource, both frames point at the same scaled Source bitmap object, before
        // any adjustment exists.
        EXPECT_TRUE(d.FrameSource->Bitmap == d.Source);
        EXPECT_TRUE(d.FrameTarget->Bitmap == d.Source);
    }
}

// Slider 0 is the master and sliders 1 to 3 feed value indices 0 to 2. Scale and gamma multiply
// the master with the channel, and shift adds them. For example, scales of 2 and 2 give 4, and a
// gamma of 0.01 on both gives 0.0001.
TEST_F(RgbDialog, ValuesHandedOutCombineTheMasterWithEachChannel)
{
    auto d = Open(Picture(8, 8));
    AToneAdjustment v;
    // A neutral dialog answers false but still fills v with the identity values checked below.
    EXPECT_FALSE(d->GetValues(v));
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(v.gamma[k], 1.0);
        EXPECT_EQ(v.scale[k], 1.0);
        EXPECT_EQ(v.shift[k], 0.0);
    }
    d->TrackScale[0]->SetPosition(200);
    d->TrackScale[1]->SetPosition(200);
    d->TrackGamma[0]->SetPosition(1);
    d->TrackGamma[2]->SetPosition(1);
    d->TrackShift[0]->SetPosition(10);
    d->TrackShift[1]->SetPosition(-10);
    // 383 is the shift slider's top, as the clamped preset in the preset test shows, and adding
    // the master's 10 gives 393.
    d->TrackShift[3]->SetPosition(383);
    EXPECT_TRUE(d->GetValues(v));
    EXPECT_EQ(v.scale[0], 4.0);
    EXPECT_EQ(v.scale[1], 2.0);
    EXPECT_EQ(v.gamma[1], 0.0001);
    EXPECT_EQ(v.shift[0], 0.0); // the sum is 0, yet a slider stands off its default
    EXPECT_EQ(v.shift[2], 393.0);
    EXPECT_EQ(d->GetShift(3), 393.0);

    // Moved away and back: neutral again.
    for (int c = 0; c < 4; ++c) {
        d->TrackShift[c]->SetPosition(0);
        d->TrackScale[c]->SetPosition(100);
        d->TrackGamma[c]->SetPosition(100);
    }
    // Returning every slider to shift 0, scale 100 and gamma 100 makes the dialog neutral again.
    EXPECT_FALSE(d->GetValues(v));
}

// Each case moves channel 2's three sliders and reads its four range labels. With shift 50, an
// input of 205 already reaches 255, so inputs 0 to 205 map to outputs 50 to 255. With shift -100,
// inputs below 100 give 0. A scale of 0 flattens every output to 127.5.
TEST_F(RgbDialog, TransferLabelsGiveTheInputAndOutputRangesOfEachChannel)
{
    struct Case {
        int shift, scale, gamma;
        const char *inMin, *inMax, *outMin, *outMax;
    } cases[] = {{0, 100, 100, "0.0", "255.0", "0.0", "255.0"},   {50, 100, 100, "0.0", "205.0", "50.0", "255.0"},
                 {-100, 100, 100, "100.0", "255.0", "0.0", "155.0"}, {50, 100, 200, "0.0", "228.6", "50.0", "255.0"},
                 {0, 0, 100, "0.0", "255.0", "127.5", "127.5"},     {0, 200, 50, "15.9", "143.4", "0.0", "255.0"}};
    auto d = Open(Picture(8, 8));
    for (const Case& c : cases) {
        d->TrackShift[2]->SetPosition(c.shift);
        d->TrackScale[2]->SetPosition(c.scale);
        d->TrackGamma[2]->SetPosition(c.gamma);
        EXPECT_EQ(Text(d->LabelInMin[2]), c.inMin) << c.shift << " " << c.scale << " " << c.gamma;
        EXPECT_EQ(Text(d->LabelInMax[2]), c.inMax);
        EXPECT_EQ(Text(d->LabelOutMin[2]), c.outMin);
        EXPECT_EQ(Text(d->LabelOutMax[2]), c.outMax);
        // Moving channel 2 must leave the other channels' labels at the full range.
        EXPECT_EQ(Text(d->LabelInMax[1]), "255.0"); // the other channels stay
    }
    // The labels of the sliders themselves.
    EXPECT_EQ(Text(d->LabelShift[2]), SliderText(u8"平行移動", "0"));
    EXPECT_EQ(Text(d->LabelScale[2]), SliderText(u8"倍率", "2.00"));
    d->TrackGamma[0]->SetPosition(5);
    EXPECT_EQ(Text(d->LabelGamma[0]), SliderText(u8"ガンマ", "0.05"));
}

TEST_F(RgbDialog, TheMasterGroupRedrawsEveryCurveAChannelOnlyItsOwn)
{
    auto d = Open(Picture(8, 8));
    // clear zeroes the bytes of the curve images of channels 1 to 3, so drawn can tell whether a
    // later move repainted a curve by finding any nonzero byte.
    auto clear = [&] {
        for (int c = 1; c < 4; ++c)
            std::memset(d->GraphTrans[c]->Image->Picture().Bits(), 0, d->GraphTrans[c]->Image->Picture().ByteSize());
    };
    auto drawn = [&](int c) {
        const Graphics::TBitmap& b = d->GraphTrans[c]->Image->Picture();
        return std::any_of(b.Bits(), b.Bits() + b.ByteSize(), [](std::uint8_t v) { return v != 0; });
    };
    clear();
    d->TrackShift[2]->SetPosition(20);
    EXPECT_FALSE(drawn(1));
    EXPECT_TRUE(drawn(2));
    EXPECT_FALSE(drawn(3));
    clear();
    d->TrackShift[0]->SetPosition(20);
    EXPECT_TRUE(drawn(1) && drawn(2) && drawn(3));
    // Only the two slider moves count as previews; clearing the images makes none.
    EXPECT_EQ(d->previews, 2);
}

TEST_F(RgbDialog, HistogramLabelsCountTheAdjustedPreview)
{
    // A quarter of the picture black, the rest (red 10, green 20, blue 30).
    PMemBitmap pic = Picture(4, 4, 0x0A141E);
    // Zeroing the first pixel of each row blacks out one column, which is 4 of the 16 pixels.
    for (int y = 0; y < 4; ++y)
        static_cast<std::uint32_t*>(pic->ScanLine(y))[0] = 0;
    auto d = Open(pic);
    // The master's labels give 25.0 % at 0 from the black column and a top of 20, the mean of 10,
    // 20 and 30; the red and blue rows give their own tops of 10 and 30.
    EXPECT_EQ(Text(d->LabelClipMin[0]), "25.0 %");
    EXPECT_EQ(Text(d->LabelClipMax[0]), "0.0 %");
    EXPECT_EQ(Text(d->LabelRangeMin[0]), "0");
    EXPECT_EQ(Text(d->LabelRangeMax[0]), "20");
    EXPECT_EQ(Text(d->LabelRangeMax[1]), "10");
    EXPECT_EQ(Text(d->LabelRangeMax[3]), "30");
    // The histogram bars: bin pair 0/1 of the mean holds a quarter of the pixels, above the top; pair 1
    // holds nothing.
    const Graphics::TBitmap& bars = d->GraphDist[0]->Image->Picture();
    // The graph image is 115 rows high. Column 0 is aqua even in row 0, while column 1 is aqua
    // only in the bottom row 114, with navy in row 113.
    EXPECT_EQ(static_cast<const std::uint32_t*>(bars.ScanLine(0))[0] & 0xFFFFFF, 0x00FFFFu);  // aqua
    EXPECT_EQ(static_cast<const std::uint32_t*>(bars.ScanLine(114))[1] & 0xFFFFFF, 0x00FFFFu);
    EXPECT_EQ(static_cast<const std::uint32_t*>(bars.ScanLine(113))[1] & 0xFFFFFF, 0x000080u); // navy
    // Blue pushed up by 230: three quarters of the picture clip at 255.
    d->TrackShift[3]->SetPosition(230);
    EXPECT_EQ(Text(d->LabelClipMax[3]), "75.0 %");
    EXPECT_EQ(Text(d->LabelRangeMin[3]), "230");

    // CMY of a white picture: every pixel has no cyan, magenta or yellow.
    auto cmy = Open(Picture(8, 8, 0xFFFFFF), cmCMY);
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(Text(cmy->LabelClipMin[c]), "100.0 %");
        EXPECT_EQ(Text(cmy->LabelClipMax[c]), "0.0 %");
        EXPECT_EQ(Text(cmy->LabelRangeMin[c]), "0");
        EXPECT_EQ(Text(cmy->LabelRangeMax[c]), "0");
    }
    // In the CMY model the window title and the group captions follow the model.
    EXPECT_EQ(cmy->windowTitle().toStdString(), U8(u8"CMY カラー"));
    EXPECT_EQ(cmy->Group[1]->title().toStdString(), U8(u8"水色 (C)"));
}

// For both models, the preview must equal AToneAdjustment::Apply run on the scaled Source with the
// values GetValues hands out.
TEST_F(RgbDialog, ThePreviewIsThePictureStoresConversionOfTheValuesHandedOut)
{
    PMemBitmap pic = Colours(0x010307);
    for (TColorModel model : {cmRGB, cmCMY}) {
        auto d = Open(pic, model);
        d->TrackShift[1]->SetPosition(40); // red or cyan alone
        d->TrackGamma[0]->SetPosition(150);
        d->TrackScale[3]->SetPosition(80);
        AToneAdjustment v;
        ASSERT_TRUE(d->GetValues(v));
        EXPECT_EQ(v.model, model);
        // Slider 1 lands in index 0 and slider 3 in index 2, so 80 reads as a scale of 0.8.
        EXPECT_EQ(v.shift[0], 40.0) << "red or cyan first";
        EXPECT_EQ(v.scale[2], 0.8) << "blue or yellow last";
        PMemBitmap expected = CreateMemBitmap();
        v.Apply(d->Source, expected);
        ExpectPreview(*d, expected);
    }
    // The channel group acts on its own byte: red shifted, green and blue untouched (mid grey source).
    auto d = Open(Picture(8, 8));
    d->TrackShift[1]->SetPosition(40);
    // The default picture is mid grey, 0x80 in each byte. Shifting channel 1 by 40 turns the top
    // byte into 0x80 + 40 = 0xA8, so red is the high byte.
    EXPECT_EQ(Pixel(d->FrameTarget->Bitmap, 0, 0), 0xA88080u);
}

TEST_F(RgbDialog, PresetsAreRecordedOverwrittenRecalledAndDeleted)
{
    {
        // A preset stored beyond a slider's range, before the dialog opens.
        APreferenceRGB store;
        const std::int32_t gamma[4] = {100, 100, 100, 100}, scale[4] = {100, 100, 100, 100}, shift[4] = {500, 0, 0, 0};
        // A shift of 500 is written to the store before the dialog exists; recalling it below
        // clamps the slider to 383 and makes one preview.
        store.WriteRecord(0, AMString("far"), gamma, scale, shift);
    }
    auto d = Open(Picture(8, 8));
    ASSERT_EQ(d->ComboRec->count(), 2);
    EXPECT_EQ(d->ComboRec->itemText(0).toStdString(), U8(u8"(指定なし)"));
    Choose(*d, 1);
    EXPECT_EQ(d->TrackShift[0]->Position(), 383);
    EXPECT_EQ(d->previews, 1);

    // A new name is appended and selected.
    d->TrackShift[1]->SetPosition(30);
    // names feeds the answers to the name prompt. The prompt offers the selected preset's name,
    // and a new name is appended to the combo box and selected.
    names = {QStringLiteral("warm")};
    d->ButtonRecClick();
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].caption.toStdString(), U8(u8"RGB カラー"));
    EXPECT_EQ(prompts[0].prompt.toStdString(), U8(u8"補正値名"));
    EXPECT_EQ(prompts[0].offered.toStdString(), "far"); // the selected preset's name is offered
    ASSERT_EQ(d->ComboRec->count(), 3);
    EXPECT_EQ(d->ComboRec->currentIndex(), 2);
    EXPECT_EQ(d->PresetStore->GetCount(), 2);

    // The same name again: asked first; No leaves the store as it was, Yes overwrites.
    d->TrackShift[1]->SetPosition(60);
    names = {QStringLiteral("warm")};
    // answers feeds the Yes/No question about overwriting. No leaves record 1 with the earlier
    // shift of 30.
    answers = {IDNO};
    d->ButtonRecClick();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, FormatArg(MessageText(64), AMString("warm")).CStr());
    EXPECT_EQ(boxes[0].flags & MB_TYPEMASK, static_cast<UINT>(MB_YESNO));
    std::int32_t g[4], s[4], t[4];
    d->PresetStore->ReadRecord(1, g, s, t);
    EXPECT_EQ(t[1], 30);
    // Choosing item 0 first resets the sliders to neutral, which is why the overwritten record has
    // a master shift of 0 instead of 383.
    Choose(*d, 0);
    names = {QStringLiteral("warm")};
    answers = {IDYES};
    d->TrackShift[1]->SetPosition(60);
    d->ButtonRecClick();
    d->PresetStore->ReadRecord(1, g, s, t);
    EXPECT_EQ(t[1], 60);
    EXPECT_EQ(t[0], 0);
    // Overwriting keeps three rows and selects the row of the overwritten preset.
    EXPECT_EQ(d->ComboRec->currentIndex(), 2);
    EXPECT_EQ(d->ComboRec->count(), 3);

    // An empty name is a name; a name with no Shift-JIS form is refused before anything is written.
    names = {QString()};
    d->ButtonRecClick();
    EXPECT_EQ(d->PresetStore->GetCount(), 3);
    EXPECT_EQ(d->ComboRec->itemText(3), QString());
    boxes.clear();
    names = {QString::fromUtf8(u8"\U0001F600")};
    d->ButtonRecClick();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].flags & MB_ICONMASK, static_cast<UINT>(MB_ICONWARNING));
    // The prefix test, rfind at position 0, checks only that the warning starts with message 17.
    EXPECT_EQ(boxes[0].text.rfind(MessageText(17).CStr(), 0), 0u);
    EXPECT_EQ(d->PresetStore->GetCount(), 3);
    // A cancelled prompt does nothing.
    names.clear();
    d->ButtonRecClick();
    EXPECT_EQ(d->PresetStore->GetCount(), 3);

    // Recalling: a preset equal to the positions refreshes nothing; "(指定なし)" once per moved slider.
    d->previews = 0;
    Choose(*d, 2);
    EXPECT_EQ(d->previews, 0);
    Choose(*d, 0);
    EXPECT_EQ(d->previews, 1);
    d->ButtonInitClick();
    EXPECT_EQ(d->previews, 1);
    Choose(*d, 1);
    EXPECT_EQ(d->previews, 2);

    // Deleting asks, selects "(指定なし)" and leaves the sliders where they are.
    boxes.clear();
    answers = {IDNO};
    // The question names the selected preset "far". No keeps the store, and Yes removes it so that
    // "warm" becomes record 0, leaving the empty row and two presets in the combo box.
    d->ButtonDelRecClick();
    EXPECT_EQ(d->PresetStore->GetCount(), 3);
    EXPECT_EQ(boxes.at(0).text, FormatArg(MessageText(65), AMString("far")).CStr());
    answers = {IDYES};
    d->ButtonDelRecClick();
    EXPECT_EQ(d->PresetStore->GetCount(), 2);
    EXPECT_STREQ(d->PresetStore->GetName(0).CStr(), "warm");
    EXPECT_EQ(d->ComboRec->currentIndex(), 0);
    EXPECT_EQ(d->ComboRec->count(), 3);
    EXPECT_EQ(d->TrackShift[0]->Position(), 383);
    boxes.clear();
    d->ButtonDelRecClick(); // item 0: nothing, not even a question
    EXPECT_TRUE(boxes.empty());
}

TEST_F(RgbDialog, AGreyPictureGetsTheMasterAloneByTheDialogAsByAStoredPreset)
{
    {
        // The stored preset has channel gamma and shift values, which a grey picture must ignore.
        APreferenceRGB store;
        const std::int32_t gamma[4] = {100, 150, 100, 100}, scale[4] = {100, 100, 100, 100},
                           shift[4] = {0, 50, 0, -20};
        store.WriteRecord(0, AMString("tint"), gamma, scale, shift);
    }
    // With fullColor false only the master row stays enabled.
    auto d = Open(Picture(8, 8, 0x646464), cmRGB, false);
    for (int c = 1; c < 4; ++c)
        EXPECT_FALSE(d->TrackShift[c]->isEnabled());
    EXPECT_TRUE(d->TrackShift[0]->isEnabled());
    Choose(*d, 1);
    EXPECT_EQ(d->TrackShift[1]->Position(), 50); // the disabled slider still moves
    AToneAdjustment v;
    // Channel positions are ignored here, so the dialog still counts as neutral and hands out
    // identity gamma and shift.
    EXPECT_FALSE(d->GetValues(v));
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(v.gamma[k], 1.0);
        EXPECT_EQ(v.shift[k], 0.0);
    }
    d->TrackShift[0]->SetPosition(20);
    d->TrackGamma[0]->SetPosition(70);
    EXPECT_TRUE(d->GetValues(v));
    // The stored-preset path for a grey picture gives the same numbers for the same positions.
    AToneAdjustment p;
    std::int32_t rg[4], rs[4], rt[4];
    APreferenceRGB store;
    for (int c = 0; c < 4; ++c) {
        rg[c] = d->TrackGamma[c]->Position();
        rs[c] = d->TrackScale[c]->Position();
        rt[c] = d->TrackShift[c]->Position();
    }
    // The current positions are stored and read back through GetParameters with false as its last
    // argument, and must give exactly the dialog's numbers.
    store.WriteRecord(1, AMString("now"), rg, rs, rt);
    store.GetParameters(1, p, false);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(v.gamma[k], p.gamma[k]);
        EXPECT_EQ(v.scale[k], p.scale[k]);
        EXPECT_EQ(v.shift[k], p.shift[k]);
    }
    // The preview stays grey.
    const std::uint32_t pixel = Pixel(d->FrameTarget->Bitmap, 3, 3);
    // All three bytes of the preview pixel must stay equal, yet differ from the source's 0x64.
    EXPECT_EQ(pixel & 0xFF, pixel >> 8 & 0xFF);
    EXPECT_EQ(pixel & 0xFF, pixel >> 16 & 0xFF);
    EXPECT_NE(pixel, 0x646464u);
}

TEST_F(RgbDialog, ExecuteAnswersFalseForCancelAndForNeutralSliders)
{
    PMemBitmap pic = Picture(40, 30);
    // Each case runs an action against the modal dialog through the fixture's Later while Execute
    // waits. v.scale[0] starts at 42, so a changed value shows that Execute wrote v.
    struct Case {
        const char* how;
        std::function<void(TDialogRGB*)> act;
        bool result;
        bool written;
    } cases[] = {
        {"cancel button", [](TDialogRGB* d) { d->ButtonCancel->click(); }, false, false},
        {"escape",
         [](TDialogRGB* d) {
             QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QApplication::sendEvent(d, &esc);
         },
         false, false},
        {"close box", [](TDialogRGB* d) { d->close(); }, false, false},
        {"small display", [](TDialogRGB*) { BroadcastDisplayChange(800, 600); }, false, false},
        {"ok at defaults", [](TDialogRGB* d) { d->ButtonOk->click(); }, false, true},
        {"enter after a move",
         [](TDialogRGB* d) {
             d->TrackGamma[2]->SetPosition(99);
             // A display that shrinks below the full size closes the dialog with a warning (the
             // small-display case), while a larger one changes nothing.
             BroadcastDisplayChange(1280, 1024); // a larger display changes nothing
             QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
             QApplication::sendEvent(d, &enter);
         },
         true, true},
    };
    for (const Case& c : cases) {
        boxes.clear();
        Later<TDialogRGB>(c.act);
        AToneAdjustment v;
        v.scale[0] = 42;
        EXPECT_EQ(TDialogRGB::Execute(nullptr, cmRGB, true, pic, v), c.result) << c.how;
        EXPECT_EQ(v.scale[0] != 42, c.written) << c.how;
        if (std::string(c.how) == "small display") {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, MessageText(37).CStr());
            EXPECT_EQ(boxes[0].flags & MB_ICONMASK, static_cast<UINT>(MB_ICONWARNING));
        } else {
            EXPECT_TRUE(boxes.empty()) << c.how;
        }
    }
    // A model other than RGB or CMY makes the constructor throw.
    EXPECT_THROW(TDialogRGB(nullptr, true, cmYIQ), std::invalid_argument);
}

TEST_F(RgbDialog, AFailureWhileASliderMovesIsShownAndTheDialogStaysOpen)
{
    auto d = Open(Picture(300, 300));
    // The scaled 296x296 source exceeds a 1000-pixel limit, so the preview for the next move
    // fails.
    Graphics::SetPixelLimit(1000); // the next preview cannot be made
    d->TrackShift[1]->SetPosition(10);
    ASSERT_EQ(boxes.size(), 1u);
    // The failure shows as one error box joining messages 17 and 32. The slider label still takes
    // the new value, and the dialog stays visible.
    EXPECT_EQ(boxes[0].text, (MessageText(17) + "\n" + MessageText(32)).CStr());
    EXPECT_EQ(boxes[0].flags & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR));
    EXPECT_EQ(Text(d->LabelShift[1]), SliderText(u8"平行移動", "10"));
    EXPECT_TRUE(d->isVisible());
    Graphics::SetPixelLimit(Graphics::kDefaultPixelLimit);
    // Once the limit is restored, moving back makes no further box.
    d->TrackShift[1]->SetPosition(0);
    EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(RgbDialog, ScreenshotsInBothLayoutsShowTheJapaneseTexts)
{
    PMemBitmap pic = Photo("cups.jpg");
    for (bool full : {true, false}) {
        // A 1280x1024 screen gives the full layout and 800x600 the compact one, each compared with
        // its reference image over the listed widgets.
        SetScreen(full ? 1280 : 800, full ? 1024 : 600);
        auto d = Open(pic);
        d->TrackGamma[0]->SetPosition(80);
        d->TrackShift[1]->SetPosition(25);
        ExpectScreenshot(*d, full ? "rgb-full" : "rgb-compact", full ? QSize(1010, 627) : QSize(600, 535),
                         {d->LabelShift[1], d->LabelScale[2], d->LabelGamma[3], d->ButtonInit, d->ButtonDelRec,
                          d->Group[0], d->Group[1]});
        // Every character of the title and of the empty-preset item must exist in the dialog's
        // font, so no Japanese text falls back to missing glyphs.
        for (QChar ch : d->windowTitle() + d->ComboRec->itemText(0))
            EXPECT_TRUE(QFontMetrics(d->font()).inFont(ch));
    }
}

} // namespace
