// The program's message table: operation titles in angle brackets (the first line of an error
// message), error messages, questions, information labels, colour-mode and colour-space names and the
// help texts of the setup dialog, each addressed by its fixed number.
//
// Texts are Shift-JIS. "\n" inside a message is a line feed; "%s" is left for FormatArg. The help
// texts (118 to 121) break lines with CR LF and leave an empty line between paragraphs, as a memo
// shows them.
#pragma once

#include "lib/Mstring.h"

constexpr int MessageTextCount = 122;

// Entry `index` of the program's message table, as Shift-JIS; an index outside 0..121 gives the empty
// text. The table is converted once, on first use; the reference stays valid for the program's life.
const AMString& MessageText(int index);

// The number of the message that names a colour mode (TColorMode 1 to 7), -1 for any other value.
int ColorModeMessage(int mode);
