/*
 * Replaces a name's extension by cutting off GetFileExtension's length and appending the new one.
 */
#include "ui/services/Changeextension.h"

#include "picture/Fileextension.h"

namespace ABasicFileName {

AFileName ChangeExtension(const AFileName& name, const AMString& extension)
{
    const AMString& text = name.Text();
    if (text.Length() == 0 || (text.Length() == 1 && text.CStr()[0] == '\\'))
        return name;
    AMString result(text.CStr(), text.Length() - GetFileExtension(name).Length());
    // "bmp" becomes ".bmp"; ".bmp" is appended as it is.
    if (extension.Length() == 0 || extension.CStr()[0] != '.')
        result += '.';
    result += extension;
    return AFileName(result);
}

} // namespace ABasicFileName
