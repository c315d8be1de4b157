// Mouse and cursor services of the Qt desktop: the screen cursor shown as Qt's override cursor (with the
// program's own cursor slots), mouse capture, cursor clipping, dropped files and the program's fonts.
#pragma once

#include "platform/vcl/core/screen.h"
#include "platform/win32/wintypes.h"

#include <QCursor>
#include <QFont>

#include <string>
#include <vector>

class QWidget;

// Shows Vcl::SetScreenCursor through Qt and installs the program's cursor slots (slot 1: the pan cursor).
void InstallQtCursors();
// The Qt cursor of a cursor number.
QCursor CursorOf(Vcl::TCursor cursor);
// Puts a cursor into one of the program's slots (positive numbers).
void SetCursorSlot(Vcl::TCursor slot, const QCursor& cursor);
// The pan cursor: an open hand drawn by the program.
QCursor MakePanCursor();

HWND SetCapture(HWND window);
BOOL ReleaseCapture();
HWND GetCapture();
// Confines the mouse to a screen rectangle; nullptr frees it. Where the desktop cannot move the mouse
// the rectangle is only remembered (ClippedCursorRect).
BOOL ClipCursor(const RECT* rect);
bool ClippedCursorRect(RECT& rect);

// Dropped files: a widget that accepts them gets WM_DROPFILES with a drop handle in wParam; the handler
// reads the names (Windows form, Shift-JIS) with DragQueryFileA and ends with DragFinish.
constexpr UINT WM_DROPFILES = 0x0233;
using HDROP = void*;
void DragAcceptFiles(HWND window, BOOL accept);
UINT DragQueryFileA(HDROP drop, UINT index, LPSTR buffer, UINT size);
void DragFinish(HDROP drop);
// Delivers a drop of POSIX paths to a window as the desktop would (tests call it); names that have no
// Windows form are left out. Returns the window's result.
LRESULT DeliverDroppedFiles(HWND window, const std::vector<std::string>& posixPaths);

// The program's Japanese proportional gothic at a class-library font height (negative: pixels).
QFont GothicFont(int height);
// The program's Japanese fixed-pitch gothic, likewise.
QFont GothicFixedFont(int height);
// The class-library height of a font: minus its pixel size (a point size counts at 96 pixels per inch),
// 0 when the font has neither.
int FontHeight(const QFont& font);
