/*
 * Builds and runs the RGB or CMY adjustment dialog: group 0 is the master and groups 1 to 3 are
 * the channels, each with shift, scale and gamma sliders. Adjustment rebuilds an AToneAdjustment
 * from the slider positions on every call. The preview, each channel's curve and the values handed
 * out all come from it, so the master's sliders reach every channel's curve. UpdatePreview applies
 * the adjustment to Source and fills the four histograms that the full layout's graphs and labels
 * show.
 */
#include "ui/adjust/RGBDialog.h"

#include "picture/Rgbcolor.h"

#include <QGroupBox>
#include <QLabel>

#include <stdexcept>
#include <string>

namespace {

constexpr int kGroupTops[4] = {40, 180, 320, 460};

} // namespace

// Any colour model other than RGB or CMY throws before any widget is made; the model chosen here
// lives on in the preset store, which IsCMY and Adjustment read back.
TDialogRGB::TDialogRGB(QWidget* owner, bool fullColor, TColorModel colorSpace)
    : TDialogColorAdjust(owner, "TDialogRGB"), FullColor(fullColor)
{
    if (colorSpace != cmRGB && colorSpace != cmCMY)
        throw std::invalid_argument("TDialogRGB: the colour space is neither RGB nor CMY");
    setObjectName("DialogRGB");
    if (colorSpace == cmRGB)
        PresetStore = _TK::ASharedPtr<APreferenceColor>(new APreferenceRGB);
    else
        PresetStore = _TK::ASharedPtr<APreferenceColor>(new APreferenceCMY);
    setWindowTitle(Text(colorSpace == cmRGB ? miRGBColor : miCMYColor));

    AGroup groups[4];
    for (int c = 0; c < 4; ++c) {
        const std::string d = std::to_string(c);
        auto name = [&](const char* stem) { return std::string(stem) + d; };
        const int firstChannel = colorSpace == cmRGB ? miRed : miCyan;
        // Group c takes message number firstChannel + c - 1: group 1 takes the first channel's own
        // number and group 3 the number two past it; the master has a fixed caption.
        const QString caption = c == 0 ? QString::fromUtf16(u"全色") : Text(firstChannel + c - 1);
        AGroup& g = groups[c];
        g = MakeGroup(kGroupTops[c], caption, d.c_str(), name("PanelSlider").c_str(), c > 0, c == 3 ? 76 : 77);
        Group[c] = g.Group;
        LabelShift[c] = AddSliderLabel(g, name("LabelShift").c_str());
        TrackShift[c] = AddSlider(g, name("TrackShift").c_str(), kShiftRange, 0);
        LabelScale[c] = AddSliderLabel(g, name("LabelScale").c_str());
        TrackScale[c] = AddSlider(g, name("TrackScale").c_str(), kScaleRange, 100);
        LabelGamma[c] = AddSliderLabel(g, name("LabelGamma").c_str());
        TrackGamma[c] = AddSlider(g, name("TrackGamma").c_str(), kGammaRange, 100);

        AddClipRangeLabels(g, d, LabelClipMin[c], LabelClipMax[c], LabelRangeMin[c], LabelRangeMax[c]);
        if (c > 0) {
            // Only the channel groups get curve labels; group 3's output label is named LabelOut
            // without a digit, the others LabelOut1 and LabelOut2.
            AddTransferLabels(g, d, c == 3 ? "LabelOut" : name("LabelOut"), LabelInMin[c], LabelInMax[c],
                              LabelOutMin[c], LabelOutMax[c]);
        } else {
            // The master has no curve of its own, so its four curve labels stay null; curves are
            // drawn only for groups 1 to 3, so these labels are never read.
            LabelInMin[c] = LabelInMax[c] = LabelOutMin[c] = LabelOutMax[c] = nullptr;
        }
        GraphDist[c] = g.GraphDist;
        GraphTrans[c] = g.GraphTrans;
        ImageSample[c] = g.ImageSample;
        // Sized once, now, so that no refresh can read past them.
        Histograms[c].Resize(256, 0u);

        // c is captured by value, so each lambda reports its own group.
        connect(TrackShift[c], &QSlider::valueChanged, this, [this, c] { ShiftChanged(c); });
        connect(TrackScale[c], &QSlider::valueChanged, this, [this, c] { ScaleChanged(c); });
        connect(TrackGamma[c], &QSlider::valueChanged, this, [this, c] { GammaChanged(c); });
    }
    AGroup* cells[4] = {&groups[0], &groups[1], &groups[2], &groups[3]};
    FormCreate(cells);
}

