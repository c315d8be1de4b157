#include "ui/adjust/AdjustDialog.h"

#include "filters/Resizegraphics.h"
#include "lib/Failurebox.h"
#include "lib/Messagebox.h"
#include "lib/Placement.h"
#include "lib/Sjistext.h"
#include "platform/vcl/qt/builders.h"
#include "platform/vcl/qt/input.h"
#include "platform/vcl/qt/inputquery.h"
#include "platform/vcl/qt/qtext.h"
#include "platform/win32/gui.h"
#include "ui/services/Messagetext.h"
#include "ui/services/Preference.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// ---------------------------------------------------------------------------------------------------------
// Numbers and graphs

QString FloatToStrFixed(long double value, int digits)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    // 18 significant digits d.ddd...e+x: the value is 0.D x 10^(x + 1) with D the 18 digits.
    char text[64];
    std::snprintf(text, sizeof text, "%.17Le", value);
    const bool negative = text[0] == '-';
    const char* p = text + (negative ? 1 : 0);
    std::string mantissa(1, p[0]);
    mantissa.append(p + 2, 17);
    const int exponent = std::atoi(std::strchr(p, 'e') + 1);
    // The value times 10^digits, rounded: the leading `keep` digits of D, plus one when the next is 5 or more.
    const int keep = exponent + 1 + digits;
    std::string n;
    if (keep >= 18) {
        n = mantissa + std::string(static_cast<std::size_t>(keep - 18), '0');
    } else if (keep >= 0) {
        n = mantissa.substr(0, static_cast<std::size_t>(keep));
        if (mantissa[static_cast<std::size_t>(keep)] >= '5') {
            int i = static_cast<int>(n.size()) - 1;
            for (; i >= 0 && n[static_cast<std::size_t>(i)] == '9'; --i)
                n[static_cast<std::size_t>(i)] = '0';
            if (i >= 0)
                ++n[static_cast<std::size_t>(i)];
            else
                n.insert(n.begin(), '1');
        }
    }
    n.erase(0, std::min(n.find_first_not_of('0'), n.size()));
    const bool zero = n.empty();
    if (n.size() < static_cast<std::size_t>(digits) + 1)
        n.insert(0, static_cast<std::size_t>(digits) + 1 - n.size(), '0');
    if (digits > 0)
        n.insert(n.size() - static_cast<std::size_t>(digits), 1, '.');
    if (negative && !zero)
        n.insert(n.begin(), '-');
    return QString::fromLatin1(n);
}

AGraphBinPairs::AGraphBinPairs(const AHistogram& histogram, std::uint64_t pixels) : AGraphBars(0.05)
{
    for (std::size_t i = 0; i < 128; ++i)
        bars[i] = Share(static_cast<long double>(Bin(histogram, 2 * i) + Bin(histogram, 2 * i + 1)), pixels);
}

double AGraphToneCurve::GetValue(double x) const
{
    double y;
    if (gamma_ == 0)
        y = scale_ + shift_;
    else if (gamma_ == 1 && unitInExtended_)
        y = static_cast<double>((2 * (x * (1.0L / 255)) - 1) * scale_ + shift_);
    else if (gamma_ == 1)
        y = (2 * x / 255 - 1) * scale_ + shift_;
    else
        y = (2 * std::pow(x / 255, gamma_) - 1) * scale_ + shift_;
    return std::min(std::max(y, GetYMin()), GetYMax());
}

AToneRange ToneCurveRange(double gamma, double scale, double shift)
{
    auto input = [&](double y) {
        if (scale == 0)
            return y == 0 ? 0.0 : 255.0;
        const double q = (scale - shift + y) / (2 * scale);
        if (q <= 0)
            return 0.0;
        if (q >= 1)
            return 255.0;
        if (gamma == 0)
            return 0.0;
        if (gamma == 1)
            return 255 * q;
        return 255 * std::pow(q, 1 / gamma);
    };
    auto output = [](double y) { return std::min(std::max(y, 0.0), 255.0); };
    return AToneRange{input(0), input(255), output(shift - scale), output(shift + scale)};
}

