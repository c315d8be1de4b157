// The main window's batches over all pictures against the same picture commands run one by one, on 20
// open photographs (the JPEG files of the command line, default the shared ones, opened in turn through
// the main window as a user opens them), in memory mode and in compressed swap mode: edge-preserving
// smoothing, precise noise removal and the colour mode to 256 colours. "Batch" is the batch loop as the
// menu command runs it (wait cursor, each window repainted, the beep); "Singles" runs each window's
// command alone and repaints the window, as the event loop does after a command from the menu. Every
// iteration starts from the photographs again. The resident memory is reported in MB: "rss_open" with the
// pictures open before the run, "rss_peak" the highest during the run; "faults" counts the minor page
// faults of an iteration (fresh memory touched), the same for a batch and its singles. On these virtual
// machines free memory goes back to the host within a second or so, and its first touch then costs about
// ten times that of memory freed just now: one run of two iterations is noisy, so compare batch and
// singles within one process, --benchmark_repetitions=10 --benchmark_enable_random_interleaving=true.
#include "bench/support/painter_host.h"
#include "bench/support/photo.h"
#include "bench/support/store.h"
#include "platform/win32/drives.h"
#include "platform/win32/startup.h"
#include "ui/main/MainForm.h"
#include "ui/services/Preference.h"

#include <QApplication>

#include <sys/resource.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kPictures = 20;

std::vector<std::string> files;
TFormQuorvane* mainWindow = nullptr;

// The process's resident memory now and at its highest since the last reset, in MB.
double ResidentMB(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0)
            return std::strtod(line.c_str() + key.size(), nullptr) / 1024.0;
    return 0;
}
void ResetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

long MinorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// The photographs open in the main window in one memory mode, with each window's first state kept so
// that every iteration can start from it.
struct AOpenPictures {
    int mode = -1;
    std::vector<PImageBuffer> photographs;

    void Open(int memoryMode)
    {
        if (mode == memoryMode)
            return;
        Close();
        SetMemoryMode(memoryMode);
        for (int i = 0; i < kPictures; ++i) {
            std::string name;
            if (!w32::PosixToWindows(files[static_cast<size_t>(i) % files.size()], name) ||
                !mainWindow->OpenPictureFile(AFileName(name.c_str())))
                std::abort();
        }
        for (TFormPainter* p : mainWindow->Painters)
            photographs.push_back(p->Picture);
        QCoreApplication::processEvents();
        mode = memoryMode;
    }
    void Close()
    {
        photographs.clear();
        while (!mainWindow->Painters.empty())
            mainWindow->Painters[0]->CloseWithoutQuery();
        QCoreApplication::processEvents();
        mode = -1;
    }
    // Every window shows its photograph again, with an empty history.
    void Reset() { bench::ShowPhotographsAgain(mainWindow->Painters, photographs); }
};

AOpenPictures pictures;

struct AEntry {
    const char* name;
    int title;
    std::function<bool(TFormPainter*)> command;
};

const AEntry kEntries[] = {
    {"NoiseClear1", 22, [](TFormPainter* p) { return p->NoiseClear1(); }},
    {"NoiseClear2", 23, [](TFormPainter* p) { return p->NoiseClear2(); }},
    {"ColorMode256", 16, [](TFormPainter* p) { return p->ChangeColorMode(2); }},
};

void Run(benchmark::State& state, const AEntry& entry, int memoryMode, bool batch)
{
    pictures.Open(memoryMode);
    double open = 0;
    double peak = 0;
    bool failed = false;
    // The peak comes from VmHWM after the run (ResetPeak starts it afresh), which sees the working
    // pictures of every command without reading the memory between them.
    const auto command = [&](TFormPainter* p) {
        const bool done = entry.command(p);
        failed = failed || !done;
        return done;
    };
    long faults = 0;
    for (auto _ : state) {
        state.PauseTiming();
        pictures.Reset();
        open = ResidentMB("VmRSS");
        ResetPeak();
        const long faultsBefore = MinorFaults();
        state.ResumeTiming();
        if (batch) {
            mainWindow->RunBatch([](TFormPainter*) { return true; }, command, entry.title, true, true);
        } else {
            // No events are processed here: the repaint the event loop would make follows each command.
            for (TFormPainter* p : mainWindow->Painters) {
                command(p);
                p->repaint();
            }
        }
        state.PauseTiming();
        faults += MinorFaults() - faultsBefore;
        peak = std::max(peak, ResidentMB("VmHWM"));
        state.ResumeTiming();
    }
    if (failed)
        state.SkipWithError("a command failed");
    state.counters["pictures"] = kPictures;
    state.counters["rss_open"] = open;
    state.counters["rss_peak"] = peak;
    state.counters["faults"] = static_cast<double>(faults) / static_cast<double>(state.iterations());
}

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    w32::PrepareProcess();
    const bench::APrivateStore store("batch");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    // The batch opens files through the main window: the synthetic picture (an empty path) will not do.
    for (const std::string& path : bench::PicturePaths(argc, argv))
        if (!path.empty())
            files.push_back(path);
    if (files.empty()) {
        std::fprintf(stderr, "no photographs: name JPEG files on the command line\n");
        return 1;
    }
    APreference::Instance()->AllowMultiOpen = true;
    TFormQuorvane window(nullptr);
    mainWindow = &window;

    // Compressed swap mode first, so that its memory is measured before memory mode has grown the heap.
    for (int mode : {2, 0}) {
        const std::string modeName = mode == 2 ? "swap" : "memory";
        for (const AEntry& e : kEntries)
            for (bool batch : {true, false}) {
                const std::string name = std::string(batch ? "Batch/" : "Singles/") + e.name + "/" + modeName;
                benchmark::RegisterBenchmark(name.c_str(), [&e, mode, batch](benchmark::State& s) {
                    Run(s, e, mode, batch);
                })->Unit(benchmark::kMillisecond)->Iterations(2);
            }
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    pictures.Close();
    return 0;
}
