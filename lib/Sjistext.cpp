/*
 * Converts the program's UTF-8 texts to code page 932 bytes through the codec, throwing when
 * conversion fails.
 */
#include "lib/Sjistext.h"

#include "platform/win32/codec.h"

#include <stdexcept>
#include <string>

AMString _TK::SjisFromUtf8(std::u8string_view utf8)
{
    std::string out;
    if (!w32::Utf8ToCp932(std::string_view(reinterpret_cast<const char*>(utf8.data()), utf8.size()), out))
        throw std::invalid_argument("text outside code page 932");
    return AMString(out.data(), out.size());
}
