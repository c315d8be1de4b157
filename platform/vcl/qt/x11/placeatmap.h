// Window managers that frame X programs but announce no frames (the X server of a Wayland compositor,
// weston's) place a window once, as it is mapped: the frame they draw starts at the position the window
// stands at then, unless that is the screen's corner (0, 0), which leaves the place to them. They keep no
// later move of the window (they keep its size), and a window that asks to move before its first map is
// put where its inside would stand in a frame window at the corner. Their frame windows reach past the
// frame they draw by a shadow: as far as that answer to a window asking for the corner.
#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <functional>
#include <optional>

class QObject;
class QWidget;

// Such a manager runs: one that lists neither frame extents nor panels' strips among the hints it supports
// (asked again once the server tells of a change of manager, wmwatch.h).
bool X11PlacesOnlyAtMap();
// A manager runs that keeps panels' strips but lists no frame extents (a tiling one, i3): it places and sizes
// every window it frames itself, and a mapped window's request for other bounds is its to grant (a floating
// window's) or to refuse (a tiled one's), with no word where it refuses.
bool X11PlacesEveryWindow();

// The window, not mapped yet, asks for the screen's corner; the manager's answer is where the window stands
// at its map, and tells the width of the manager's shadow, kept for the program's windows. Nothing waits for
// the answer: it is taken as the server's notice of it comes, and the toolkit's map of the window is held
// from the manager until then (2 seconds at most), so that the manager takes the window where its answer
// put it. Nothing where no such manager runs.
void X11AskForTheCorner(QWidget* window);
// The shadow around the frames the manager draws (none until it is known).
QMargins X11FrameShadow();

// At its first map the window names its place to the manager as the program's own (the toolkit's hints then
// say so): a manager that centres a window that names no place puts it there at once. The place is its
// inside's, for the frame the program expects: the manager's answer for the frame, where it has come by the
// map, is taken first. Nothing where the manager places windows only as it maps them or places every window
// itself.
void X11NameThePlaceAtTheFirstMap(QWidget* window);

// The window, just created, passes the manager by up to its map: whatever the toolkit moves or raises on
// its way is done at once, and the manager, which learns the window's place from the notices, maps it where
// the program placed it rather than where it puts a window that moves before its map. Nothing for a window
// the manager has framed before. Where `hold` answers true as the toolkit maps the window, the window is
// held from the manager instead (hold.h), and reckoned not mapped (the program still places it) until
// X11LetGo.
void X11PassByUntilMapped(QWidget* window, std::function<bool()> hold = {});

// Asks the manager for the mapped window's inside to have this size (the toolkit's scaled pixels), whatever
// size the toolkit believes it has now.
void X11AskForSize(QWidget* window, const QSize& size);
// Asks the manager for the mapped window's inside to stand at these bounds (the toolkit's scaled pixels of the
// root window), the toolkit told nothing: it learns the manager's answer from the server.
void X11AskForPlace(QWidget* window, const QRect& inside);

// Runs `then` once, from the event loop, as the server tells the map of the window whose map the toolkit
// asked (on the next pass of the event loop where it is mapped already); nothing once `context` ends.
void X11WhenMapped(QWidget* window, QObject* context, std::function<void()> then);
// Where the window's inside stands, as the server has it, in the toolkit's scaled pixels of the root window;
// nothing while the window is not mapped (or held).
std::optional<QPoint> X11MappedOrigin(QWidget* window);
// The window's inside size as the server has it, in the toolkit's scaled pixels; nothing while the window is
// not mapped (or held).
std::optional<QSize> X11MappedSize(QWidget* window);
