/*
 * Builds and runs the HLS adjustment dialog: a lightness group (shift, scale, gamma), a saturation
 * group (scale), a hue group (rotation) and an empty fourth cell, laid out by FormCreate. A slider
 * change goes through SliderChanged with a callback that redraws only its own group's curve.
 * ShowParticulars refreshes every label, the three curves, the preview and the colour strips, in
 * that order. UpdatePreview converts Source with ConvertHLSEx, which also hands over the three
 * Histograms that the full layout's graphs and labels show.
 */
#include "ui/adjust/HLSDialog.h"

#include "picture/Hlscolor.h"

#include <QGroupBox>
#include <QLabel>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace SpaceHLSDialog {

// Weights bin i by its saturation i / 127 before taking its share of the pixels, so bin 0 adds
// nothing and bin 127 counts whole. Example: with every pixel in bin 64, bar 64 is 64 / 127 ≈
// 0.504 and all other bars are 0, so Sum gives 0.504. The loop reads bins 0 to 127, so the
// histogram needs at least 128 bins.
AGraphDistS::AGraphDistS(const AHistogram& histogram, std::uint64_t pixels) : AGraphBars(0.02)
{
    sum = 0;
    for (int i = 0; i < 128; ++i) {
        bars[i] = Share(static_cast<long double>(i) * Bin(histogram, std::size_t(i)) * (1.0 / 127), pixels);
        sum += bars[i];
    }
}

// Smooths the hue counts with weights 1, 2, 1 over each bin and its two neighbours around the
// circle; the weights add to 4, so the 0.25 keeps the total. Example: with all N pixels in bin 0,
// bar 0 gets 0.5 N and bars 1 and 127 get 0.25 N each, before the share is taken.
AGraphDistH::AGraphDistH(const AHistogram& histogram, std::uint64_t pixels) : AGraphBars(0.05)
{
    for (std::size_t i = 0; i < 128; ++i) {
        // Adding 127 modulo 128 steps back one bin without going negative: for i = 0 the left
        // neighbour is bin 127, and for i = 127 the right neighbour is bin 0.
        const std::uint64_t left = Bin(histogram, (i + 127) % 128);
        const std::uint64_t right = Bin(histogram, (i + 1) % 128);
        bars[i] = Share(static_cast<long double>(2 * Bin(histogram, i) + left + right) * 0.25, pixels);
    }
}

// Clamps scale × x to the graph's 0 .. 1 height. Example: scale 1.5 gives 0.75 at x = 0.5 and
// stays at 1 from x = 2/3 on, which is the input maximum UpdateTransferGraphS shows.
double AGraphTransS::GetValue(double x) const
{
    return std::min(std::max(scale_ * x, GetYMin()), GetYMax());
}

// Wraps the shifted hue back into the period. Example: with rotation π/2 and period 2π, x = 3π/2
// gives fmod(2π, 2π) = 0, so the curve drops from the top to the bottom there.
double AGraphTransH::GetValue(double x) const
{
    return std::fmod(x + rotation_, period_);
}

} // namespace SpaceHLSDialog

namespace {

// The lightness of mean channel value 127.5, and the chroma at which blue just reaches 255 there.
constexpr double kMidLightness = 220.83647796503186;
constexpr double kStripChroma = 156.15497110242762;

} // namespace

