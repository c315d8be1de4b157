// A window held from the manager: the toolkit maps it out of sight, inside a window of the program's that is
// never shown and that no manager hears of, and the program lets it go to the manager later, which then maps
// it where it stands. Meanwhile the program places the window as one not mapped yet, and the manager frames
// it where the program put it last.
#pragma once

#include <xcb/xcb.h>

#include <functional>

class QWidget;
class QWindow;

// Runs `atMap` once, as the toolkit maps the window: its platform window's show comes just before the map.
void X11AtTheMap(QWindow* handle, std::function<void()> atMap);
// Holds the window, created and not mapped yet, from the manager; nothing for one that is mapped or that a
// manager has framed. Held no longer once destroyed.
void X11Hold(QWidget* window);
bool X11Held(xcb_window_t window);
// A held window goes to the manager, which maps it where it stands then (nothing for one not held); one the
// toolkit has hidden meanwhile stays unmapped, the manager's at its next map. With `askSize`, the window's
// size is asked of the manager before the map: a manager may take a window put on the root for a new one of
// a size of its own (weston's: 10 x 10) and frame it so. The manager may move a window as it answers (weston
// puts it where its answer to a request for the corner did): only for a window that stands there already.
void X11LetGo(QWidget* window, bool askSize = false);
