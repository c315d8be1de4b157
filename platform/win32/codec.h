// Text codec between the program's Shift-JIS bytes (code page 932) and UTF-8, used only at the edges
// (POSIX calls, Qt, argv, dropped files, dialogs). Every conversion is checked by converting back: text
// that does not survive the round trip is refused, never replaced. Shift-JIS text that the program's own
// character walk would misread (lead bytes F0-FC, or 80, A0, FD-FF) is refused in both directions.
#pragma once

#include <string>
#include <string_view>

namespace w32 {

// False (output untouched) when the text does not convert both ways unchanged.
bool Cp932ToUtf8(std::string_view cp932, std::string& utf8);
bool Utf8ToCp932(std::string_view utf8, std::string& cp932);

// True when every byte of the text is a character of the program's Shift-JIS walk: ASCII, a half-width
// kana (A1-DF), or a lead byte 81-9F / E0-EF followed by a trail byte 40-7E / 80-FC.
bool IsWalkableCp932(std::string_view cp932);

} // namespace w32
