/*
 * Builds and runs the adjustment dialog for the YIQ or YCrCb colour space, with a shift, scale and
 * gamma for Y and a shift and scale for each chroma component. The constructor picks the preset
 * store for the space, builds three component groups plus an empty fourth, and connects each
 * slider to a handler. Each handler goes through SliderChanged with a callback that redraws that
 * component's curve. ShowParticulars refreshes all labels, curves, the preview and the colour
 * strips, and UpdatePreview fills Histograms that the histogram graphs then read. Execute runs the
 * dialog modally and reads the result back through GetValues.
 */
#include "ui/adjust/YTypeDialog.h"

#include "picture/Ycrcbcolor.h"
#include "picture/Yiqcolor.h"

#include <QGroupBox>
#include <QLabel>

#include <algorithm>
#include <stdexcept>
#include <string>

namespace SpaceColorModifyDialog {

// Fills bars 0 to 127, each with bin i of the histogram as a share of the pixel count; 0.05 is the
// graph's top. The loop expects a histogram of at least 128 bins.
AGraphDistX::AGraphDistX(const AHistogram& histogram, std::uint64_t pixels) : AGraphBars(0.05)
{
    for (std::size_t i = 0; i < 128; ++i)
        bars[i] = Share(static_cast<long double>(Bin(histogram, i)), pixels);
}

// Holds the line a x + b to the graph's square. For example, with a = 1.5, b = 20 and lim = 127.5,
// x = 100 gives 170, which is held to 127.5, and x = -100 gives -130, which is held to -127.5.
double AGraphTrans1::GetValue(double x) const
{
    return std::min(std::max(a_ * x + b_, -lim_), lim_);
}

} // namespace SpaceColorModifyDialog

namespace {

// The first MakeGroup argument for groups 0, 1 and 2, 140 apart; the empty fourth group continues
// the series at 460.
constexpr int kGroupTops[3] = {40, 180, 320};

// The smallest, largest and centre value of chroma component c (1 or 2) over the pure colours.
struct AChromaRange {
    double min, max, centre;
};

// Any model other than cmYIQ falls to YCrCb, and any c other than 1 gives the second component (Q
// or Cb).
AChromaRange ChromaRange(TColorModel model, int c)
{
    if (model == cmYIQ)
        return c == 1 ? AChromaRange{AColorYIQ::IMin, AColorYIQ::IMax, AColorYIQ::ICenter}
                      : AChromaRange{AColorYIQ::QMin, AColorYIQ::QMax, AColorYIQ::QCenter};
    return c == 1 ? AChromaRange{AColorYCrCb::CrMin, AColorYCrCb::CrMax, AColorYCrCb::CrCenter}
                  : AChromaRange{AColorYCrCb::CbMin, AColorYCrCb::CbMax, AColorYCrCb::CbCenter};
}

} // namespace

TDialogColorYType::TDialogColorYType(QWidget* owner, TColorModel colorSpace)
    : TDialogColorAdjust(owner, "TDialogColorYType")
{
    // The check comes before anything is built, so a bad space leaves no half-made dialog.
    if (colorSpace != cmYIQ && colorSpace != cmYCrCb)
        throw std::invalid_argument("TDialogColorYType: the colour space is neither YIQ nor YCrCb");
    setObjectName("DialogColorYType");
    const bool yiq = colorSpace == cmYIQ;
    // IsYIQ and DrawSamples read the model from PresetStore, so the store must be set before any
    // refresh.
    if (yiq)
        PresetStore = _TK::ASharedPtr<APreferenceColor>(new APreferenceYIQ);
    else
        PresetStore = _TK::ASharedPtr<APreferenceColor>(new APreferenceYCrCb);
    setWindowTitle(Text(yiq ? miYIQColor : miYCrCbColor));
    const int captions[3] = {102, yiq ? 103 : 105, yiq ? 104 : 106};

    AGroup groups[4];
    for (int c = 0; c < 3; ++c) {
        // The digit is appended to each widget name, so component 1's shift slider is named
        // "TrackShift1".
        const std::string d = std::to_string(c);
        auto name = [&](const char* stem) { return std::string(stem) + d; };
        AGroup& g = groups[c];
        g = MakeGroup(kGroupTops[c], Text(captions[c]), d.c_str(), name("Panel").c_str(), true);
        Group[c] = g.Group;
        LabelShift[c] = AddSliderLabel(g, name("LabelShift").c_str());
        // The starting positions, shift 0 and scale 100 (and gamma 100 below), are the same
        // neutral values that GetValues tests to report a change.
        TrackShift[c] = AddSlider(g, name("TrackShift").c_str(), c == 0 ? kShiftRange : ChromaShiftRange(colorSpace, c), 0);
        LabelScale[c] = AddSliderLabel(g, name("LabelScale").c_str());
        TrackScale[c] = AddSlider(g, name("TrackScale").c_str(), kScaleRange, 100);
        if (c == 0) {
            LabelGamma0 = AddSliderLabel(g, "LabelGamma0");
            TrackGamma0 = AddSlider(g, "TrackGamma0", kGammaRange, 100);
            AddClipRangeLabels(g, d, LabelClipMin0, LabelClipMax0, LabelRangeMin0, LabelRangeMax0);
        }
        AddTransferLabels(g, d, name("LabelOut"), LabelInMin[c], LabelInMax[c], LabelOutMin[c], LabelOutMax[c]);
        GraphDist[c] = g.GraphDist;
        GraphTrans[c] = g.GraphTrans;
        ImageSample[c] = g.ImageSample;

        // c is captured by value, so each lambda keeps its own component after the loop moves on.
        connect(TrackShift[c], &QSlider::valueChanged, this, [this, c] { ShiftChanged(c); });
        connect(TrackScale[c], &QSlider::valueChanged, this, [this, c] { ScaleChanged(c); });
    }
    connect(TrackGamma0, &QSlider::valueChanged, this, [this] { GammaChanged(); });
    groups[3] = MakeEmptyGroup(460);
    GroupA = groups[3].Group;

    // Sized once, now (the graphs keep their widths), so that no refresh can read past them.
    SizeHistograms(Histograms, GraphDist[1], GraphDist[2]);

    // FormCreate is given all four cells, including the empty one.
    AGroup* cells[4] = {&groups[0], &groups[1], &groups[2], &groups[3]};
    FormCreate(cells);
}

