#include "ui/main/MainForm.h"

void TFormQuorvane::ActionFileExitExecute(TAction*)
{
    Close();
}