// Widgets are made group by group and then gathered into the member pointers; the signals are
// connected only once every slider and label exists.
TDialogHLS::TDialogHLS(QWidget* owner) : TDialogColorAdjust(owner, "TDialogHLS")
{
    setObjectName("DialogHLS");
    setWindowTitle(Text(miHLSColor));
    PresetStore = _TK::ASharedPtr<APreferenceColor>(new APreferenceHLS);

    AGroup l = MakeGroup(40, QString::fromUtf16(u"明るさ (L)"), "L", "PanelL", true);
    AGroup s = MakeGroup(180, QString::fromUtf16(u"彩度 (S)"), "S", "PanelS", true);
    AGroup h = MakeGroup(320, QString::fromUtf16(u"色相 (H)"), "H", "PanelH", true);
    AGroup a = MakeEmptyGroup(460);
    GroupL = l.Group;
    GroupS = s.Group;
    GroupH = h.Group;
    GroupA = a.Group;

    LabelShiftL = AddSliderLabel(l, "LabelShiftL");
    // These starting positions, 0 for the shift and 100 for the scales and the gamma, are the
    // positions GetValues treats as unchanged; a new default has to change in both places.
    TrackShiftL = AddSlider(l, "TrackShiftL", kShiftRange, 0);
    LabelScaleL = AddSliderLabel(l, "LabelScaleL");
    TrackScaleL = AddSlider(l, "TrackScaleL", kScaleRange, 100);
    LabelGammaL = AddSliderLabel(l, "LabelGammaL");
    TrackGammaL = AddSlider(l, "TrackGammaL", kGammaRange, 100);
    LabelScaleS = AddSliderLabel(s, "LabelScaleS");
    TrackScaleS = AddSlider(s, "TrackScaleS", kSaturationRange, 100);
    LabelShiftH = AddSliderLabel(h, "LabelShiftH");
    TrackShiftH = AddSlider(h, "TrackShiftH", kHueRange, 0);

    AddTransferLabels(l, "L", "LabelOutL", LabelInMinL, LabelInMaxL, LabelOutMinL, LabelOutMaxL, QStringLiteral("0.0"),
                      QStringLiteral("255.0"));
    AddClipRangeLabels(l, "L", LabelClipMinL, LabelClipMaxL, LabelRangeMinL, LabelRangeMaxL);
    AddTransferLabels(s, "S", "LabelOut", LabelInMinS, LabelInMaxS, LabelOutMinS, LabelOutMaxS, QStringLiteral("0.000"),
                      QStringLiteral("1.000"));
    // The saturation group shows clip labels and an integral label, which holds the mean
    // saturation summed by AGraphDistS, in place of the lightness group's range labels.
    AddDInfoLabel(s, "LabelClipS", QString::fromUtf16(u"クリップ"), false);
    LabelClipMinS = AddDInfoLabel(s, "LabelClipMinS", QString(), true);
    LabelClipMaxS = AddDInfoLabel(s, "LabelClipMaxS", QString(), true);
    AddDInfoLabel(s, "LabelRangeS", QString::fromUtf16(u"積分"), false);
    LabelIntegralS = AddDInfoLabel(s, "LabelIntegralS", QString(), true);

    GraphTransL = l.GraphTrans;
    GraphTransS = s.GraphTrans;
    GraphTransH = h.GraphTrans;
    GraphDistL = l.GraphDist;
    // GraphDistS and GraphDistH must be stored before SizeHistograms below reads them.
    GraphDistS = s.GraphDist;
    GraphDistH = h.GraphDist;
    ImageSampleL = l.ImageSample;
    ImageSampleS = s.ImageSample;
    ImageSampleH = h.ImageSample;

    // Sized once, now (the graphs keep their widths), so that no refresh can read past them.
    SizeHistograms(Histograms, GraphDistS, GraphDistH);

    connect(TrackShiftL, &QSlider::valueChanged, this, [this] { TrackShiftLChange(); });
    connect(TrackScaleL, &QSlider::valueChanged, this, [this] { TrackScaleLChange(); });
    connect(TrackGammaL, &QSlider::valueChanged, this, [this] { TrackGammaLChange(); });
    connect(TrackScaleS, &QSlider::valueChanged, this, [this] { TrackScaleSChange(); });
    connect(TrackShiftH, &QSlider::valueChanged, this, [this] { TrackShiftHChange(); });

    AGroup* cells[4] = {&l, &s, &h, &a};
    FormCreate(cells);
}

TDialogHLS::~TDialogHLS() = default;

// The dialog is held by a shared pointer for the whole call; when RunModal reports a cancel, the
// five outs are never written.
bool TDialogHLS::Execute(QWidget* owner, PMemBitmap picture, double& shiftL, double& scaleL, double& gammaL,
                         double& scaleS, double& rotateH)
{
    _TK::ASharedPtr<TDialogHLS> dialog(new TDialogHLS(owner));
    if (!RunModal(*dialog, picture))
        return false;
    return dialog->GetValues(shiftL, scaleL, gammaL, scaleS, rotateH);
}

// ---------------------------------------------------------------------------------------------------------
// Values

double TDialogHLS::GetShiftL() const
{
    return TrackShiftL->Position();
}

double TDialogHLS::GetScaleL() const
{
    return Percent(TrackScaleL->Position());
}

