// The program's single-instance guard and the hand-over of a second start's file names: the guard
// on the main window's class finds the running instance, and TransferCommandLine hands it the names,
// one 260-byte block per name (the name and its zero at the start; behind them whatever a longer
// earlier name left). ReceiveFileName is the running instance's side.
#pragma once

#include "lib/EnsureUniqueProcess.h"
#include "lib/Filename.h"

class AEnsureUnique : public _TK::AEnsureUniqueProcess {
public:
    // The entry point builds it on the main window's class name, "TFormQuorvane". Takes the command
    // line's file names, sorted.
    explicit AEnsureUnique(const char* className);

    // The guard's hand-over: TransferCommandLine.
    bool OnAlreadyRunning(HWND window) override;

    // Sends the names not yet handed over to the window, in order, with SendSharedBlock; stops at the
    // first one the window does not take, so that a later try keeps the order. True when all are taken.
    bool TransferCommandLine(HWND window);

    // The command line's names that no instance has taken, in order.
    const AFileNames& NamesNotHandedOver() const { return names_; }

private:
    AFileNames names_;
};

// The name handed over to the window (its own handle): the block's bytes up to the first zero, the
// empty name when no sender holds the block, the block cannot be read, or it holds no zero byte.
AFileName ReceiveFileName(HWND window);
