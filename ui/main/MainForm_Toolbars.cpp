#include "ui/main/MainForm.h"

// The tool-bar layout is not kept across runs yet: the bar always starts as the form layout places it.
void TFormQuorvane::LoadToolbarLayout()
{
}

void TFormQuorvane::SaveToolbarLayout()
{
}
