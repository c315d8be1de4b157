// The popups of the window that reserves the screen's top edge (x11strut.h). Qt keeps a popup inside its
// screen's available geometry, on X the window manager's work area, which leaves out the window's own
// strip: a menu of the window would open below the strip, away from its title. The window's menus, their
// submenus and its drop-down lists open instead where they open on a screen without that strip: right
// under or beside what opened them, and still below the strips of other clients.
#pragma once

class QWidget;

// From now on, for the popups that the window opens (directly or through its popups). Nothing happens
// while the program reserves no strip.
void KeepPopupsAtTheirOpeners(QWidget* window);
