// Where the window manager frames windows as most do, every dialog of the program (a message box included)
// stands whole on the screen below the strip its bar reserves, title bar and all, however it came to stand
// where it was mapped. The toolkit centres a dialog over its owner within the work area as it knows them
// when it maps the dialog, and a busy manager has framed a box at the screen's corner all the same, its
// frame over the bar's menus: the dialog is moved in as the toolkit maps it, and, where the manager framed
// it elsewhere, asked back through the manager to the place it was mapped for. A busy manager has also moved
// a box there a moment after framing it right: a move of the manager's in the first moments after the map,
// before the user pressed a key or a button in the dialog, that leaves the frame not whole below the strip
// is asked back (a few times at most) to where the dialog last stood whole.
#pragma once

// From now on, for every dialog of the program (installed once; nothing off X, nor under the managers that
// place windows only as they map them or place every window themselves: stripkeeper.h).
void KeepDialogsWholeBelowTheStrip();
