// A manager answers a request about a window by changing the window; the server's notice of that change
// tells the answer, also an answer that leaves the window as it stood. The notices are read on a
// connection of their own, so that none is taken from the toolkit (which keeps only the last of a window's
// configure notices that wait in its queue), and followed from the event loop as they come: nothing waits
// for a manager's answer.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <functional>

class QObject;

// From now on gives `heard` each notice of this event mask about the window (structure or property
// changes) as it comes, from the event loop, until `heard` returns true or `owner` ends: a request sent
// after this is answered by a notice that `heard` is given. Nothing where no connection of its own can be
// had.
void X11FollowNotices(QObject* owner, xcb_window_t window, uint32_t mask,
                      std::function<bool(const xcb_generic_event_t&)> heard);
// Gives the followers at once every notice the server has sent so far (one round trip): what the server
// told the toolkit before now, it told them before too.
void X11CatchUpNotices();
