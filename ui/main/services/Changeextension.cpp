/*
 * Replaces a file name's extension, or appends one where the last part has none.
 */
#include "ui/main/services/Changeextension.h"

namespace ABasicFileName {

AFileName ChangeExtension(const AFileName& name, const AMString& extension)
{
    const AMString& text = name.Text();
    // An empty name, or one that is only a backslash, comes back unchanged.
    if (text.Length() == 0 || (text.Length() == 1 && text.CStr()[0] == '\\'))
        return name;
    size_t stem = text.ReverseFindChar('.');
    // A dot before a later backslash belongs to a folder, so "a.b\c" with "txt" gives "a.b\c.txt".
    if (stem == AMString::npos || text.FindCharFrom(stem, '\\') != AMString::npos)
        stem = text.Length();
    AMString result(text.CStr(), stem);
    // "pic.bmp" with "png" or ".png" gives "pic.png"; an empty extension gives "pic.".
    if (extension.Length() == 0 || extension.CStr()[0] != '.')
        result += '.';
    result += extension;
    return AFileName(result);
}

} // namespace ABasicFileName
