// Japanese texts that the program keeps as Shift-JIS bytes are written in the source as UTF-8 literals
// and converted once through the codec:
//   const AMString& title = _TK::SjisLiteral<u8"エラー">();   // converted on first use, then kept
//   AMString text = _TK::SjisFromUtf8(u8"...");                // converted at every call
#pragma once

#include "lib/Mstring.h"

#include <cstddef>
#include <string_view>

namespace _TK {

// Shift-JIS form of a UTF-8 text of the program's own. A text outside the code page is a fault in the
// program: it throws std::invalid_argument.
AMString SjisFromUtf8(std::u8string_view utf8);

// A UTF-8 literal as a template argument.
template <size_t N>
struct Utf8Literal {
    char8_t text[N];
    constexpr Utf8Literal(const char8_t (&s)[N])
    {
        for (size_t i = 0; i < N; ++i)
            text[i] = s[i];
    }
    constexpr std::u8string_view View() const { return std::u8string_view(text, N - 1); }
};

template <Utf8Literal S>
const AMString& SjisLiteral()
{
    static const AMString converted = SjisFromUtf8(S.View());
    return converted;
}

} // namespace _TK
