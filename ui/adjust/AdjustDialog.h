// The frame the three colour adjustment dialogs share: the previews of the picture before and after the
// adjustment, the preset bar, OK and Cancel, the choice between the full and the compact layout, the
// guard against a smaller display, the preset list with its buttons, the refresh of the preview with its
// clip and range labels, the slider label texts and the guard of the event handlers. Each dialog adds its
// groups of sliders, histograms and transfer curves and its own colour operation.
#pragma once

#include "lib/Containers.h"
#include "lib/Mstring.h"
#include "picture/Adib.h"
#include "picture/Histogram.h"
#include "platform/vcl/qt/button.h"
#include "platform/vcl/qt/forms.h"
#include "platform/vcl/qt/image.h"
#include "platform/vcl/qt/trackbar.h"
#include "ui/adjust/Frame2D.h"
#include "ui/services/Messagetext.h"
#include "ui/services/PreferenceColor.h"
#include "ui/picture/frame/PainterFrame.h"

#include <QString>

#include <cstdint>
#include <string>

class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;

// The class library's fixed-point formatting of a number with `digits` decimals: the value as 18
// significant decimal digits, rounded half away from zero at the last decimal shown.
QString FloatToStrFixed(long double value, int digits);

// The colours of the dialogs' plots.
constexpr TColor kGraphBackColor = 0x800000; // navy
constexpr TColor kGraphColor = 0xFFFF00;     // aqua

// The histograms of the dialogs as 128 aqua bars, one a column, on a value axis from 0 to yMax; each
// dialog's graph class fills the bars from its histogram. Columns past the bars are 0.
class AGraphBars : public ABaseDiscrete2DGraph {
public:
    bool IsPointMode() const override { return false; }
    TColor GetColor() const override { return kGraphColor; }
    double GetYMin() const override { return 0.0; }
    double GetYMax() const override { return yMax_; }
    double GetValue(int column) const override { return column >= 0 && column < 128 ? bars[column] : 0.0; }

protected:
    explicit AGraphBars(double yMax) : yMax_(yMax) {}
    ~AGraphBars() = default;
    // Bin k of a histogram; 0 for a bin it lacks.
    static std::uint64_t Bin(const AHistogram& histogram, std::size_t k)
    {
        return k < histogram.size() ? histogram[k] : 0;
    }
    // A count as a share of the pixels, divided in extended precision; 0 without pixels.
    static double Share(long double count, std::uint64_t pixels)
    {
        return pixels == 0 ? 0.0 : static_cast<double>(count / static_cast<long double>(pixels));
    }

    double bars[128];

private:
    double yMax_;
};

// A histogram as bars of pairs of bins: bar i = (h[2i] + h[2i + 1]) / pixels, on a value axis from 0 to
// 0.05, so that a pair holding 5 % of the pixels fills the graph.
class AGraphBinPairs : public AGraphBars {
public:
    AGraphBinPairs(const AHistogram& histogram, std::uint64_t pixels);
};

// The transfer curve of a channel, lightness or luminance adjustment for input x in 0 .. 255, built with
// S = 127.5 x the scale and T = the shift + 127.5: y = (2 (x / 255)^gamma - 1) S + T (gamma 0: S + T), held
// to 0 .. 255. It is the curve the colour operations apply. The straight curve (gamma 1) is
// (2 x / 255 - 1) S + T in double, or, with unitInExtended, 2 (x times 1/255 held in extended precision):
// the two differ in the last bit often enough to move a plotted point by a row.
class AGraphToneCurve : public ABaseContinuous2DGraph {
public:
    AGraphToneCurve(double gamma, double S, double T, bool unitInExtended = false)
        : gamma_(gamma), scale_(S), shift_(T), unitInExtended_(unitInExtended)
    {
    }
    bool IsPointMode() const override { return true; }
    TColor GetColor() const override { return kGraphColor; }
    double GetXMin() const override { return 0.0; }
    double GetXMax() const override { return 255.0; }
    double GetYMin() const override { return 0.0; }
    double GetYMax() const override { return 255.0; }
    double GetValue(double x) const override;

private:
    double gamma_;
    double scale_;
    double shift_;
    bool unitInExtended_;
};

// The input range and output range of such a curve (gamma, S, T as above): the inputs that reach 0 and 255,
// and the outputs at the inputs 0 and 255, each held to 0 .. 255.
struct AToneRange {
    double inMin, inMax, outMin, outMax;
};
AToneRange ToneCurveRange(double gamma, double scale, double shift);

