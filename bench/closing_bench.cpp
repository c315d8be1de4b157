// The main window's close as far as it writes the settings store: the tool bars' layout and the preferences
// stored in a store that also holds 1 k or 10 k values of others, which each write of the store replaces
// whole, synced. Every close has changes to store (a tool bar shown or hidden, the background colour and the
// size matching's method turned over), made while the window is shown again between closes, untimed. The
// counter "writes" is the store's writes a close. Runs on Qt's offscreen platform unless QT_QPA_PLATFORM says
// otherwise; the store goes to $TMPDIR, else /tmp.
#include "bench/support/store.h"
#include "platform/win32/cmdline.h"
#include "platform/win32/startup.h"
#include "tests/support/file_renames.h"
#include "tests/support/store_files.h"
#include "ui/main/MainForm.h"
#include "ui/services/Preference.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

TFormQuorvane* form = nullptr;

void Close(benchmark::State& state)
{
    const std::string store = std::string(std::getenv("GLIMMERPRESS_REGISTRY")) + "/user.reg";
    std::filesystem::create_directories(std::filesystem::path(store).parent_path());
    if (!storefiles::Write(store, storefiles::ManyValues(static_cast<size_t>(state.range(0))))) {
        state.SkipWithError("the store could not be made");
        return;
    }
    AFileRenames writes(std::filesystem::path(store).parent_path().string(), "user.reg");
    int closing = 0;
    for (auto _ : state) {
        state.PauseTiming();
        form->show(); // reads the preferences again
        QCoreApplication::processEvents();
        form->ActionToolbarUndoExecute(nullptr);
        APreference* preference = APreference::Instance();
        preference->BgColor ^= 1;
        preference->SizeMatchMethod ^= 1;
        const int before = writes.Count();
        state.ResumeTiming();
        form->Close();
        state.PauseTiming();
        closing += writes.Count() - before;
        state.ResumeTiming();
    }
    // The store's writes a close.
    state.counters["writes"] = benchmark::Counter(closing, benchmark::Counter::kAvgIterations);
}

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    w32::PrepareProcess(); // the program's allocator settings
    const bench::APrivateStore store("closing");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    // The program's own command line names no picture: the window's showing opens none.
    char program[] = "glimmerpress";
    char* arguments[] = {program, nullptr};
    w32::InitCommandLine(1, arguments);
    TFormQuorvane window(nullptr);
    form = &window;
    benchmark::RegisterBenchmark("Close/values", Close)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
