/*
 * Cuts the extension from a name: "dir\a.png" gives ".png", and "a.b\c" gives nothing.
 */
#include "picture/Fileextension.h"

APictureFileName GetFileExtension(const APictureFileName& name)
{
    std::size_t dot = name.ReverseFindChar('.');
    if (dot == APictureFileName::npos || name.FindCharFrom(dot, '\\') != APictureFileName::npos)
        return APictureFileName();
    return APictureFileName(name.CStr() + dot, name.Length() - dot);
}
