// Names given on the command line that the program cannot take (without a drive-letter form in
// Shift-JIS) never reach the program's command line; each is reported as a picture that could not be
// opened, so that no name is dropped without a word.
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

// The argument as Shift-JIS text to show: every character that has no Shift-JIS form, and every byte
// that is no UTF-8, becomes "?".
std::string ShownName(const std::string& argument);
