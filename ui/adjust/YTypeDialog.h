// The YIQ and YCrCb adjustment dialog: the luminance Y by a shift, a scale and a gamma, each of the two
// chroma components (I and Q, or Cr and Cb) by a shift and a scale. It shows the adjusted preview and, in
// the full layout, each component's histogram with a colour strip, its transfer curve with the input and
// output ranges, and for Y the clipped shares and the range in use; named presets keep the seven slider
// positions.
#pragma once

#include "picture/Histogram.h"
#include "ui/adjust/AdjustDialog.h"

#include <cstdint>

namespace SpaceColorModifyDialog {

// The Y histogram: 256 bins shown as 128 bars of bin pairs, on 0 .. 0.05 of the pixels.
using AGraphDist0 = AGraphBinPairs;

// A chroma histogram: bar i = h[i] / p, on 0 .. 0.05.
class AGraphDistX : public AGraphBars {
public:
    AGraphDistX(const AHistogram& histogram, std::uint64_t pixels);
};

// The Y curve from the gamma, 127.5 x the scale and the shift + 127.5.
using AGraphTrans0 = AGraphToneCurve;

// A chroma curve: a x + b held to -lim .. lim, for x in -lim .. lim.
class AGraphTrans1 : public ABaseContinuous2DGraph {
public:
    AGraphTrans1(double a, double b, double lim) : a_(a), b_(b), lim_(lim) {}
    bool IsPointMode() const override { return true; }
    TColor GetColor() const override { return kGraphColor; }
    double GetXMin() const override { return -lim_; }
    double GetXMax() const override { return lim_; }
    double GetYMin() const override { return -lim_; }
    double GetYMax() const override { return lim_; }
    double GetValue(double x) const override;

private:
    double a_;
    double b_;
    double lim_;
};

} // namespace SpaceColorModifyDialog

class TDialogColorYType : public TDialogColorAdjust {
public:
    // colorSpace 3 YIQ or 4 YCrCb (any other raises std::invalid_argument).
    TDialogColorYType(QWidget* owner, TColorModel colorSpace);
    ~TDialogColorYType() override;

    // Runs the dialog on the picture. False when cancelled (the outs untouched); otherwise the values go
    // out (index 0 Y, 1 I or Cr, 2 Q or Cb) and the result says whether any slider is off its default.
    static bool Execute(QWidget* owner, TColorModel colorSpace, PMemBitmap picture, double shift[3], double scale[3],
                        double& gamma);

    // Group 0 Y, 1 and 2 the chroma components; GroupA empty (the fourth cell of the compact layout).
    QGroupBox* Group[3];
    QGroupBox* GroupA;
    QLabel* LabelShift[3];
    QLabel* LabelScale[3];
    QLabel* LabelGamma0;
    Vcl::TTrackBar* TrackShift[3];
    Vcl::TTrackBar* TrackScale[3];
    Vcl::TTrackBar* TrackGamma0;
    QLabel* LabelInMin[3];
    QLabel* LabelInMax[3];
    QLabel* LabelOutMin[3];
    QLabel* LabelOutMax[3];
    QLabel* LabelClipMin0;
    QLabel* LabelClipMax0;
    QLabel* LabelRangeMin0;
    QLabel* LabelRangeMax0;
    TFrame2DGraph* GraphDist[3];
    TFrame2DGraph* GraphTrans[3];
    Vcl::TImage* ImageSample[3];

    // Y (256 bins) and the two chroma components (as many bins as their graphs are wide, 128).
    AHistogram Histograms[3];

    bool GetValues(double shift[3], double scale[3], double& gamma) const;

    void UpdatePreview() override;
    // Component c's curve and its labels (full layout only).
    void UpdateTransferGraph(int c);
    void DrawSamples();

    // The bodies of the seven slider handlers (c the component).
    void ShiftChanged(int c);
    void ScaleChanged(int c);
    void GammaChanged();

protected:
    void ShowParticulars() override;
    void SetSlidersFromPreset(const std::int32_t gamma[4], const std::int32_t scale[4],
                              const std::int32_t shift[4]) override;
    void GetPresetRecord(std::int32_t gamma[4], std::int32_t scale[4], std::int32_t shift[4]) const override;

private:
    bool IsYIQ() const { return PresetStore->GetModel() == cmYIQ; }
    // The limit of chroma component c's graph: 152.0 for I, 126.7 for Q, 127.5 for Cr and Cb.
    double Limit(int c) const;
};
