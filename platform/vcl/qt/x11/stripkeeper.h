// Where the window manager places a window only as it maps it and keeps no strip (placeatmap.h), the
// program keeps its other windows out of the strip its bar reserves (strut.h) itself: a window it places
// is mapped where it placed it (one shown while the bar's map is still to come is held from the manager
// until the bar is mapped, and placed below it then), and one the manager maximises over the strip,
// whether through the window's state or by its own frame's button (which changes no state), is made normal
// again and filled out from where it stands to the screen's far corner; maximised once more, it has its
// former size back. Where the manager places every window itself (i3), a dialog, which such a manager maps
// where it asks to stand, goes below the strip as it is mapped.
#pragma once

// From now on, for every window of the program but the strip's holder (installed once; nothing off X or
// under other managers).
void KeepWindowsOutOfTheStrip();