// ---------------------------------------------------------------------------------------------------------
// The form

namespace {

// The panels of a group from its right edge (client area 706 x 123 inside the caption and the border).
constexpr int kGroupWidth = 710;
constexpr int kGroupHeight = 140;
constexpr int kGroupLeftInset = 2;
constexpr int kGroupTopInset = 15; // the caption's 13 pixels and the border
constexpr int kPanelHeight = 123;
constexpr int kDistWidth = 130;
constexpr int kTransWidth = 123;
constexpr int kInfoWidth = 77;
constexpr int kInfoBorder = 8;
constexpr int kLabelHeight = 13;
constexpr int kSliderHeight = 24;

// The full layout's form and the compact one's.
constexpr int kFullWidth = 1010;
constexpr int kFullHeight = 627;
constexpr int kPreviewSide = 300;
constexpr int kCompactPreviewHeight = 190;
constexpr int kTopHeight = 40;
constexpr int kBottomHeight = 25;
constexpr int kBottomBorder = 2;

} // namespace

QString TDialogColorAdjust::Text(int index)
{
    return QStringFromSjisLossy(MessageText(index).CStr());
}

TDialogColorAdjust::TDialogColorAdjust(QWidget* owner, const char* className) : TForm(owner, className)
{
    SetCloseBoxOnly(Vcl::cfToolWindow);
    setFont(GothicFont(-13));

    // The previews and the preset bar: a lowered outer and a raised inner bevel of one pixel each.
    PanelTarget = Vcl::NewPanel(this, "PanelTarget", QRect(0, 0, kPreviewSide, kPreviewSide), Vcl::bvLowered,
                                Vcl::bvRaised);
    FrameTarget = new TFramePainter(PanelTarget);
    FrameTarget->setObjectName("FrameTarget");
    FrameTarget->setGeometry(PanelTarget->contentsRect());
    PanelSource = Vcl::NewPanel(this, "PanelSource", QRect(0, kPreviewSide, kPreviewSide, kPreviewSide),
                                Vcl::bvLowered, Vcl::bvRaised);
    FrameSource = new TFramePainter(PanelSource);
    FrameSource->setObjectName("FrameSource");
    FrameSource->setGeometry(PanelSource->contentsRect());

    PanelTop = Vcl::NewPanel(this, "PanelTop", QRect(kPreviewSide, 0, kGroupWidth, kTopHeight), Vcl::bvLowered,
                             Vcl::bvRaised);
    ComboRec = Vcl::NewComboBox(PanelTop, "ComboRec", QRect(6, 8, 290, 21), Vcl::csDropDownList);
    ButtonInit = Vcl::NewButton(PanelTop, "ButtonInit", QString::fromUtf16(u"初期化"), QRect(302, 8, 80, 21));
    ButtonRec = Vcl::NewButton(PanelTop, "ButtonRec", QString::fromUtf16(u"記録"), QRect(382, 8, 80, 21));
    ButtonDelRec = Vcl::NewButton(PanelTop, "ButtonDelRec", QString::fromUtf16(u"記録削除"), QRect(462, 8, 80, 21));

    PanelBottom = Vcl::NewPanel(this, "PanelBottom", QRect(0, kFullHeight - kBottomHeight, kFullWidth, kBottomHeight));
    PanelBottom->SetBorderWidth(kBottomBorder);
    PanelBottomMain = Vcl::NewPanel(PanelBottom, "PanelBottomMain", QRect(2, 2, kFullWidth - 4 - 177, 21));
    PanelBottomRight = Vcl::NewPanel(PanelBottom, "PanelBottomRight", QRect(kFullWidth - 2 - 177, 2, 177, 21));
    ButtonOk = Vcl::NewOkButton(PanelBottomRight, QRect(0, 0, 88, 21));
    ButtonCancel = Vcl::NewCancelButton(PanelBottomRight, QRect(88, 0, 88, 21));

    for (int kind = skShift; kind <= skRotation; ++kind)
        words_[kind] = QStringLiteral(" ") + Text(miShiftWord + kind) + QStringLiteral(" ");

    connect(this, &Vcl::TForm::Shown, this, [this] {
        if (!shown_) {
            shown_ = true;
            FormShow();
        }
    });
    connect(ComboRec, qOverload<int>(&QComboBox::activated), this, [this] { ComboRecChange(); });
    connect(ButtonInit, &QPushButton::clicked, this, [this] { ButtonInitClick(); });
    connect(ButtonRec, &QPushButton::clicked, this, [this] { ButtonRecClick(); });
    connect(ButtonDelRec, &QPushButton::clicked, this, [this] { ButtonDelRecClick(); });
}

