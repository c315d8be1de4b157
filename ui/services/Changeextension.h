// Replacing the extension of a file name: the help file beside the program, and the names chosen in
// the picture window's save dialogs.
#pragma once

#include "lib/Filename.h"
#include "lib/Mstring.h"

namespace ABasicFileName {

// The name with the text from its last "." on replaced by the extension, or the extension appended when
// the name has none (no "." or a "\" after the last one; "." inside a double-byte character never
// counts). A "." goes in front unless the extension begins with one. The empty name and the name "\"
// come back unchanged; a result of 259 bytes or more is the empty name.
AFileName ChangeExtension(const AFileName& name, const AMString& extension);

} // namespace ABasicFileName
