// Where the program's keys go as a dialog closes, and the bar's menus by their Alt keys from the program's
// other windows. As a modal window goes, a window manager gives the keyboard focus where it likes (the
// front picture mostly, never a dock): the window it was opened from takes them back. The
// program's commands end by giving the front picture the keys; the bar's menus still open by Alt and
// their letter there, as a click on their title opens them.
#pragma once

class QWidget;

// From now on, on X: a modal window of the program, as it is hidden, gives the keys back to the window
// it was opened from: the one whose Alt key opened the menu of the bar's that opened it (the bar holds the
// keys for its menus only), else the one that had them as it was shown (where there was none, the window
// the manager gives them to is held active); and Alt with a letter of a title of the window's menu bar,
// pressed in another window of the program while no modal window is up, gives the window the keys and
// opens that menu. Nothing off X.
void KeepKeysWithTheirWindows(QWidget* bar);

// The program gives a window the keys itself (a form's SetFocus): a dialog that closed just before gives
// its opener nothing.
void NoteKeysGiven();

// Gives a shown window of the program the keys, as a manager lets a program (a dock takes them itself).
// Nothing off X.
void GiveKeys(QWidget* window);

// The server's keyboard focus is on no window: none, the pointer's, or the screen's root (a manager that
// just took the screen may leave it there). False off X.
bool KeysGoNowhere();

// Where a dock of the program's took the server's focus itself (the bar, clicked or opening a menu by its
// Alt key), the window takes it on from the dock, as the program asks the manager to activate it: a
// manager that never saw the dock take it may hold the window active still, and then does nothing on
// the request. Nothing off X.
void TakeKeysFromADock(QWidget* window);

// The window of the program that holds the keyboard focus on the server becomes the one the program holds
// active, where the program missed its arrival (Xfwm4 can hand the focus on twice in a row as a modal
// dialog closes, and the toolkit is left holding the first). Nothing off X.
void HoldActiveWhereFocused();
