// The batch over the picture windows a user picked in a selection form: one picture command on each in
// turn, with the question whether to stop after a failure. The windows are held weakly, so a window that
// closes while the batch runs (during a message box, say) is passed over, never used.
#pragma once

#include "lib/Containers.h"
#include "platform/win32/wintypes.h"
#include "ui/picture/PainterForm.h"

#include <QPointer>

#include <functional>
#include <vector>

// Picture windows as the main window and its selection forms hand them about.
using AForms = _TK::_CVec<TFormPainter*>;

// The targets of a batch, in the order they are changed.
using APainterTargets = std::vector<QPointer<TFormPainter>>;
APainterTargets TargetsOf(const AForms& forms);

// A picture command on one window: true when it succeeded.
using APainterCommand = std::function<bool(TFormPainter& painter)>;

// The question whether to stop after a failure: MessageText title, a line break and
// "ここで処理を取りやめますか?", Yes / No, owner the given window. True for Yes.
bool AskStopBatch(HWND owner, int title);

// Runs the command on each target in order. A target that has closed (before or during its command), or
// that `applies` (when given) refuses, is passed over: no question, no repaint. After a failure on any
// target but the last AskStopBatch asks; Yes ends the batch at once. Every other target that ran is
// repainted.
void RunPictureBatch(HWND owner, const APainterTargets& targets, int title, const APainterCommand& command,
                     const APainterCommand& applies = {});
