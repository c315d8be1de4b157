// The bar over a change of window manager. Whatever managers come and go, and however quickly they follow
// one another, the bar ends mapped, with the type the manager that finally runs needs (dock.h), at the top
// of the screen below the other clients' strips; and once the manager has taken the program's windows,
// the one that had the keys before the change has them again, where the manager lets a program choose.
// It follows what the server says (the managers' announcements and lists of clients, the bar's own map,
// parent, place and state), never a timed wait: a map that a going manager swallowed is asked again of
// the one that comes, and a bar a manager moves (kwin centres a dock it takes late) is put back at the top
// whenever the manager lets it, a few times at most per manager, so as not to fight one that keeps it
// elsewhere on purpose.
#pragma once

class QWidget;

// From now on, for the bar (the holder of the strip, strut.h); nothing off X.
void FollowManagersWithTheBar(QWidget* bar);
