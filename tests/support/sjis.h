// Shift-JIS bytes of a UTF-8 text, for comparing with what message boxes, labels and stores received.
// Inline and in one header, so that every test program has the one definition.
#pragma once

#include "lib/Sjistext.h"

#include <string>
#include <string_view>

inline std::string Sjis(std::u8string_view utf8)
{
    return _TK::SjisFromUtf8(utf8).CStr();
}
