#include "picture/Fileextension.h"

APictureFileName GetFileExtension(const APictureFileName& name)
{
    const AMString& text = name.Text();
    std::size_t dot = text.ReverseFindChar('.');
    if (dot == AMString::npos || text.FindCharFrom(dot, '\\') != AMString::npos)
        return APictureFileName();
    return APictureFileName(text.CStr() + dot, text.Length() - dot);
}
