// The HLS adjustment dialog: the lightness by a shift, a scale and a gamma, the saturation by a scale and
// the hue by a rotation. It shows the adjusted preview, the lightness, saturation and hue histograms of the
// preview with their clip, range and mean-saturation labels, each group's transfer curve and a colour strip
// under each histogram, and keeps named presets of the five slider positions.
#pragma once

#include "picture/Histogram.h"
#include "ui/adjust/AdjustDialog.h"

#include <cstdint>

namespace SpaceHLSDialog {

// The lightness histogram: 256 bins shown as 128 bars of bin pairs, on 0 .. 0.05 of the pixels.
using AGraphDistL = AGraphBinPairs;

// The saturation histogram: bar i = i x h[i] x (1 / 127) / N, each bin weighted by its saturation, on
// 0 .. 0.02; the sum of the bars, added in order, is the mean saturation (0 .. 1).
class AGraphDistS : public AGraphBars {
public:
    AGraphDistS(const AHistogram& histogram, std::uint64_t pixels);
    double Sum() const { return sum; }

private:
    double sum;
};

// The hue histogram smoothed around the circle: bar i = (2 h[i] + h[i - 1] + h[i + 1]) x 0.25 / N, bin 127
// beside bin 0; on 0 .. 0.05.
class AGraphDistH : public AGraphBars {
public:
    AGraphDistH(const AHistogram& histogram, std::uint64_t pixels);
};

// The lightness curve from the gamma, 127.5 x the scale and the shift + 127.5.
using AGraphTransL = AGraphToneCurve;

// The saturation curve: scale x s held to 0 .. 1, for s in 0 .. 1.
class AGraphTransS : public ABaseContinuous2DGraph {
public:
    explicit AGraphTransS(double scale) : scale_(scale) {}
    bool IsPointMode() const override { return true; }
    TColor GetColor() const override { return kGraphColor; }
    double GetXMin() const override { return 0.0; }
    double GetXMax() const override { return 1.0; }
    double GetYMin() const override { return 0.0; }
    double GetYMax() const override { return 1.0; }
    double GetValue(double x) const override;

private:
    double scale_;
};

// The hue turned: fmod(x + rotation, period) for x in 0 .. period.
class AGraphTransH : public ABaseContinuous2DGraph {
public:
    AGraphTransH(double rotation, double period) : rotation_(rotation), period_(period) {}
    bool IsPointMode() const override { return true; }
    TColor GetColor() const override { return kGraphColor; }
    double GetXMin() const override { return 0.0; }
    double GetXMax() const override { return period_; }
    double GetYMin() const override { return 0.0; }
    double GetYMax() const override { return period_; }
    double GetValue(double x) const override;

private:
    double rotation_;
    double period_;
};

} // namespace SpaceHLSDialog

class TDialogHLS : public TDialogColorAdjust {
public:
    explicit TDialogHLS(QWidget* owner);
    ~TDialogHLS() override;

    // Runs the dialog on the picture. False when cancelled (the outs untouched); otherwise the five values
    // go out and the result says whether any slider stands off its default.
    static bool Execute(QWidget* owner, PMemBitmap picture, double& shiftL, double& scaleL, double& gammaL,
                        double& scaleS, double& rotateH);

    QGroupBox* GroupL;
    QGroupBox* GroupS;
    QGroupBox* GroupH;
    QGroupBox* GroupA; // empty: the fourth cell of the compact layout
    QLabel* LabelShiftL;
    QLabel* LabelScaleL;
    QLabel* LabelGammaL;
    QLabel* LabelScaleS;
    QLabel* LabelShiftH;
    Vcl::TTrackBar* TrackShiftL;
    Vcl::TTrackBar* TrackScaleL;
    Vcl::TTrackBar* TrackGammaL;
    Vcl::TTrackBar* TrackScaleS;
    Vcl::TTrackBar* TrackShiftH;
    QLabel* LabelInMinL;
    QLabel* LabelInMaxL;
    QLabel* LabelOutMinL;
    QLabel* LabelOutMaxL;
    QLabel* LabelClipMinL;
    QLabel* LabelClipMaxL;
    QLabel* LabelRangeMinL;
    QLabel* LabelRangeMaxL;
    QLabel* LabelInMinS;
    QLabel* LabelInMaxS;
    QLabel* LabelOutMinS;
    QLabel* LabelOutMaxS;
    QLabel* LabelClipMinS;
    QLabel* LabelClipMaxS;
    QLabel* LabelIntegralS;
    TFrame2DGraph* GraphTransL;
    TFrame2DGraph* GraphTransS;
    TFrame2DGraph* GraphTransH;
    TFrame2DGraph* GraphDistL;
    TFrame2DGraph* GraphDistS;
    TFrame2DGraph* GraphDistH;
    Vcl::TImage* ImageSampleL;
    Vcl::TImage* ImageSampleS;
    Vcl::TImage* ImageSampleH;

    // Lightness (256 bins), saturation and hue (as many bins as their graphs are wide, 128).
    AHistogram Histograms[3];

    double GetShiftL() const;
    double GetScaleL() const;
    double GetGammaL() const;
    double GetScaleS() const;
    // Radians from 0 to 2 pi: a negative angle has 360 degrees added.
    double GetRotateH() const;
    bool GetValues(double& shiftL, double& scaleL, double& gammaL, double& scaleS, double& rotateH) const;

    void UpdatePreview() override;
    // Each group's curve and its labels (full layout only).
    void UpdateTransferGraphL();
    void UpdateTransferGraphS();
    void UpdateTransferGraphH();
    void DrawSamples();

    // Slider handlers.
    void TrackShiftLChange();
    void TrackScaleLChange();
    void TrackGammaLChange();
    void TrackScaleSChange();
    void TrackShiftHChange();

protected:
    void ShowParticulars() override;
    void SetSlidersFromPreset(const std::int32_t gamma[4], const std::int32_t scale[4],
                              const std::int32_t shift[4]) override;
    void GetPresetRecord(std::int32_t gamma[4], std::int32_t scale[4], std::int32_t shift[4]) const override;
};
