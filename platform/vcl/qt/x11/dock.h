// The window that holds the top edge's strip (strut.h) as a dock, where the window manager keeps every
// ordinary window inside its work area and would push that window below its own strip. A manager gives
// a dock no frame, no entry in its window list and no keyboard focus on a click: the program takes the
// focus for the window itself when the user clicks it, so that its keys (Alt and a menu's letter, typing
// in its lists) reach it.
#pragma once

class QWidget;

// Makes the window a dock before it is mapped, where the manager asks for one; nothing off X.
void DockWhereStripsNeedIt(QWidget* window);

// Gives the window the type the manager that runs now needs (nothing while none runs). True where that
// changed its type: a manager reads the type only as it takes a window, so one that holds the window
// already must let it go and take it again (handover.h).
bool RetypeForTheManager(QWidget* window);

// The window is a dock (a manager gives it the focus on no click, nor any other time).
bool X11Docked(const QWidget* window);
