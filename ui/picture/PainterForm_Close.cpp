#include "ui/picture/PainterForm.h"

// The save question before a modified picture closes belongs with loading and saving, which are not
// part of this window yet; until then every close goes ahead.
bool TFormPainter::QueryCloseContents()
{
    return true;
}
