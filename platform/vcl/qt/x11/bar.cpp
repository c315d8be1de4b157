/*
 * Sets up, in one call, each X11 behaviour the top-edge bar needs: the reserved strip, dock
 * typing, keys, popups, and dialogs and other windows kept out of the strip.
 */
#include "platform/vcl/qt/x11/bar.h"

#include "platform/vcl/qt/x11/dialogs.h"
#include "platform/vcl/qt/x11/dock.h"
#include "platform/vcl/qt/x11/handover.h"
#include "platform/vcl/qt/x11/keys.h"
#include "platform/vcl/qt/x11/placeatmap.h"
#include "platform/vcl/qt/x11/popups.h"
#include "platform/vcl/qt/x11/props.h"
#include "platform/vcl/qt/x11/stripkeeper.h"
#include "platform/vcl/qt/x11/strut.h"

void HoldTheTopEdge(QWidget* bar)
{
    // With no bar, or off X, none of the parts is set up.
    if (!bar || !X11Connection())
        return;
    KeepWindowsOutOfTheStrip();
    KeepDialogsWholeBelowTheStrip();
    ReserveTopEdge(bar);
    X11NameThePlaceAtTheFirstMap(bar);
    DockWhereStripsNeedIt(bar);
    FollowManagersWithTheBar(bar);
    KeepKeysWithTheirWindows(bar);
    KeepPopupsAtTheirOpeners();
}