TDialogColorAdjust::~TDialogColorAdjust() = default;

TDialogColorAdjust::AGroup TDialogColorAdjust::MakeGroup(int top, const QString& caption, const char* suffix,
                                                         const char* sliderPanel, bool transferGraph, int dinfoWidth)
{
    AGroup g;
    const std::string s(suffix);
    g.Group = new QGroupBox(caption, this);
    g.Group->setObjectName(QString::fromStdString("Group" + s));
    g.Group->setGeometry(kPreviewSide, top, kGroupWidth, kGroupHeight);
    int right = kGroupLeftInset + kGroupWidth - 4;
    auto panel = [&](const std::string& name, int width, Vcl::TBevelCut outer) {
        right -= width;
        return Vcl::NewPanel(g.Group, name.c_str(), QRect(right, kGroupTopInset, width, kPanelHeight), outer);
    };
    // The histogram and the transfer graph lie in a lowered bevel; the label panels have a border instead.
    g.PanelDist = panel("PanelDist" + s, kDistWidth, Vcl::bvLowered);
    g.PanelTrans = panel("PanelTrans" + s, kTransWidth, transferGraph ? Vcl::bvLowered : Vcl::bvNone);
    g.PanelDInfo = panel("PanelDInfo" + s, dinfoWidth, Vcl::bvNone);
    g.PanelTInfo = panel("PanelTInfo" + s, kInfoWidth, Vcl::bvNone);
    g.PanelDInfo->SetBorderWidth(kInfoBorder);
    g.PanelTInfo->SetBorderWidth(kInfoBorder);
    g.PanelSlider = Vcl::NewPanel(g.Group, sliderPanel,
                                  QRect(kGroupLeftInset, kGroupTopInset, right - kGroupLeftInset, kPanelHeight));
    g.GraphDist = new TFrame2DGraph(g.PanelDist);
    g.GraphDist->setObjectName(QString::fromStdString("GraphDist" + s));
    g.GraphDist->SetBounds(1, 1, kDistWidth - 2, kPanelHeight - 2 - 6);
    // The graphs' background is set once, here: nothing changes it later.
    g.GraphDist->SetBackColor(kGraphBackColor);
    g.ImageSample = new Vcl::TImage(g.PanelDist);
    g.ImageSample->setObjectName(QString::fromStdString("ImageSample" + s));
    g.ImageSample->SetBounds(1, kPanelHeight - 1 - 6, kDistWidth - 2, 6);
    if (transferGraph) {
        g.GraphTrans = new TFrame2DGraph(g.PanelTrans);
        g.GraphTrans->setObjectName(QString::fromStdString("GraphTrans" + s));
        g.GraphTrans->SetBounds(1, 1, kTransWidth - 2, kPanelHeight - 2);
        g.GraphTrans->SetBackColor(kGraphBackColor);
    }
    g.sliderTop = 0;
    g.tinfoTop = g.dinfoTop = kInfoBorder;
    return g;
}

TDialogColorAdjust::AGroup TDialogColorAdjust::MakeEmptyGroup(int top)
{
    AGroup g;
    g.Group = new QGroupBox(this);
    g.Group->setObjectName("GroupA");
    g.Group->setGeometry(kPreviewSide, top, kGroupWidth, kGroupHeight);
    return g;
}