TDialogColorYType::~TDialogColorYType() = default;

bool TDialogColorYType::Execute(QWidget* owner, TColorModel colorSpace, PMemBitmap picture, double shift[3],
                                double scale[3], double& gamma)
{
    _TK::ASharedPtr<TDialogColorYType> dialog(new TDialogColorYType(owner, colorSpace));
    // On cancel the function returns before GetValues, so the caller's arrays stay unchanged.
    if (!RunModal(*dialog, picture))
        return false;
    // The result is the moved flag, so pressing OK with every slider at its default also returns
    // false.
    return dialog->GetValues(shift, scale, gamma);
}

bool TDialogColorYType::GetValues(double shift[3], double scale[3], double& gamma) const
{
    // Any one slider off its default makes moved true. For example, gamma 100, every shift 0 and
    // scale 100, 100, 90 gives true.
    bool moved = TrackGamma0->Position() != 100;
    for (int c = 0; c < 3; ++c) {
        shift[c] = TrackShift[c]->Position();
        scale[c] = Percent(TrackScale[c]->Position());
        moved = moved || TrackShift[c]->Position() != 0 || TrackScale[c]->Position() != 100;
    }
    gamma = Percent(TrackGamma0->Position());
    return moved;
}

double TDialogColorYType::Limit(int c) const
{
    if (IsYIQ())
        return c == 1 ? 152.0 : 126.7;
    return 127.5;
}

// ---------------------------------------------------------------------------------------------------------
// Showing

void TDialogColorYType::ShowParticulars()
{
    // Labels are updated first, then the curves, then the preview (which refills Histograms), then
    // the strips.
    ShowSliderLabel(skShift, LabelShift[0], TrackShift[0]->Position());
    ShowSliderLabel(skScale, LabelScale[0], TrackScale[0]->Position());
    ShowSliderLabel(skGamma, LabelGamma0, TrackGamma0->Position());
    for (int c = 1; c < 3; ++c) {
        ShowSliderLabel(skShift, LabelShift[c], TrackShift[c]->Position());
        ShowSliderLabel(skScale, LabelScale[c], TrackScale[c]->Position());
    }
    for (int c = 0; c < 3; ++c)
        UpdateTransferGraph(c);
    UpdatePreview();
    DrawSamples();
}

void TDialogColorYType::UpdatePreview()
{
    PMemBitmap preview = CreateMemBitmap();
    double shift[3], scale[3], gamma;
    // Only the values are used here; the moved flag is ignored.
    GetValues(shift, scale, gamma);
    // The conversion is given the three histograms, and the graphs below read them after it has
    // run.
    if (IsYIQ())
        ConvertYIQEx(Source, preview, gamma, AColorYIQ(scale[0], scale[1], scale[2]),
                     AColorYIQ(shift[0], shift[1], shift[2]), Histograms[0], Histograms[1], Histograms[2]);
    else
        ConvertYCrCbEx(Source, preview, gamma, AColorYCrCb(scale[0], scale[1], scale[2]),
                       AColorYCrCb(shift[0], shift[1], shift[2]), Histograms[0], Histograms[1], Histograms[2]);
    ShowPreview(preview, false);
    // The compact layout shows only the preview.
    if (!FullDialog)
        return;
    // The product is taken in 64 bits so that a large width times height cannot overflow int.
    const std::uint64_t pixels = std::uint64_t(preview->Width()) * std::uint64_t(preview->Height());
    GraphDist[0]->DrawDiscrete(SpaceColorModifyDialog::AGraphDist0(Histograms[0], pixels));
    GraphDist[1]->DrawDiscrete(SpaceColorModifyDialog::AGraphDistX(Histograms[1], pixels));
    GraphDist[2]->DrawDiscrete(SpaceColorModifyDialog::AGraphDistX(Histograms[2], pixels));
    ShowClipLabels(Histograms[0], pixels, LabelClipMin0, LabelClipMax0);
    ShowRangeLabels(Histograms[0], LabelRangeMin0, LabelRangeMax0);
}

