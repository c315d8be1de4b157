// Names given on the command line that the program cannot take (without a drive-letter form in
// Shift-JIS) never reach the program's command line; each is reported as a picture that could not be
// opened, so that no name is dropped without a word. A second start reports the names it could not hand
// over the same way.
#pragma once

#include "platform/win32/wintypes.h"

#include <cstddef>
#include <string>
#include <vector>

// Shows the open failure (message miOpenFailed, "画像を開けませんでした。" and the name) for each argument,
// named as far as it can be shown (a character without a Shift-JIS form as "?"). When more names follow
// (of these or `following` others), the stop question of opening (titled miLoadTitle) comes after each;
// true when the user chose to stop.
bool ReportUnusableNames(HWND owner, const std::vector<std::string>& arguments, std::size_t following);

// The same for names already in Shift-JIS as they are to be shown.
bool ReportNamesNotOpened(HWND owner, const std::vector<std::string>& names, std::size_t following);

// The argument as Shift-JIS text to show: every character that has no Shift-JIS form, and every byte
// that is no UTF-8, becomes "?".
std::string ShownName(const std::string& argument);