QLabel* TDialogColorAdjust::AddSliderLabel(AGroup& group, const char* name)
{
    auto* label =
        Vcl::NewLabel(group.PanelSlider, name, {}, QRect(0, group.sliderTop, group.PanelSlider->width(), kLabelHeight));
    label->setAutoFillBackground(true); // opaque: its repaint need not repaint the group box beneath
    group.sliderTop += kLabelHeight;
    return label;
}

Vcl::TTrackBar* TDialogColorAdjust::AddSlider(AGroup& group, const char* name, ASliderRange range, int position)
{
    auto* track = new Vcl::TTrackBar(group.PanelSlider);
    track->setObjectName(name);
    track->SetRange(range.min, range.max);
    track->SetPosition(position);
    track->SetPageSize(10);
    track->SetFrequency(10);
    track->setGeometry(0, group.sliderTop, group.PanelSlider->width(), kSliderHeight);
    group.sliderTop += kSliderHeight;
    return track;
}

namespace {

QLabel* AddInfo(Vcl::TPanel* panel, int& top, const char* name, const QString& text, bool value)
{
    auto* label =
        Vcl::NewLabel(panel, name, text, QRect(kInfoBorder, top, panel->width() - 2 * kInfoBorder, kLabelHeight));
    label->setAutoFillBackground(true);
    if (value)
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    top += kLabelHeight;
    return label;
}

} // namespace

QLabel* TDialogColorAdjust::AddTInfoLabel(AGroup& group, const char* name, const QString& text, bool value)
{
    return AddInfo(group.PanelTInfo, group.tinfoTop, name, text, value);
}

QLabel* TDialogColorAdjust::AddDInfoLabel(AGroup& group, const char* name, const QString& text, bool value)
{
    return AddInfo(group.PanelDInfo, group.dinfoTop, name, text, value);
}

void TDialogColorAdjust::AddClipRangeLabels(AGroup& group, const std::string& suffix, QLabel*& clipMin,
                                            QLabel*& clipMax, QLabel*& rangeMin, QLabel*& rangeMax)
{
    auto name = [&](const char* stem) { return stem + suffix; };
    AddDInfoLabel(group, name("LabelClip").c_str(), QString::fromUtf16(u"クリップ"), false);
    clipMin = AddDInfoLabel(group, name("LabelClipMin").c_str(), QString(), true);
    clipMax = AddDInfoLabel(group, name("LabelClipMax").c_str(), QString(), true);
    AddDInfoLabel(group, name("LabelRange").c_str(), QString::fromUtf16(u"範囲"), false);
    rangeMin = AddDInfoLabel(group, name("LabelRangeMin").c_str(), QString(), true);
    rangeMax = AddDInfoLabel(group, name("LabelRangeMax").c_str(), QString(), true);
}

void TDialogColorAdjust::AddTransferLabels(AGroup& group, const std::string& suffix, const std::string& outCaption,
                                           QLabel*& inMin, QLabel*& inMax, QLabel*& outMin, QLabel*& outMax,
                                           const QString& low, const QString& high)
{
    auto name = [&](const char* stem) { return stem + suffix; };
    AddTInfoLabel(group, name("LabelIn").c_str(), QString::fromUtf16(u"入力"), false);
    inMin = AddTInfoLabel(group, name("LabelInMin").c_str(), low, true);
    inMax = AddTInfoLabel(group, name("LabelInMax").c_str(), high, true);
    AddTInfoLabel(group, outCaption.c_str(), QString::fromUtf16(u"出力"), false);
    outMin = AddTInfoLabel(group, name("LabelOutMin").c_str(), low, true);
    outMax = AddTInfoLabel(group, name("LabelOutMax").c_str(), high, true);
}