class TDialogColorAdjust : public Vcl::TForm {
public:
    ~TDialogColorAdjust() override;

    QFrame* PanelTarget;
    TFramePainter* FrameTarget; // the adjusted copy
    QFrame* PanelSource;
    TFramePainter* FrameSource; // the unadjusted copy
    QFrame* PanelTop;
    QComboBox* ComboRec;
    Vcl::TButton* ButtonInit;
    Vcl::TButton* ButtonRec;
    Vcl::TButton* ButtonDelRec;
    QFrame* PanelBottom;
    QFrame* PanelBottomMain;
    QFrame* PanelBottomRight;
    Vcl::TButton* ButtonOk;
    Vcl::TButton* ButtonCancel;

    // The presets of the dialog's colour model; its model tells the dialog which space it shows.
    _TK::ASharedPtr<APreferenceColor> PresetStore;
    // The picture reduced to the preview frame, made once by SetSource; every preview is made from it.
    PMemBitmap Source;
    // The full layout is in use; fixed when the dialog is made.
    bool FullDialog = false;

    // Makes Source: the picture scaled by min(frame width / w, frame height / h) with the quick stretch
    // (at least 1 x 1, so a very long picture still has pixels to count), shown at 100 % in both frames.
    void SetSource(PMemBitmap picture);
    // Converts Source with the current values into a new bitmap, shows it and (full layout) draws the
    // histograms and their labels.
    virtual void UpdatePreview() = 0;

    LRESULT Dispatch(UINT message, WPARAM wParam, LPARAM lParam) override;
    // A display smaller than 1024 x 768 ends the dialog as cancelled, after a warning.
    LRESULT WMDisplayChange(WPARAM wParam, LPARAM lParam);

    // Event handlers.
    void FormShow();
    void ComboRecChange();
    void ButtonInitClick();
    void ButtonRecClick();
    void ButtonDelRecClick();

protected:
    TDialogColorAdjust(QWidget* owner, const char* className);

    // One group box of sliders, right of the previews (710 x 140 at Left 300), with its panels from the
    // left: sliders (the rest of the width), transfer information, distribution information, transfer
    // graph and distribution (histogram above its colour strip). Panels a group has no use for stay empty;
    // every group has a distribution.
    struct AGroup {
        QGroupBox* Group = nullptr;
        QFrame* PanelSlider = nullptr;
        QFrame* PanelTInfo = nullptr;
        QFrame* PanelDInfo = nullptr;
        QFrame* PanelTrans = nullptr;
        QFrame* PanelDist = nullptr;
        TFrame2DGraph* GraphTrans = nullptr;
        TFrame2DGraph* GraphDist = nullptr;
        Vcl::TImage* ImageSample = nullptr;
        int sliderTop = 0;
        int tinfoTop = 0;
        int dinfoTop = 0;
    };
    // suffix names the panels ("PanelDist" + suffix ...); sliderPanel is the slider panel's own name.
    // dinfoWidth is the distribution information panel's width (the slider panel takes what is left).
    AGroup MakeGroup(int top, const QString& caption, const char* suffix, const char* sliderPanel,
                     bool transferGraph, int dinfoWidth = 77);
    // GroupA: the fourth cell of the compact grid, with neither caption nor contents.
    AGroup MakeEmptyGroup(int top);
    // The label above a slider, and the slider (a horizontal track bar, page 10, ticks every 10 above).
    QLabel* AddSliderLabel(AGroup& group, const char* name);
    Vcl::TTrackBar* AddSlider(AGroup& group, const char* name, ASliderRange range, int position);
    // An information label (alTop, 13 high) in the transfer or distribution information panel.
    QLabel* AddTInfoLabel(AGroup& group, const char* name, const QString& text, bool value);
    QLabel* AddDInfoLabel(AGroup& group, const char* name, const QString& text, bool value);
    // The clip and range labels of a histogram: "クリップ", its minimum and maximum, "範囲", its minimum and
    // maximum ("LabelClip" + suffix, "LabelClipMin" + suffix ...).
    void AddClipRangeLabels(AGroup& group, const std::string& suffix, QLabel*& clipMin, QLabel*& clipMax,
                            QLabel*& rangeMin, QLabel*& rangeMax);
    // The range labels of a transfer curve: "入力", its minimum and maximum, "出力" (named outCaption), its
    // minimum and maximum ("LabelIn" + suffix, "LabelInMin" + suffix ...); the values start as low and high.
    void AddTransferLabels(AGroup& group, const std::string& suffix, const std::string& outCaption, QLabel*& inMin,
                           QLabel*& inMax, QLabel*& outMin, QLabel*& outMax, const QString& low = QString(),
                           const QString& high = QString());