void TDialogColorYType::UpdateTransferGraph(int c)
{
    if (!FullDialog)
        return;
    if (c == 0) {
        ShowToneCurve(GraphTrans[0], Percent(TrackGamma0->Position()), Percent(TrackScale[0]->Position()) * 127.5,
                      TrackShift[0]->Position() + 127.5, false, LabelInMin[0], LabelInMax[0], LabelOutMin[0],
                      LabelOutMax[0]);
        return;
    }
    const double a = Percent(TrackScale[c]->Position());
    const double b = TrackShift[c]->Position();
    const double lim = Limit(c);
    GraphTrans[c]->DrawContinuous(SpaceColorModifyDialog::AGraphTrans1(a, b, lim));
    auto held = [lim](double v) { return std::min(std::max(v, -lim), lim); };
    // The input bounds are where a x + b reaches -lim or lim, and the output bounds are the line's
    // values at the ends. For example, a = 2, b = 0, lim = 127.5 gives inputs -63.75 to 63.75 and
    // outputs -255 and 255, which are held to -127.5 and 127.5. With a = 0 the line is flat, so
    // the whole input range is shown.
    const AToneRange range{held(a == 0 ? -lim : (-lim - b) / a), held(a == 0 ? lim : (lim - b) / a),
                           held(b - lim * a), held(lim * a + b)};
    ShowTransferRange(range, LabelInMin[c], LabelInMax[c], LabelOutMin[c], LabelOutMax[c]);
}

void TDialogColorYType::DrawSamples()
{
    if (!FullDialog)
        return;
    const TColorModel model = PresetStore->GetModel();
    const AChromaRange first = ChromaRange(model, 1);
    const AChromaRange second = ChromaRange(model, 2);
    for (int c = 0; c < 3; ++c) {
        // Each strip varies only its own component across the width and holds the others at
        // mid-grey Y 127.5 and the chroma centres. For example, with w = 128 the Y strip gives y =
        // 255 at i = 127.
        DrawStrip(ImageSample[c], [&, c](int i, int w) {
            double y = 127.5, u = first.centre, v = second.centre;
            if (c == 0)
                y = i * 255.0 / (w - 1);
            else if (c == 1)
                u = first.min + i * (first.max - first.min) / (w - 1);
            else
                v = second.min + i * (second.max - second.min) / (w - 1);
            return model == cmYIQ ? ABaseColor(AColorYIQ(y, u, v)) : ABaseColor(AColorYCrCb(y, u, v));
        });
    }
}

// ---------------------------------------------------------------------------------------------------------
// Handlers

void TDialogColorYType::ShiftChanged(int c)
{
    // Each handler passes a callback that redraws only the curve of the slider's component.
    SliderChanged(skShift, LabelShift[c], TrackShift[c], [this, c] { UpdateTransferGraph(c); });
}

void TDialogColorYType::ScaleChanged(int c)
{
    SliderChanged(skScale, LabelScale[c], TrackScale[c], [this, c] { UpdateTransferGraph(c); });
}

void TDialogColorYType::GammaChanged()
{
    SliderChanged(skGamma, LabelGamma0, TrackGamma0, [this] { UpdateTransferGraph(0); });
}

// ---------------------------------------------------------------------------------------------------------
// Presets: entries 0, 1, 2 the components; gamma 1 to 3 and entry 3 written neutral.

void TDialogColorYType::SetSlidersFromPreset(const std::int32_t gamma[4], const std::int32_t scale[4],
                                             const std::int32_t shift[4])
{
    // Only entries 0 to 2 are read; gamma entries 1 to 3 and entry 3 of scale and shift are
    // ignored.
    TrackShift[0]->SetPosition(shift[0]);
    TrackScale[0]->SetPosition(scale[0]);
    TrackGamma0->SetPosition(gamma[0]);
    TrackShift[1]->SetPosition(shift[1]);
    TrackScale[1]->SetPosition(scale[1]);
    TrackShift[2]->SetPosition(shift[2]);
    TrackScale[2]->SetPosition(scale[2]);
}

void TDialogColorYType::GetPresetRecord(std::int32_t gamma[4], std::int32_t scale[4], std::int32_t shift[4]) const
{
    // The record has four slots per quantity, while only Y has a gamma and only three components
    // exist, so the unused slots get neutral values.
    gamma[0] = TrackGamma0->Position();
    gamma[1] = gamma[2] = gamma[3] = 100;
    for (int c = 0; c < 3; ++c) {
        scale[c] = TrackScale[c]->Position();
        shift[c] = TrackShift[c]->Position();
    }
    scale[3] = 100;
    shift[3] = 0;
}