void TDialogColorAdjust::FormCreate(AGroup* groups[4])
{
    FullDialog = GetSystemMetrics(SM_CXSCREEN) >= 1024 && GetSystemMetrics(SM_CYSCREEN) >= 768 &&
                 APreference::Instance()->ColorFullDialog;
    if (FullDialog) {
        setFixedSize(kFullWidth, kFullHeight);
        return;
    }
    // The compact layout: the previews side by side (source left), the preset bar below them and the
    // groups' sliders alone in a 2 x 2 grid.
    PanelSource->setGeometry(0, 0, kPreviewSide, kCompactPreviewHeight);
    PanelTarget->setGeometry(kPreviewSide, 0, kPreviewSide, kCompactPreviewHeight);
    FrameSource->setGeometry(2, 2, kPreviewSide - 4, kCompactPreviewHeight - 4);
    FrameTarget->setGeometry(2, 2, kPreviewSide - 4, kCompactPreviewHeight - 4);
    PanelTop->setGeometry(0, kCompactPreviewHeight, 2 * kPreviewSide, kTopHeight);
    const int gridTop = kCompactPreviewHeight + kTopHeight;
    for (int i = 0; i < 4; ++i) {
        AGroup& g = *groups[i];
        g.Group->setGeometry((i % 2) * kPreviewSide, gridTop + (i / 2) * kGroupHeight, kPreviewSide, kGroupHeight);
        if (!g.PanelSlider)
            continue; // an empty group
        g.PanelDInfo->hide();
        g.PanelDist->hide();
        g.PanelTInfo->hide();
        g.PanelTrans->hide();
        g.PanelSlider->setGeometry(kGroupLeftInset, kGroupTopInset, kPreviewSide - 4, kPanelHeight);
        for (QWidget* child : g.PanelSlider->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            child->setGeometry(0, child->y(), kPreviewSide - 4, child->height());
    }
    const int height = kCompactPreviewHeight + kTopHeight + 2 * kGroupHeight + kBottomHeight;
    PanelBottom->setGeometry(0, height - kBottomHeight, 2 * kPreviewSide, kBottomHeight);
    PanelBottomMain->setGeometry(2, 2, 2 * kPreviewSide - 4 - 177, 21);
    PanelBottomRight->setGeometry(2 * kPreviewSide - 2 - 177, 2, 177, 21);
    setFixedSize(2 * kPreviewSide, height);
}

bool TDialogColorAdjust::RunModal(TDialogColorAdjust& dialog, PMemBitmap picture)
{
    dialog.SetSource(picture);
    PlaceWindow(dialog.Handle(), 0, 11, true);
    return dialog.ShowModal() != Vcl::mrCancel;
}

void TDialogColorAdjust::SetSource(PMemBitmap picture)
{
    Source = CreateMemBitmap();
    const int w = picture ? picture->Width() : 0;
    const int h = picture ? picture->Height() : 0;
    if (w > 0 && h > 0) {
        const double factor = std::min(static_cast<double>(FrameSource->Width()) / w,
                                       static_cast<double>(FrameSource->Height()) / h);
        const int nw = std::max(1, static_cast<int>(std::trunc(w * factor)));
        const int nh = std::max(1, static_cast<int>(std::trunc(h * factor)));
        ResizeGraphicsFast(picture, Source, nw, nh);
    }
    FrameSource->SetPictureZoom(Source, dsS0100, false);
    FrameTarget->SetPictureZoom(Source, dsS0100, false);
}

LRESULT TDialogColorAdjust::Dispatch(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DISPLAYCHANGE)
        return WMDisplayChange(wParam, lParam);
    return TForm::Dispatch(message, wParam, lParam);
}

LRESULT TDialogColorAdjust::WMDisplayChange(WPARAM, LPARAM lParam)
{
    const auto size = static_cast<std::uint32_t>(lParam);
    const int width = static_cast<int>(size & 0xFFFF);
    const int height = static_cast<int>(size >> 16 & 0xFFFF);
    if (width < 1024 || height < 768) {
        ShowMessageBox(Handle(), MessageText(miDisplayChanged), mkWarning);
        SetModalResult(Vcl::mrCancel);
    }
    return 0;
}

// ---------------------------------------------------------------------------------------------------------
// Showing and refreshing

void TDialogColorAdjust::FormShow()
{
    Guarded([this] {
        ComboRec->clear();
        ComboRec->addItem(QString::fromUtf16(u"(指定なし)"), QByteArray());
        const std::int32_t count = PresetStore->GetCount();
        for (std::int32_t i = 0; i < count; ++i)
            AddItem(PresetStore->GetName(i));
        ComboRec->setCurrentIndex(0);
        ShowParticulars();
    });
}

