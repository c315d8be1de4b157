// The program's single-instance guard and the hand-over of a second start's file names: the guard
// on the main window's class finds the running instance, and TransferCommandLine hands it the names,
// one 260-byte block per name (the name and its zero at the start; behind them whatever a longer
// earlier name left). ReceiveFileName is the running instance's side.
#pragma once

#include "lib/EnsureUniqueProcess.h"
#include "lib/Filename.h"

class AEnsureUnique : public _TK::AEnsureUniqueProcess {
public:
    // The entry point builds it on the main window's class name, "TFormQuorvane".
    explicit AEnsureUnique(const char* className);

    // The guard's hand-over: TransferCommandLine.
    void OnAlreadyRunning(HWND window) override;

    // Takes the command line's file names, sorts them and sends each to the window with
    // SendSharedBlock; results are not looked at.
    void TransferCommandLine(HWND window);
};

// The name handed over to the window (its own handle): the block's bytes up to the first zero, the
// empty name when no sender holds the block, the block cannot be read, or it holds no zero byte.
AFileName ReceiveFileName(HWND window);
