// The RGB and CMY adjustment dialog: a master group that acts on all three channels and one group per
// channel (red, green, blue or cyan, magenta, yellow), each with a shift, a scale and a gamma slider; the
// master combines with each channel into the curve of that channel. It shows the adjusted preview, the
// histograms of the preview's channels and of their mean, each channel's transfer curve with its input and
// output ranges, and keeps named presets of the twelve slider positions.
#pragma once

#include "picture/Histogram.h"
#include "ui/adjust/AdjustDialog.h"
#include "ui/services/Toneadjustment.h"

#include <cstdint>

namespace SpaceRGBDialog {

// The histogram of a group: 256 bins shown as 128 bars of bin pairs, on 0 .. 0.05 of the pixels.
using AGraphDist = AGraphBinPairs;
// A channel's transfer curve from its gamma, 127.5 x its scale and its shift + 127.5; the straight curve
// takes x times 1/255 in extended precision.
class AGraphTrans : public AGraphToneCurve {
public:
    AGraphTrans(double gamma, double S, double T) : AGraphToneCurve(gamma, S, T, true) {}
};

} // namespace SpaceRGBDialog

class TDialogRGB : public TDialogColorAdjust {
public:
    // colorSpace 1 RGB or 2 CMY (any other raises std::invalid_argument); fullColor: the picture is in
    // full colour, else only the master group can be moved.
    TDialogRGB(QWidget* owner, bool fullColor, TColorModel colorSpace);
    ~TDialogRGB() override;

    // Runs the dialog on the picture. False when cancelled (the out untouched); otherwise the adjustment
    // goes out and the result says whether any slider is off its default.
    static bool Execute(QWidget* owner, TColorModel colorSpace, bool fullColor, PMemBitmap picture,
                        AToneAdjustment& adjustment);

    // Group c: 0 the master, 1 to 3 the channels.
    QGroupBox* Group[4];
    QLabel* LabelShift[4];
    QLabel* LabelScale[4];
    QLabel* LabelGamma[4];
    QLabel* LabelInMax[4]; // element 0 empty: the master has no curve of its own
    QLabel* LabelInMin[4];
    QLabel* LabelOutMax[4];
    QLabel* LabelOutMin[4];
    QLabel* LabelClipMax[4];
    QLabel* LabelClipMin[4];
    QLabel* LabelRangeMax[4];
    QLabel* LabelRangeMin[4];
    Vcl::TTrackBar* TrackShift[4];
    Vcl::TTrackBar* TrackScale[4];
    Vcl::TTrackBar* TrackGamma[4];
    TFrame2DGraph* GraphDist[4];
    TFrame2DGraph* GraphTrans[4]; // element 0 empty
    Vcl::TImage* ImageSample[4];

    bool FullColor;
    // 0 the mean of the three channels, 1 to 3 the channels; 256 bins each.
    AHistogram Histograms[4];

    // The adjustment the sliders set. On a picture that is not in full colour the master alone acts on
    // every channel (the channel sliders are disabled), as a stored preset does there.
    AToneAdjustment Adjustment() const;
    // The values of channel c (1 to 3) that are handed out.
    double GetShift(int c) const;
    double GetScale(int c) const;
    double GetGamma(int c) const;
    // The adjustment out; true when a slider that acts on it stands off its default.
    bool GetValues(AToneAdjustment& adjustment) const;

    void UpdatePreview() override;
    // Channel c's curve and its four range labels (full layout only).
    void UpdateTransferGraph(int c);
    // The four colour strips (full layout only).
    void DrawSamples();

    // The bodies of the twelve slider handlers.
    void ShiftChanged(int c);
    void ScaleChanged(int c);
    void GammaChanged(int c);

protected:
    void ShowParticulars() override;
    void SetSlidersFromPreset(const std::int32_t gamma[4], const std::int32_t scale[4],
                              const std::int32_t shift[4]) override;
    void GetPresetRecord(std::int32_t gamma[4], std::int32_t scale[4], std::int32_t shift[4]) const override;

private:
    bool IsCMY() const { return PresetStore->GetModel() == cmCMY; }
    // Whether any slider of group c stands off its default.
    bool GroupMoved(int c) const;
    // The curves that group c's sliders change: its own, or for the master group all three.
    void UpdateTransferGraphs(int c);
};
