// The colour dialogs as a user drives them, on the offscreen platform: one slider change (the preview
// converted with its histograms, graphs and labels updated, the preview repainted) and one preset recall
// (every slider moved). Arguments: picture paths (JPEG); the shared photographs when none are given. A
// picture is loaded only when a benchmark that uses it runs.
#include "bench/support/photo.h"
#include "ui/adjust/RGBDialog.h"

#include <QApplication>
#include <QComboBox>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

PMemBitmap Photo(const std::string& path)
{
    static std::map<std::string, PMemBitmap> loaded;
    auto it = loaded.find(path);
    if (it == loaded.end())
        it = loaded.emplace(path, PMemBitmap(bench::LoadPhoto(path).release())).first;
    return it->second;
}

// A shown dialog on the picture, with one stored preset that moves every slider.
std::unique_ptr<TDialogRGB> OpenRGB(const std::string& path)
{
    auto d = std::make_unique<TDialogRGB>(nullptr, true, cmRGB);
    const std::int32_t gamma[4] = {90, 110, 95, 105}, scale[4] = {105, 95, 110, 90}, shift[4] = {5, -10, 12, -7};
    if (d->PresetStore->GetCount() == 0)
        d->PresetStore->WriteRecord(0, AMString("bench"), gamma, scale, shift);
    d->SetSource(Photo(path));
    d->show();
    QApplication::processEvents();
    return d;
}

void SliderChange(benchmark::State& state, const std::string& path, int group)
{
    auto d = OpenRGB(path);
    int position = 0;
    for (auto _ : state)
        d->TrackShift[group]->SetPosition(position = position == 0 ? 20 : 0);
}

void PresetRecall(benchmark::State& state, const std::string& path)
{
    auto d = OpenRGB(path);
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
    const std::string store = std::filesystem::temp_directory_path() / ("gp-bench-adjust-" + std::to_string(getpid()));
    setenv("GLIMMERPRESS_REGISTRY", store.c_str(), 1);
    QApplication app(argc, argv);
    std::vector<std::string> paths(argv + 1, argv + argc);
    if (paths.empty())
        paths = bench::Photos();
    if (paths.empty())
        paths.push_back(std::string()); // the synthetic picture
    for (const std::string& path : paths) {
        const std::string name = path.empty() ? "synthetic" : std::filesystem::path(path).stem().string();
        benchmark::RegisterBenchmark(("RGBSliderChannel/" + name).c_str(), SliderChange, path, 1)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("RGBSliderMaster/" + name).c_str(), SliderChange, path, 0)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("RGBPresetRecall/" + name).c_str(), PresetRecall, path)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(store);
    return 0;
}
