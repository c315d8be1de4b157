// The frame an X window manager draws around a top-level window, as the manager announces it in the
// window's _NET_FRAME_EXTENTS property, and the manager's view of the window's state.
#pragma once

#include <QMargins>

#include <functional>
#include <optional>

class QWidget;

// True when the program runs on X (the xcb platform) with a window manager that announces frames.
bool X11FramesAnnounced();

// The frame of the window (which gets its native window here if it has none yet), in the toolkit's scaled
// pixels: the one the manager announces, or else, for a mapped window, the one the window tree shows (the
// manager's window that holds it). Nothing when X11FramesAnnounced is false, or for a window held from the
// manager (hold.h).
// A window a manager let go keeps that manager's extents: they are not read for it (nothing is known while a
// manager that announces frames runs) until a manager writes new ones.
std::optional<QMargins> X11FrameExtents(QWidget* window);
// Asks a manager that lists the request (_NET_REQUEST_FRAME_EXTENTS) for the frame it would give the window,
// not mapped or held, as the window stands now. Nothing waits for the answer: `answered` is given it from the
// event loop as the server tells it, however late, or nothing once that manager has gone or 10 seconds have
// passed without one; once either way. A manager that let three requests in a row go unanswered that long
// (those open together counting once) is not asked again. False, and nothing asked, where no such manager
// runs or the window is mapped.
bool X11AskFrameExtents(QWidget* window, std::function<void(std::optional<QMargins>)> answered);
// The window stands in a window of the manager's that is still a single pixel: kwin maps its frame so, and
// sizes and places it a moment later. The window's exposure there shows nothing of it.
bool X11InUnsizedFrame(QWidget* window);
// Called for the program's window each time a manager writes its extents after the window was let go.
void X11OnFrameWritten(std::function<void(QWidget*)> written);

// The manager has the window maximised (either way) or full screen, whatever Qt has learnt of it yet.
bool X11ManagerMaximised(QWidget* window);

// Asks the manager to minimise a window, keeping the state it comes back to (maximised or normal), as the
// frame's button does; and to bring a minimised window back in that state, as a task bar does. False when
// no manager that follows the desktop conventions runs.
bool X11Minimise(QWidget* window);
bool X11RestoreMinimised(QWidget* window);
// Asks the manager to make a maximised window normal again, as the frame's button does.
bool X11Unmaximise(QWidget* window);
// Asks the manager to activate the window, as the program's own request stamped with the server's time of
// the moment (read from a change of the window's property once the server reports it), instead of the
// toolkit's time of its last event: a manager that chose another window after that event takes the older
// stamp for a stale request. False when no manager that follows the desktop conventions runs.
bool X11ActivateStampedNow(QWidget* window);
