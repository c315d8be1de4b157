// The X window manager as it comes and goes while the program runs: a desktop may start its programs
// before its manager, and a user may replace the running manager by another. A manager reads what it
// needs of a window (its type) as it takes it, so what the program gave a window for the manager before
// may be wrong for the one that runs now.
#pragma once

#include <xcb/xcb.h>

#include <functional>
#include <vector>

class QObject;

// Runs `changed` on the program's thread whenever the manager's announcements on the root window change
// (its check window, _NET_SUPPORTING_WM_CHECK, or the hints it supports): one arrives where none ran,
// replaces the one that ran, or goes. Announcements made one right after another are taken as one change.
// Stops with `owner`. Nothing off X.
void FollowWindowManager(QObject* owner, std::function<void()> changed);

// The check window of the manager that runs (none when none runs).
xcb_window_t X11ManagerWindow(xcb_connection_t* c);

// The windows the manager that runs lists as its clients (_NET_CLIENT_LIST): those it has taken.
std::vector<xcb_window_t> X11ManagerClients(xcb_connection_t* c);

// The window is withdrawn: no manager holds it (it stands among the root's children, in no state a
// manager gives the windows it holds).
bool X11Withdrawn(xcb_connection_t* c, xcb_window_t window);

