// The popups of the program while one of its windows reserves the screen's top edge (strut.h). Qt keeps
// a popup inside its screen's available geometry, on X the window manager's work area, which leaves out
// the program's own strip: a menu or list of any window of the program that stands over the strip would
// open below it, away from what opened it. The program's menus, submenus, context menus and drop-down
// lists open instead where they open on a screen without that strip: right under or beside what opened
// them, or at the point the context menu was asked for; only ever moved up, and still below the strips of
// other clients.
#pragma once

// From now on, for every popup of every window of the program; a second call adds nothing. Nothing
// happens while the program reserves no strip.
void KeepPopupsAtTheirOpeners();
