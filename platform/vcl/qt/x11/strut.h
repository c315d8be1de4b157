// The strip along the screen's top edge that a window reserves, as a desktop panel does: the window
// manager then keeps it out of its work area, so that the windows it maximises, whoever asks, stay below
// that window (_NET_WM_STRUT_PARTIAL). The program itself still counts the strip as its own work area.
#pragma once

#include <QRect>

#include <optional>

class QWidget;

// From now on the window reserves the screen's top edge down to its outer bottom, across its width,
// while it is shown; the reservation follows its bounds, but no deeper than the window's height below
// the other clients' strips (its place), where the manager keeps strips: a manager that pushes the window
// down does not deepen it. One window of the program holds it. The program's popups still open at what
// opened them (popups.h, set up with the rest of the bar in bar.h). Nothing happens off X.
void ReserveTopEdge(QWidget* window);

// While the program holds a reservation: the top of the work area as the other clients' reservations
// leave it, in the coordinates of the primary screen (the window manager's work area starts below the
// program's own strip). Nothing when there is no reservation of the program's to take out.
std::optional<int> WorkAreaTopOfOthers();

// The window that holds the reservation (none before ReserveTopEdge), and the strip it reserves as it
// stands, in the coordinates of the primary screen (nothing while it is not shown).
QWidget* ReservationHolder();
std::optional<QRect> ReservedStrip();

// The bounds (outer, in the coordinates of the primary screen) at which the program places one of its
// windows, moved down to just below the strip that another window of the program reserves where they
// reach into it: that strip is its holder's alone. Other bounds come back as they are.
QRect BelowReservedStrip(const QWidget* window, const QRect& bounds);
