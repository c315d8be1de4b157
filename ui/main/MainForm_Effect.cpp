#include "ui/main/MainForm.h"

#include "lib/Messagebox.h"
#include "picture/Waitcursor.h"
#include "platform/win32/gui.h"
#include "ui/main/services/Messagetext.h"

#include <QPointer>

#include <optional>

void TFormQuorvane::RunBatch(const std::function<bool(TFormPainter*)>& test,
                             const std::function<bool(TFormPainter*)>& command, int title, bool waitCursor,
                             bool beep)
{
    std::optional<TWaitCursor> wait;
    if (waitCursor)
        wait.emplace();
    for (size_t i = 0; i < Painters.size(); ++i) {
        // The list is read afresh at every step: a window that closed meanwhile has left it.
        QPointer<TFormPainter> p = Painters[i];
        if (!test(p))
            continue;
        const bool done = command(p);
        if (!done && i + 1 < Painters.size() &&
            ShowMessageBox(Handle(), MessageText(title) + "\n" + MessageText(63), 1) == IDYES)
            break;
        if (p)
            p->repaint();
    }
    if (beep)
        MessageBeep(MB_ICONASTERISK);
    FocusFrontPainter();
}
