// The extension of a file name, as the picture window and the file-type table take it.
#pragma once

#include "picture/Picturefile.h"

// The text from the name's last "." to its end, the "." included; empty when the name has no "." or a "\"
// follows the last one. Both searches step over double-byte characters whole.
APictureFileName GetFileExtension(const APictureFileName& name);
