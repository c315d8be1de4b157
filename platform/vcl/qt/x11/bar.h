// The program's bar on X: the window that holds the screen's top edge. The one call that sets up every
// part of it; the parts themselves know nothing of each other but what their headers say.
#pragma once

class QWidget;

// From now on the window reserves the top edge (strut.h), is a dock where the manager needs one
// (dock.h), names its place at the top to the manager at its first map (placeatmap.h), and stays
// mapped at the top over every change of manager (handover.h), keeps the program's
// keys with their windows and opens its menus by Alt from the others (keys.h); the program's popups open
// at their openers (popups.h) and its other windows keep out of the strip where the manager does not
// (stripkeeper.h). Nothing off X.
void HoldTheTopEdge(QWidget* bar);
