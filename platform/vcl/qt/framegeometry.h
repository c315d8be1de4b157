// Outer geometry of top-level widgets. A window's bounds are its outer frame, the window manager's
// decorations included; Qt's geometry() is the client area inside it. Coordinates are those of the
// primary screen, whose top-left corner is (0, 0).
// The frame of a window that is not mapped yet is the one the manager announces for windows of its kind
// (asked once per kind, then remembered; nothing waits for the answer: a main window mapped before it comes is
// held from the manager, unseen, until then, and any other takes the frame last seen meanwhile). Once the window is exposed its own frame is read; where that
// differs, the window is set again so that its outer bounds stay those asked for (or the window's own
// handler decides), before the manager has drawn it.
#pragma once

#include <QMargins>
#include <QRect>

#include <functional>
#include <optional>

class QWidget;

QPoint PrimaryScreenOrigin();

// The frame around a top-level window (none for a child widget).
QMargins FrameMargins(QWidget* window);
QRect OuterBounds(QWidget* window);
void SetOuterBounds(QWidget* window, const QRect& bounds);
// The smallest outer size the user can give the window.
void SetOuterMinimumSize(QWidget* window, const QSize& size);
// Runs instead of keeping the outer bounds when the window's frame turns out other than expected; it is
// given the frame that was expected.
void SetFrameChangeHandler(QWidget* window, std::function<void(const QMargins& expected)> handler);

// The manager gives the window this frame whatever its flags say (none for a dock, which a manager may
// still announce a frame for); nothing: the frame is the manager's word again.
void SetKnownFrame(QWidget* window, const std::optional<QMargins>& frame);

// Where the frame a window will get comes from before it is mapped (tests simulate a window manager);
// an empty function restores the platform's own. Forgets the frames remembered so far.
using AFrameAnnouncer = std::function<std::optional<QMargins>(QWidget* window)>;
void SetFrameAnnouncer(AFrameAnnouncer announcer);