TDialogRGB::~TDialogRGB() = default;

bool TDialogRGB::Execute(QWidget* owner, TColorModel colorSpace, bool fullColor, PMemBitmap picture,
                         AToneAdjustment& adjustment)
{
    _TK::ASharedPtr<TDialogRGB> dialog(new TDialogRGB(owner, fullColor, colorSpace));
    if (!RunModal(*dialog, picture))
        return false;
    return dialog->GetValues(adjustment);
}

// ---------------------------------------------------------------------------------------------------------
// Values

AToneAdjustment TDialogRGB::Adjustment() const
{
    // The positions go through the preset record, so the adjustment is built from exactly what a
    // preset would store, plus the model and FullColor.
    std::int32_t gamma[4], scale[4], shift[4];
    GetPresetRecord(gamma, scale, shift);
    return AToneAdjustment::FromPositions(PresetStore->GetModel(), gamma, scale, shift, FullColor);
}

double TDialogRGB::GetShift(int c) const
{
    // Channel c (1 to 3) is entry c - 1 of an adjustment that is rebuilt in full on each call.
    return Adjustment().shift[c - 1];
}

double TDialogRGB::GetScale(int c) const
{
    return Adjustment().scale[c - 1];
}

double TDialogRGB::GetGamma(int c) const
{
    return Adjustment().gamma[c - 1];
}

bool TDialogRGB::GroupMoved(int c) const
{
    return TrackShift[c]->Position() != 0 || TrackScale[c]->Position() != 100 || TrackGamma[c]->Position() != 100;
}

bool TDialogRGB::GetValues(AToneAdjustment& adjustment) const
{
    adjustment = Adjustment();
    // Without full colour the channel sliders are disabled and do not act, so only the master
    // counts.
    if (!FullColor)
        return GroupMoved(0);
    return GroupMoved(0) || GroupMoved(1) || GroupMoved(2) || GroupMoved(3);
}

// ---------------------------------------------------------------------------------------------------------
// Showing

void TDialogRGB::ShowParticulars()
{
    for (int c = 0; c < 4; ++c) {
        ShowSliderLabel(skShift, LabelShift[c], TrackShift[c]->Position());
        ShowSliderLabel(skScale, LabelScale[c], TrackScale[c]->Position());
        ShowSliderLabel(skGamma, LabelGamma[c], TrackGamma[c]->Position());
    }
    // The channel widgets are enabled or disabled from FullColor on each refresh, and only groups
    // 1 to 3 have curves to draw.
    for (int c = 1; c < 4; ++c) {
        for (QWidget* w : std::initializer_list<QWidget*>{LabelShift[c], LabelScale[c], LabelGamma[c], TrackShift[c],
                                                          TrackScale[c], TrackGamma[c]})
            w->setEnabled(FullColor);
        UpdateTransferGraph(c);
    }
    UpdatePreview();
    DrawSamples();
}

