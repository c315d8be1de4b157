// The screen cursor of the toolkit layer, as the class library's screen object has it: one cursor for the
// whole program, chosen by number. Negative numbers are the stock cursors; positive numbers are the
// program's own slots (slot 1 is the pan cursor). The desktop (Qt) installs the backend that shows it;
// without one the number is only remembered.
#pragma once

#include <functional>

namespace Vcl {

using TCursor = int;
constexpr TCursor crDefault = 0;
constexpr TCursor crNone = -1;
constexpr TCursor crArrow = -2;
constexpr TCursor crCross = -3;
constexpr TCursor crIBeam = -4;
constexpr TCursor crSizeNESW = -6;
constexpr TCursor crSizeNS = -7;
constexpr TCursor crSizeNWSE = -8;
constexpr TCursor crSizeWE = -9;
constexpr TCursor crHourGlass = -11;
constexpr TCursor crNo = -18;
constexpr TCursor crHandPoint = -21;
constexpr TCursor crSizeAll = -22;

TCursor GetScreenCursor();
void SetScreenCursor(TCursor cursor);

// Installs the function that shows a cursor number (nullptr: none).
void SetScreenCursorBackend(std::function<void(TCursor)> backend);

} // namespace Vcl
