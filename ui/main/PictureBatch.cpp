#include "ui/main/PictureBatch.h"

#include "lib/Messagebox.h"
#include "platform/win32/gui.h"
#include "ui/services/Messagetext.h"

APainterTargets TargetsOf(const AForms& forms)
{
    APainterTargets targets;
    targets.reserve(forms.size());
    for (TFormPainter* painter : forms)
        targets.emplace_back(painter);
    return targets;
}

bool AskStopBatch(HWND owner, int title)
{
    return ShowMessageBox(owner, MessageText(title) + "\n" + MessageText(miStopQuestion), mkYesNo) == IDYES;
}

void RunPictureBatch(HWND owner, const APainterTargets& targets, int title, const APainterCommand& command,
                     const APainterCommand& applies)
{
    const auto gone = [](const QPointer<TFormPainter>& painter) { return !painter || painter->Released(); };
    const size_t n = targets.size();
    for (size_t i = 0; i < n; ++i) {
        QPointer<TFormPainter> painter = targets[i];
        if (gone(painter) || (applies && !applies(*painter)))
            continue;
        const bool done = command(*painter);
        // A window that closed during its own command is passed over like one closed before: no question.
        if (gone(painter))
            continue;
        if (!done && i + 1 < n && AskStopBatch(owner, title))
            break;
        // The window may have closed during the question.
        if (!gone(painter))
            painter->repaint();
    }
}