void TDialogColorAdjust::ShowPreview(PMemBitmap preview, bool keepLayout)
{
    FrameTarget->SetPicture(preview, keepLayout, false);
    FrameTarget->repaint();
}

void TDialogColorAdjust::ShowClipLabels(const AHistogram& histogram, std::uint64_t pixels, QLabel* minimum,
                                        QLabel* maximum)
{
    if (pixels == 0 || histogram.empty())
        return;
    auto share = [&](unsigned int count) {
        return FloatToStrFixed(static_cast<long double>(count) * 100 / static_cast<long double>(pixels), 1) +
               QStringLiteral(" %");
    };
    ShowLabel(minimum, share(histogram[0]));
    ShowLabel(maximum, share(histogram[histogram.size() - 1]));
}

void TDialogColorAdjust::ShowRangeLabels(const AHistogram& histogram, QLabel* minimum, QLabel* maximum)
{
    const std::size_t n = histogram.size();
    std::size_t first = 0;
    while (first < n && histogram[first] == 0)
        ++first;
    if (first == n)
        return;
    std::size_t last = n - 1;
    while (histogram[last] == 0)
        --last;
    ShowLabel(minimum, QString::number(first));
    ShowLabel(maximum, QString::number(last));
}

void TDialogColorAdjust::ShowLabel(QLabel* label, const QString& text)
{
    // A text that does not change needs no repaint.
    if (label->text() == text)
        return;
    label->setText(text);
    label->repaint();
}

void TDialogColorAdjust::ShowToneCurve(TFrame2DGraph* graph, double gamma, double S, double T, bool unitInExtended,
                                       QLabel* inMin, QLabel* inMax, QLabel* outMin, QLabel* outMax)
{
    graph->DrawContinuous(AGraphToneCurve(gamma, S, T, unitInExtended));
    ShowTransferRange(ToneCurveRange(gamma, S, T), inMin, inMax, outMin, outMax);
}

void TDialogColorAdjust::ShowTransferRange(const AToneRange& range, QLabel* inMin, QLabel* inMax, QLabel* outMin,
                                           QLabel* outMax)
{
    ShowLabel(inMin, FloatToStrFixed(range.inMin, 1));
    ShowLabel(inMax, FloatToStrFixed(range.inMax, 1));
    ShowLabel(outMin, FloatToStrFixed(range.outMin, 1));
    ShowLabel(outMax, FloatToStrFixed(range.outMax, 1));
}

void TDialogColorAdjust::SizeHistograms(AHistogram histograms[3], const TFrame2DGraph* second,
                                        const TFrame2DGraph* third)
{
    histograms[0].Resize(256, 0u);
    histograms[1].Resize(static_cast<std::size_t>(second->Image->Width()), 0u);
    histograms[2].Resize(static_cast<std::size_t>(third->Image->Width()), 0u);
}

void TDialogColorAdjust::ShowSliderLabel(TSliderKind kind, QLabel* label, int position)
{
    const bool factor = kind == skScale || kind == skGamma;
    ShowLabel(label, words_[kind] + (factor ? FloatToStrFixed(static_cast<long double>(position) * 0.01, 2)
                                            : QString::number(position)));
}

void TDialogColorAdjust::PrepareStrip(Vcl::TImage* strip)
{
    Graphics::TBitmap& picture = strip->Picture();
    if (picture.Width() != strip->Width() || picture.Height() != strip->Height())
        picture.SetSize(strip->Width(), strip->Height());
}

void TDialogColorAdjust::DrawStripColumn(Vcl::TImage* strip, int x, const ABaseColor& color)
{
    Graphics::TCanvas* canvas = strip->Canvas();
    canvas->PenColor = static_cast<std::uint32_t>(color.red) | static_cast<std::uint32_t>(color.green) << 8 |
                       static_cast<std::uint32_t>(color.blue) << 16;
    canvas->MoveTo(x, 0);
    canvas->LineTo(x, strip->Height());
}

// ---------------------------------------------------------------------------------------------------------
// Presets