double TDialogHLS::GetGammaL() const
{
    return Percent(TrackGammaL->Position());
}

double TDialogHLS::GetScaleS() const
{
    return Percent(TrackScaleS->Position());
}

double TDialogHLS::GetRotateH() const
{
    return HueRadians(TrackShiftH->Position());
}

// Fills all five outs first; the result then compares the raw slider positions, not the converted
// values, with the constructor's defaults.
bool TDialogHLS::GetValues(double& shiftL, double& scaleL, double& gammaL, double& scaleS, double& rotateH) const
{
    shiftL = GetShiftL();
    scaleL = GetScaleL();
    gammaL = GetGammaL();
    scaleS = GetScaleS();
    rotateH = GetRotateH();
    return TrackShiftL->Position() != 0 || TrackScaleL->Position() != 100 || TrackGammaL->Position() != 100 ||
           TrackScaleS->Position() != 100 || TrackShiftH->Position() != 0;
}

// ---------------------------------------------------------------------------------------------------------
// Showing

void TDialogHLS::ShowParticulars()
{
    ShowSliderLabel(skShift, LabelShiftL, TrackShiftL->Position());
    ShowSliderLabel(skScale, LabelScaleL, TrackScaleL->Position());
    ShowSliderLabel(skGamma, LabelGammaL, TrackGammaL->Position());
    ShowSliderLabel(skScale, LabelScaleS, TrackScaleS->Position());
    ShowSliderLabel(skRotation, LabelShiftH, TrackShiftH->Position());
    UpdateTransferGraphL();
    UpdateTransferGraphS();
    UpdateTransferGraphH();
    UpdatePreview();
    DrawSamples();
}

// A fresh bitmap on each call receives the converted Source; the compact layout shows only the
// preview and skips the graphs and labels below.
void TDialogHLS::UpdatePreview()
{
    PMemBitmap preview = CreateMemBitmap();
    double shiftL, scaleL, gammaL, scaleS, rotateH;
    GetValues(shiftL, scaleL, gammaL, scaleS, rotateH);
    // Besides the image, the call hands over the lightness, saturation and hue histograms (entries
    // 0, 1, 2), which everything after ShowPreview reads.
    ConvertHLSEx(Source, preview, shiftL, scaleL, gammaL, scaleS, rotateH, Histograms[0], Histograms[1],
                 Histograms[2]);
    ShowPreview(preview, false);
    if (!FullDialog)
        return;
    // Width and height are multiplied in 64 bits, so the pixel count of a large preview cannot
    // overflow int.
    const std::uint64_t pixels = std::uint64_t(preview->Width()) * std::uint64_t(preview->Height());
    GraphDistL->DrawDiscrete(SpaceHLSDialog::AGraphDistL(Histograms[0], pixels));
    ShowClipLabels(Histograms[0], pixels, LabelClipMinL, LabelClipMaxL);
    ShowRangeLabels(Histograms[0], LabelRangeMinL, LabelRangeMaxL);
    const SpaceHLSDialog::AGraphDistS saturation(Histograms[1], pixels);
    GraphDistS->DrawDiscrete(saturation);
    ShowClipLabels(Histograms[1], pixels, LabelClipMinS, LabelClipMaxS);
    ShowLabel(LabelIntegralS, FloatToStrFixed(saturation.Sum(), 3));
    GraphDistH->DrawDiscrete(SpaceHLSDialog::AGraphDistH(Histograms[2], pixels));
}

// 127.5 is the middle of the 0 .. 255 lightness range: the scale goes in as 127.5 × GetScaleL and
// the shift as an offset from that middle.
void TDialogHLS::UpdateTransferGraphL()
{
    if (!FullDialog)
        return;
    ShowToneCurve(GraphTransL, GetGammaL(), 127.5 * GetScaleL(), GetShiftL() + 127.5, false, LabelInMinL, LabelInMaxL,
                  LabelOutMinL, LabelOutMaxL);
}

