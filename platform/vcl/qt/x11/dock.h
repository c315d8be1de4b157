// The window that holds the top edge's strip (strut.h) as a dock, where the window manager keeps every
// ordinary window inside its work area and would push that window below its own strip. A manager gives
// a dock no frame, no entry in its window list and no keyboard focus on a click: the program takes the
// focus for the window itself when the user clicks it, so that its keys (Alt and a menu's letter, typing
// in its lists) reach it.
#pragma once

class QWidget;

// Makes the window a dock before it is mapped, where the manager asks for one; nothing off X.
void DockWhereStripsNeedIt(QWidget* window);
