// Decimal numbers in the program's own notes on disk (a save's mark and record), which anyone who may write
// them can spoil: a number is read whole or not at all, never past its type's range.
#pragma once

#include <charconv>
#include <string_view>
#include <system_error>

namespace w32 {

// Reads all of `text` as a decimal number ('-' first for a negative one, where T has them); false when
// there is anything else in it, or the number is beyond T.
template <typename T>
bool ReadDecimal(std::string_view text, T& value)
{
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && at == end;
}

} // namespace w32