namespace {

bool SameName(const AMString& a, const AMString& b)
{
    return a.Length() == b.Length() && CompareBytes(a.CStr(), b.CStr(), a.Length()) == 0;
}

QString ShownName(const AMString& name)
{
    return QStringFromSjisLossy(std::string_view(name.CStr(), name.Length()));
}

} // namespace

AMString TDialogColorAdjust::ItemName(int i) const
{
    const QByteArray bytes = ComboRec->itemData(i).toByteArray();
    return AMString(std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())).c_str());
}

void TDialogColorAdjust::AddItem(const AMString& name)
{
    ComboRec->addItem(ShownName(name), QByteArray(name.CStr(), static_cast<int>(name.Length())));
}

void TDialogColorAdjust::ComboRecChange()
{
    Guarded([this] {
        const int index = ComboRec->currentIndex();
        std::int32_t gamma[4] = {100, 100, 100, 100}, scale[4] = {100, 100, 100, 100}, shift[4] = {0, 0, 0, 0};
        if (index > 0)
            PresetStore->ReadRecord(index - 1, gamma, scale, shift);
        SetSlidersFromPreset(gamma, scale, shift);
    });
}

void TDialogColorAdjust::ButtonInitClick()
{
    Guarded([this] {
        ComboRec->setCurrentIndex(0);
        ComboRecChange();
    });
}

void TDialogColorAdjust::ButtonRecClick()
{
    Guarded([this] {
        // By colour model.
        static constexpr int kCaption[5] = {miHLSColor, miRGBColor, miCMYColor, miYIQColor, miYCrCbColor};
        const TColorModel model = PresetStore->GetModel();
        const QString caption = Text(model < 5 ? kCaption[model] : miRGBColor);
        const int selected = ComboRec->currentIndex();
        QString typed = selected > 0 ? ShownName(ItemName(selected)) : QString();
        if (!InputQuery(this, caption, Text(miPresetName), typed))
            return;
        // A name is stored as the program's Shift-JIS bytes; one that has no such form is refused before
        // anything is written, rather than stored as some other name.
        std::string bytes;
        if (!QStringToSjis(typed, bytes) || bytes.find('\0') != std::string::npos) {
            ShowMessageBox(Handle(),
                           MessageText(miColorTitle) + "\n" +
                               _TK::SjisLiteral<u8"補正値名に記録できない文字が含まれています。そのため記録を行えませんでした。">(),
                           mkWarning);
            return;
        }
        const AMString name(bytes.c_str());
        const std::int32_t count = PresetStore->GetCount();
        std::int32_t i = 0;
        while (i < count && !SameName(PresetStore->GetName(i), name))
            ++i;
        if (i < count && ShowMessageBox(Handle(), FormatArg(MessageText(miPresetOverwriteQuestion), name), mkYesNo) == IDNO)
            return;
        std::int32_t gamma[4], scale[4], shift[4];
        GetPresetRecord(gamma, scale, shift);
        PresetStore->WriteRecord(i, name, gamma, scale, shift);
        if (i < count && i + 1 < ComboRec->count()) {
            ComboRec->setCurrentIndex(i + 1);
        } else {
            AddItem(name);
            ComboRec->setCurrentIndex(ComboRec->count() - 1);
        }
    });
}

void TDialogColorAdjust::ButtonDelRecClick()
{
    Guarded([this] {
        // The index is taken before the selection moves to item 0.
        const int index = ComboRec->currentIndex();
        if (index <= 0)
            return;
        if (ShowMessageBox(Handle(), FormatArg(MessageText(miPresetDeleteQuestion), ItemName(index)), mkYesNo) == IDNO)
            return;
        ComboRec->setCurrentIndex(0);
        ComboRec->removeItem(index);
        PresetStore->DeleteRecord(index - 1);
    });
}

void TDialogColorAdjust::ShowHandlerError(int message) noexcept
{
    ShowFailureBox(
        [&] { return ShowMessageBox(Handle(), MessageText(miColorTitle) + "\n" + MessageText(message), mkError); });
}
