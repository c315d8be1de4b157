// The program's single-instance guard and the hand-over of a second start's file names: the guard
// on the main window's class finds the running instance, and TransferCommandLine hands it the names,
// one 260-byte block per name (the name and its zero at the start; behind them whatever a longer
// earlier name left). ReceiveFileName is the running instance's side.
#pragma once

#include "lib/EnsureUniqueProcess.h"
#include "lib/Filename.h"

// The command line's file names, as the guard hands them over (before sorting).
using AFileNameSource = void (*)(AFileNames& names);

class AEnsureUnique : public _TK::AEnsureUniqueProcess {
public:
    // The entry point builds it on "TFormQuorvane" and passes where the file names come from.
    AEnsureUnique(const char* className, AFileNameSource fileNames);

    // The guard's hand-over: TransferCommandLine.
    void OnAlreadyRunning(HWND window) override;

    // Sorts the names and sends each to the window with SendSharedBlock; results are not looked at.
    void TransferCommandLine(HWND window);

private:
    AFileNameSource fileNames_;
};

// The name handed over to the window (its own handle): the block's bytes up to the first zero, the
// empty name when no sender holds the block, the block cannot be read, or it holds no zero byte.
AFileName ReceiveFileName(HWND window);
