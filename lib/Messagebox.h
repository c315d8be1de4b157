// The program-wide message box and the help calls. Every message reaches the user through
// ShowMessageBox: its kind chooses buttons and icon, and the caption is the icon's title followed by
// " [", the program's file description and "]".
#pragma once

#include "lib/Mstring.h"
#include "platform/win32/wintypes.h"

// The kind of a box: its buttons and icon.
using TMessageBoxKind = unsigned char;
constexpr TMessageBoxKind mkOkCancel = 0;    // OK/Cancel question
constexpr TMessageBoxKind mkYesNo = 1;       // Yes/No question
constexpr TMessageBoxKind mkYesNoCancel = 2; // Yes/No/Cancel question
constexpr TMessageBoxKind mkInformation = 3;
constexpr TMessageBoxKind mkWarning = 4;
constexpr TMessageBoxKind mkError = 5;

// The box's answer (IDOK 1, IDCANCEL 2, IDYES 6, IDNO 7); a kind above 5 shows nothing and gives 0.
// The caption suffix is read as ReadMessageBoxCaption reads it, unless it was read before.
int ShowMessageBox(HWND owner, const AMString& text, TMessageBoxKind kind);

// Reads the caption suffix from the program's version block and keeps it, unless it was read before;
// _TK::ASystemError when the block cannot be read (a later call tries again). The program does it at
// start, so that no box reads the program file: a box that reports spent memory or descriptors needs
// neither then.
void ReadMessageBoxCaption();

// The caption suffix as built so far (empty before the first box); for tests.
const AMString& MessageBoxCaptionSuffix();

// Opens the help file at its table of contents or its search, centred on the owner in the work area;
// false when no help window comes up (file missing or unreadable).
bool HelpContents(HWND owner, const AMString& helpFile);
bool HelpSearch(HWND owner, const AMString& helpFile);