void TDialogRGB::UpdatePreview()
{
    PMemBitmap preview = CreateMemBitmap();
    // Apply writes the adjusted Source into the fresh bitmap and hands over the four histograms
    // that the graphs below read.
    Adjustment().Apply(Source, preview, Histograms);
    ShowPreview(preview, true);
    if (!FullDialog)
        return;
    const std::uint64_t pixels = std::uint64_t(preview->Width()) * std::uint64_t(preview->Height());
    for (int c = 0; c < 4; ++c) {
        GraphDist[c]->DrawDiscrete(SpaceRGBDialog::AGraphDist(Histograms[c], pixels));
        ShowClipLabels(Histograms[c], pixels, LabelClipMin[c], LabelClipMax[c]);
        ShowRangeLabels(Histograms[c], LabelRangeMin[c], LabelRangeMax[c]);
    }
}

void TDialogRGB::UpdateTransferGraph(int c)
{
    if (!FullDialog)
        return;
    // The straight curve in extended precision, as SpaceRGBDialog::AGraphTrans draws it.
    const AToneAdjustment a = Adjustment();
    // Group c's curve is entry c - 1 of a freshly built adjustment, so the master's positions are
    // already folded in.
    const int k = c - 1;
    ShowToneCurve(GraphTrans[c], a.gamma[k], a.scale[k] * 127.5, a.shift[k] + 127.5, true, LabelInMin[c],
                  LabelInMax[c], LabelOutMin[c], LabelOutMax[c]);
}

void TDialogRGB::DrawSamples()
{
    if (!FullDialog)
        return;
    // Each strip ramps v from 0 at the left to 255 at the right. The master ramps all three
    // channels together; a channel group ramps only its own channel while the other two stay at
    // 127.5. Example: group 2 at the right end gives {127.5, 255, 127.5}.
    const bool cmy = IsCMY();
    for (int c = 0; c < 4; ++c) {
        DrawStrip(ImageSample[c], [cmy, c](int i, int w) {
            const double v = i * (255.0 / (w - 1));
            double a[3] = {127.5, 127.5, 127.5}; // channels in group order
            if (c == 0)
                a[0] = a[1] = a[2] = v;
            else
                a[c - 1] = v;
            // a is in group order; it goes to AColorCMY as it is and to AColorRGB in reverse.
            return cmy ? ABaseColor(AColorCMY(a[0], a[1], a[2])) : ABaseColor(AColorRGB(a[2], a[1], a[0]));
        });
    }
}

// ---------------------------------------------------------------------------------------------------------
// Handlers

void TDialogRGB::ShiftChanged(int c)
{
    SliderChanged(skShift, LabelShift[c], TrackShift[c], [this, c] { UpdateTransferGraphs(c); });
}

void TDialogRGB::ScaleChanged(int c)
{
    SliderChanged(skScale, LabelScale[c], TrackScale[c], [this, c] { UpdateTransferGraphs(c); });
}

void TDialogRGB::GammaChanged(int c)
{
    SliderChanged(skGamma, LabelGamma[c], TrackGamma[c], [this, c] { UpdateTransferGraphs(c); });
}

void TDialogRGB::UpdateTransferGraphs(int c)
{
    // A channel's sliders change only its own curve; the master's sliders change all three.
    if (c > 0) {
        UpdateTransferGraph(c);
        return;
    }
    for (int k = 1; k <= 3; ++k)
        UpdateTransferGraph(k);
}

// ---------------------------------------------------------------------------------------------------------
// Presets: entry c of each array is group c's slider.

void TDialogRGB::SetSlidersFromPreset(const std::int32_t gamma[4], const std::int32_t scale[4],
                                      const std::int32_t shift[4])
{
    for (int c = 0; c < 4; ++c) {
        TrackShift[c]->SetPosition(shift[c]);
        TrackScale[c]->SetPosition(scale[c]);
        TrackGamma[c]->SetPosition(gamma[c]);
    }
}

void TDialogRGB::GetPresetRecord(std::int32_t gamma[4], std::int32_t scale[4], std::int32_t shift[4]) const
{
    for (int c = 0; c < 4; ++c) {
        gamma[c] = TrackGamma[c]->Position();
        scale[c] = TrackScale[c]->Position();
        shift[c] = TrackShift[c]->Position();
    }
}
