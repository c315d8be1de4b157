// The layout of the main window's tool bars kept between runs: one record per band (its tool bar, the
// action that shows and hides it, whether it is shown, and its place in the control bar), read from and
// written to the settings store as three lists ("visible", "pos x", "pos y" under "Toolbars"), item i
// belonging to tool bar i of the fixed order.
#pragma once

#include "lib/Containers.h"

#include <cstdint>

class QToolBar;
class TAction;

struct AToolbarSetup {
    QToolBar* toolbar;
    TAction* action;
    bool visible;
    std::int32_t posX; // the band's left in the control bar
    std::int32_t posY; // the band's top
};

using AToolbarSetups = _TK::_CVec<AToolbarSetup>;

// The order in which a restored layout is applied: hidden records first, then the visible ones row by
// row from the top and within a row from the left (signed comparisons). Records that tie on all three
// compare false both ways.
bool ToolbarPositionLess(const AToolbarSetup& a, const AToolbarSetup& b);

// Overlays the stored layout on the records, whose values serve as defaults: as many records as the
// "visible" list counts (at most the number of records), each value that is missing or unreadable keeping
// the record's own. Nothing is reported.
void LoadToolbarSetup(AToolbarSetups& setups);
// Stores the records: the "visible" list cut to their number, then item i of the three lists per record.
void SaveToolbarSetup(const AToolbarSetups& setups);
