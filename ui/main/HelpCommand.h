// The program's help commands: the help file is named like the program, with the extension ".chm", and
// lies beside it. The main window's help contents and help search differ only in the page they open.
#pragma once

#include "lib/Filename.h"
#include "platform/win32/wintypes.h"

enum class THelpPage { Contents, Search };

AFileName ProgramHelpFileName();

// Opens the help at its table of contents or its search page, centred on the owner. A help file that
// is missing or cannot be read is reported as a warning that names it; running out of memory and any
// other failure as errors.
void OpenProgramHelp(HWND owner, THelpPage page);