void TDialogHLS::UpdateTransferGraphS()
{
    if (!FullDialog)
        return;
    const double scale = GetScaleS();
    GraphTransS->DrawContinuous(SpaceHLSDialog::AGraphTransS(scale));
    ShowLabel(LabelInMinS, FloatToStrFixed(0, 3));
    // The input maximum is where scale × s reaches 1, and the output maximum is the curve's value
    // at s = 1. Example: scale 2 shows 0.500 and 1.000, and scale 0.5 shows 1.000 and 0.500.
    ShowLabel(LabelInMaxS, FloatToStrFixed(scale >= 1 ? 1 / scale : 1, 3));
    ShowLabel(LabelOutMinS, FloatToStrFixed(0, 3));
    ShowLabel(LabelOutMaxS, FloatToStrFixed(std::min(std::max(scale, 0.0), 1.0), 3));
}

void TDialogHLS::UpdateTransferGraphH()
{
    if (!FullDialog)
        return;
    GraphTransH->DrawContinuous(SpaceHLSDialog::AGraphTransH(GetRotateH(), 2 * std::numbers::pi));
}

void TDialogHLS::DrawSamples()
{
    if (!FullDialog)
        return;
    // Each strip maps column x of w (0 .. w - 1) onto a colour; this one runs from lightness 0 to
    // MaxLightness with both colour components 0, a grey ramp.
    DrawStrip(ImageSampleL, [](int x, int w) {
        return ABaseColor(AColorHLS(x * ColorConstant::MaxLightness / (w - 1), 0, 0));
    });
    // Keeps the mid lightness and grows the second component from 0 at the left to kStripChroma at
    // the right.
    DrawStrip(ImageSampleS,
              [](int x, int w) { return ABaseColor(AColorHLS(kMidLightness, x * kStripChroma / (w - 1), 0)); });
    DrawStrip(ImageSampleH, [](int x, int w) {
        // phi runs from -π at the left column to π at the right, so the strip goes once round the
        // hue circle at radius 1000 in the two colour components.
        const double phi = x * 2 * std::numbers::pi / (w - 1) - std::numbers::pi;
        return ABaseColor(AColorHLS(kMidLightness, 1000 * std::cos(phi), 1000 * std::sin(phi)));
    });
}

// ---------------------------------------------------------------------------------------------------------
// Handlers

void TDialogHLS::TrackShiftLChange()
{
    // Each handler passes its slider's kind, label and slider to SliderChanged, with a callback
    // that redraws only that group's curve.
    SliderChanged(skShift, LabelShiftL, TrackShiftL, [this] { UpdateTransferGraphL(); });
}

void TDialogHLS::TrackScaleLChange()
{
    SliderChanged(skScale, LabelScaleL, TrackScaleL, [this] { UpdateTransferGraphL(); });
}

void TDialogHLS::TrackGammaLChange()
{
    SliderChanged(skGamma, LabelGammaL, TrackGammaL, [this] { UpdateTransferGraphL(); });
}

void TDialogHLS::TrackScaleSChange()
{
    SliderChanged(skScale, LabelScaleS, TrackScaleS, [this] { UpdateTransferGraphS(); });
}

void TDialogHLS::TrackShiftHChange()
{
    SliderChanged(skRotation, LabelShiftH, TrackShiftH, [this] { UpdateTransferGraphH(); });
}

// ---------------------------------------------------------------------------------------------------------
// Presets: gamma 0, scale 0 and shift 0 the lightness, scale 1 the saturation, shift 2 the hue in degrees.

void TDialogHLS::SetSlidersFromPreset(const std::int32_t gamma[4], const std::int32_t scale[4],
                                      const std::int32_t shift[4])
{
    TrackShiftL->SetPosition(shift[0]);
    TrackScaleL->SetPosition(scale[0]);
    TrackGammaL->SetPosition(gamma[0]);
    TrackScaleS->SetPosition(scale[1]);
    // A stored hue beyond the slider's ends keeps its turn, as the stored preset applies it.
    TrackShiftH->SetPosition(HueTurn(shift[2]));
}

void TDialogHLS::GetPresetRecord(std::int32_t gamma[4], std::int32_t scale[4], std::int32_t shift[4]) const
{
    // All twelve entries are zeroed first, so the slots that no slider uses are stored as 0.
    for (int c = 0; c < 4; ++c)
        gamma[c] = scale[c] = shift[c] = 0;
    gamma[0] = TrackGammaL->Position();
    scale[0] = TrackScaleL->Position();
    scale[1] = TrackScaleS->Position();
    shift[0] = TrackShiftL->Position();
    shift[2] = TrackShiftH->Position();
}
