// The handlers of the colour-mode, resize and strength dialogs on a picture: making the still preview, and
// the reaction to a choice, a typed size and a slider move. Arguments: picture paths (else the shared
// photographs). Runs on Qt's offscreen platform unless QT_QPA_PLATFORM says otherwise.
#include "bench/support/run.h"
#include "ui/adjust/StrengthDialog.h"
#include "ui/main/ModeDialog.h"
#include "ui/main/ResizeDialog.h"

#include <QApplication>
#include <QRadioButton>

#include <benchmark/benchmark.h>

#include <string>

namespace {

// The picture of the benchmark being run.
std::string current;

PMemBitmap Photo()
{
    return bench::Picture(current);
}

void ModePreview(benchmark::State& state)
{
    TDialogMode dialog(nullptr);
    for (auto _ : state)
        dialog.SetPicture(Photo());
}

void ModeChoice(benchmark::State& state)
{
    TDialogMode dialog(nullptr);
    dialog.SetPicture(Photo());
    dialog.SetCurrentMode(1);
    int item = 0;
    for (auto _ : state)
        dialog.RadioNewMode->Button(item++ % 4)->click();
}

void ResizePreview(benchmark::State& state)
{
    TDialogResize dialog(nullptr);
    for (auto _ : state)
        dialog.SetPicture(Photo());
}

// A typed width with the ratio held: the width box's handler, the height following, OK re-evaluated.
void ResizeTypedWidth(benchmark::State& state)
{
    TDialogResize dialog(nullptr);
    dialog.SetPicture(Photo());
    dialog.SetSize(2560, 1600);
    dialog.RadioUnit->SetItemIndex(1);
    int width = 1000;
    for (auto _ : state) {
        const QSignalBlocker quiet(dialog.ComboNewX);
        dialog.ComboNewX->setEditText(QString::number(width++));
        dialog.ComboNewXChange();
    }
}

void ResizeUnit(benchmark::State& state)
{
    TDialogResize dialog(nullptr);
    dialog.SetPicture(Photo());
    dialog.SetSize(2560, 1600);
    int unit = 0;
    for (auto _ : state)
        dialog.RadioUnit->SetItemIndex(++unit % 2);
}

void StrengthPreview(benchmark::State& state)
{
    TDialogStrength dialog(nullptr);
    for (auto _ : state)
        dialog.SetPicture(Photo());
}

void StrengthSlider(benchmark::State& state)
{
    TDialogStrength dialog(nullptr);
    dialog.SetPicture(Photo());
    dialog.SetTexts(AMString("s"), AMString("1. a"), AMString("+"), AMString("-"), AMString("8"));
    dialog.SetRange(0, 16);
    int position = 0;
    for (auto _ : state)
        dialog.SetPosition(position++ % 17);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const std::pair<const char*, void (*)(benchmark::State&)> handlers[] = {
        {"ModeDialog/Preview", ModePreview},         {"ModeDialog/Choice", ModeChoice},
        {"ResizeDialog/Preview", ResizePreview},     {"ResizeDialog/TypedWidth", ResizeTypedWidth},
        {"ResizeDialog/Unit", ResizeUnit},           {"StrengthDialog/Preview", StrengthPreview},
        {"StrengthDialog/Slider", StrengthSlider},
    };
    for (const std::string& path : bench::PicturePaths(argc, argv))
        for (const auto& [name, handler] : handlers)
            benchmark::RegisterBenchmark(bench::BenchmarkName(name, path).c_str(),
                                         [path, run = handler](benchmark::State& s) {
                                             current = path;
                                             run(s);
                                         })
                ->Unit(benchmark::kMicrosecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
