// Where the window manager frames windows as most do, every dialog of the program (a message box included)
// stands whole on the screen below the strip its bar reserves, title bar and all, however it came to stand
// where it was mapped. The toolkit centres a dialog over its owner within the work area as it knows them
// when it maps the dialog, and a busy manager has framed a box at the screen's corner all the same, its
// frame over the bar's menus: the dialog is moved in as the toolkit maps it, and, where the manager framed
// it elsewhere, asked back through the manager to the place it was mapped for.
#pragma once

// From now on, for every dialog of the program (installed once; nothing off X, nor under the managers that
// place windows only as they map them or place every window themselves: stripkeeper.h).
void KeepDialogsWholeBelowTheStrip();
