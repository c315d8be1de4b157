#include "ui/main/MainForm.h"

#include "ui/services/Interproc.h"

LRESULT TFormQuorvane::WMInterProcOpen(LPARAM lParam)
{
    // One name per message, in the sender's order; a failure shows its message and nothing more.
    const AFileName name = ReceiveFileName(static_cast<HWND>(lParam));
    if (!name.Empty())
        OpenPictureFile(name);
    return 0;
}
