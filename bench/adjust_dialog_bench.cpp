// The colour dialogs as a user drives them, on the offscreen platform: one slider change (the preview
// converted with its histograms, graphs and labels updated, the preview repainted) and one preset recall
// (every slider of the dialog moved: 12 in RGB, 5 in HLS, 7 in YIQ and YCrCb). Arguments: picture paths
// (else the shared photographs); a picture is loaded only when a benchmark that uses it runs.
#include "bench/support/run.h"
#include "bench/support/store.h"
#include "ui/adjust/HLSDialog.h"
#include "ui/adjust/RGBDialog.h"
#include "ui/adjust/YTypeDialog.h"

#include <QApplication>
#include <QComboBox>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// A shown dialog on the picture, with one stored preset that moves every slider.
template <class D>
std::unique_ptr<D> Open(std::unique_ptr<D> d, const std::string& path)
{
    const std::int32_t gamma[4] = {90, 110, 95, 105}, scale[4] = {105, 95, 110, 90}, shift[4] = {5, -10, 12, -7};
    if (d->PresetStore->GetCount() == 0)
        d->PresetStore->WriteRecord(0, AMString("bench"), gamma, scale, shift);
    d->SetSource(bench::Picture(path));
    d->show();
    QApplication::processEvents();
    return d;
}

std::unique_ptr<TDialogColorAdjust> OpenDialog(TColorModel model, const std::string& path)
{
    switch (model) {
    case cmHLS:
        return Open(std::make_unique<TDialogHLS>(nullptr), path);
    case cmYIQ:
    case cmYCrCb:
        return Open(std::make_unique<TDialogColorYType>(nullptr, model), path);
    default:
        return Open(std::make_unique<TDialogRGB>(nullptr, true, model), path);
    }
}

// The slider a user drags: in RGB the red or the master shift, in HLS the hue, in YIQ and YCrCb the first
// chroma shift.
Vcl::TTrackBar* Slider(TDialogColorAdjust& d, TColorModel model, bool master)
{
    if (model == cmHLS)
        return static_cast<TDialogHLS&>(d).TrackShiftH;
    if (model == cmYIQ || model == cmYCrCb)
        return static_cast<TDialogColorYType&>(d).TrackShift[1];
    return static_cast<TDialogRGB&>(d).TrackShift[master ? 0 : 1];
}

void SliderChange(benchmark::State& state, const std::string& path, TColorModel model, bool master)
{
    auto d = OpenDialog(model, path);
    Vcl::TTrackBar* slider = Slider(*d, model, master);
    int position = 0;
    for (auto _ : state)
        slider->SetPosition(position = position == 0 ? 20 : 0);
}

void PresetRecall(benchmark::State& state, const std::string& path, TColorModel model)
{
    auto d = OpenDialog(model, path);
    int item = 0;
    for (auto _ : state) {
        d->ComboRec->setCurrentIndex(item = 1 - item);
        d->ComboRecChange();
    }
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Presets go to a store of the run's own, not to the user's.
    const bench::APrivateStore store("adjust");
    QApplication app(argc, argv);
    const std::vector<std::string> paths = bench::PicturePaths(argc, argv);
    struct Dialog {
        const char* name;
        TColorModel model;
    } dialogs[] = {{"RGB", cmRGB}, {"CMY", cmCMY}, {"HLS", cmHLS}, {"YIQ", cmYIQ}, {"YCrCb", cmYCrCb}};
    for (const std::string& path : paths) {
        for (const Dialog& d : dialogs) {
            benchmark::RegisterBenchmark(bench::BenchmarkName(std::string(d.name) + "Slider", path).c_str(),
                                         SliderChange, path, d.model, false)
                ->Unit(benchmark::kMillisecond);
            if (d.model == cmRGB)
                benchmark::RegisterBenchmark(bench::BenchmarkName("RGBSliderMaster", path).c_str(), SliderChange, path,
                                             d.model, true)
                    ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(bench::BenchmarkName(std::string(d.name) + "PresetRecall", path).c_str(),
                                         PresetRecall, path, d.model)
                ->Unit(benchmark::kMillisecond);
        }
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
