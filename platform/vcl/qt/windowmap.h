// Window handles of Qt widgets. Top-level windows are registered with the layer's window table (so other
// processes see them and messages reach them); child windows that need a handle (for mouse capture or
// dropped files) take one from the same numbering. A handle ends with its widget.
#pragma once

#include "platform/win32/window.h"

class QWidget;

// Registers a top-level widget with the class name, owner and target; returns its handle (0 on failure).
HWND RegisterTopLevel(QWidget* widget, const char* className, HWND owner, w32::WindowTarget* target);
// The handle of any widget, made on first request (for a top-level one without a target: a plain
// registration under the class name "QWidget").
HWND RegisterWidgetHandle(QWidget* widget);
// Ends a widget's handle before the widget goes (a form does so before its window target is freed).
void ForgetWidget(QWidget* widget);
// The widget of a handle of this process, nullptr when there is none.
QWidget* WidgetOfHandle(HWND window);
// The handle of a widget, 0 when it has none.
HWND HandleOfWidget(const QWidget* widget);
