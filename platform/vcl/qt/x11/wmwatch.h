// The X window manager as it comes and goes while the program runs: a desktop may start its programs
// before its manager, and a user may replace the running manager by another. A manager reads what it
// needs of a window (its type) as it takes it, so what the program gave a window for the manager before
// may be wrong for the one that runs now.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QObject;

// What the server says of the manager, as it says it.
enum class AManagerNotice {
    // Its announcements on the root window changed (its check window, _NET_SUPPORTING_WM_CHECK, or the
    // hints it supports), or the check window of one that ran is gone: a change is under way.
    kStirring,
    // The announcements have kept still a moment since: one manager arrived where none ran, replaced the
    // one that ran, or went. Announcements made one right after another are taken as one change.
    kChanged,
    // The manager's list of its clients (_NET_CLIENT_LIST) changed.
    kListed,
};

// Runs `notice` on the program's thread, outside the toolkit's handling of the event, for each notice
// above. Stops with `owner`. Nothing off X.
void FollowWindowManager(QObject* owner, std::function<void(AManagerNotice)> notice);

// The check window of the manager that runs (none when none runs).
xcb_window_t X11ManagerWindow(xcb_connection_t* c);

// The windows the manager that runs lists as its clients (_NET_CLIENT_LIST): those it has taken. Read from
// the server once per change of the list it tells of (another program's window that opens or closes costs
// one read), not on every call.
std::vector<xcb_window_t> X11ManagerClients(xcb_connection_t* c);

// How many times the manager's work area (_NET_WORKAREA) changed since the program first asked: a manager
// works it out again as a client's strip changes, so what was read of the clients' strips before one is out
// of date. Nothing where the program follows no notices (no application runs): nothing read is kept then.
std::optional<uint64_t> X11WorkAreaChanges(xcb_connection_t* c);

// The window is withdrawn: no manager holds it (it stands among the root's children, in no state a
// manager gives the windows it holds, or out of the list of the manager's clients).
bool X11Withdrawn(xcb_connection_t* c, xcb_window_t window);