    // Chooses the layout once the groups stand (the four cells of the compact grid in order) and fixes the
    // form's size.
    void FormCreate(AGroup* groups[4]);

    // Runs a dialog: SetSource, centred in the work area, shown modally; false when cancelled.
    static bool RunModal(TDialogColorAdjust& dialog, PMemBitmap picture);

    // What each dialog does in FormShow after the preset list is filled.
    virtual void ShowParticulars() = 0;
    // The sliders from a stored preset (in the dialog's order; the record of no preset, gamma and scale 100
    // and shift 0, sets the defaults), and the twelve numbers recorded for a preset.
    virtual void SetSlidersFromPreset(const std::int32_t gamma[4], const std::int32_t scale[4],
                                      const std::int32_t shift[4]) = 0;
    virtual void GetPresetRecord(std::int32_t gamma[4], std::int32_t scale[4], std::int32_t shift[4]) const = 0;

    // Shows a new preview in FrameTarget and repaints it at once.
    void ShowPreview(PMemBitmap preview, bool keepLayout);
    // The shares of the first and the last bin in percent (one decimal and " %"); nothing without pixels.
    void ShowClipLabels(const AHistogram& histogram, std::uint64_t pixels, QLabel* minimum, QLabel* maximum);
    // The first and the last bin in use; both keep their texts when every bin is empty.
    void ShowRangeLabels(const AHistogram& histogram, QLabel* minimum, QLabel* maximum);
    // A histogram of 256 bins and two of as many bins as the images of their graphs are wide.
    static void SizeHistograms(AHistogram histograms[3], const TFrame2DGraph* second, const TFrame2DGraph* third);
    // The slider label texts: " " + word + " " + value (the position, or position x 0.01 with 2 decimals
    // for scale and gamma).
    enum TSliderKind { skShift, skScale, skGamma, skRotation };
    void ShowSliderLabel(TSliderKind kind, QLabel* label, int position);
    // The body of every slider's change handler, in this order: the slider's label from its position,
    // repainted at once; the preview; the transfer curves that depend on the slider.
    template <class F>
    void SliderChanged(TSliderKind kind, QLabel* label, const Vcl::TTrackBar* track, F redrawCurves)
    {
        Guarded([&] {
            ShowSliderLabel(kind, label, track->Position());
            UpdatePreview();
            redrawCurves();
        });
    }
    // Sets a label and repaints it at once.
    static void ShowLabel(QLabel* label, const QString& text);
    // Draws a tone curve on graph (gamma, S, T and unitInExtended as AGraphToneCurve takes them), then shows
    // its range on the four labels.
    static void ShowToneCurve(TFrame2DGraph* graph, double gamma, double S, double T, bool unitInExtended,
                              QLabel* inMin, QLabel* inMax, QLabel* outMin, QLabel* outMax);
    // A transfer curve's input and output range, one decimal each.
    static void ShowTransferRange(const AToneRange& range, QLabel* inMin, QLabel* inMax, QLabel* outMin,
                                  QLabel* outMax);
    // Draws a colour strip: its bitmap at the control's size, column x of its w columns in colorAt(x, w).
    template <class ColorAt>
    static void DrawStrip(Vcl::TImage* strip, ColorAt colorAt)
    {
        PrepareStrip(strip);
        const int w = strip->Width();
        for (int x = 0; x < w; ++x)
            DrawStripColumn(strip, x, colorAt(x, w));
    }

    // Runs a handler's body: out of memory and every other failure are shown as errors under the title of
    // the colour change, and the dialog stays open.
    template <class F>
    void Guarded(F&& body) noexcept
    {
        try {
            body();
        } catch (const std::bad_alloc&) {
            ShowHandlerError(32);
        } catch (...) {
            ShowHandlerError(33);
        }
    }
    // The text of MessageText as a Qt string.
    static QString Text(int index);

private:
    // The steps of DrawStrip: the bitmap at the control's size, and one column in a colour.
    static void PrepareStrip(Vcl::TImage* strip);
    static void DrawStripColumn(Vcl::TImage* strip, int x, const ABaseColor& color);
    void ShowHandlerError(int message) noexcept;
    // The Shift-JIS name of combo item i.
    AMString ItemName(int i) const;
    void AddItem(const AMString& name);

    bool shown_ = false;
    QString words_[4]; // of the slider labels, by TSliderKind
};
