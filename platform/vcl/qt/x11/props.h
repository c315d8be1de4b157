// The program's X connection and the window properties its X parts read, shared by the frame
// (frame.h) and the screen edge the bar reserves (strut.h).
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

// The connection of the xcb platform; nullptr on any other platform.
xcb_connection_t* X11Connection();
// The atom of the name, interned once per connection.
xcb_atom_t X11Atom(xcb_connection_t* c, const char* name);
xcb_window_t X11Root(xcb_connection_t* c);
// The window's property of 32-bit values, when it holds at least `count` of them.
bool X11ReadCardinals(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                      uint32_t* out, int count);
// The window's property of 32-bit values of this type, at most `most` of them (a list is outside input);
// nothing where the window has no such property.
std::optional<std::vector<uint32_t>> X11ReadList(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property,
                                                 xcb_atom_t type, uint32_t most);
// The window's parent (none when the window is gone).
xcb_window_t X11Parent(xcb_connection_t* c, xcb_window_t window);
// The window is mapped (viewable, or mapped under an unmapped parent).
bool X11Mapped(xcb_connection_t* c, xcb_window_t window);
// A manager that follows the desktop conventions runs on the screen.
bool X11ManagerRuns(xcb_connection_t* c);
// The manager announces support of the hint of this name (_NET_SUPPORTED); a manager that runs without a
// list (a manager that replaced another may find its list deleted by the one that ends) is taken to
// support every hint.
bool X11ManagerSupports(xcb_connection_t* c, const char* hint);
// The name that manager gives itself (empty when none runs or it names none).
std::string X11ManagerName(xcb_connection_t* c);
// The window's _NET_WM_STATE holds any of the states of these names (one read of the property).
bool X11HasAnyState(xcb_connection_t* c, xcb_window_t window, std::initializer_list<const char*> states);
// Sets the window's _NET_WM_WINDOW_TYPE to the one type of this name.
void X11SetWindowType(xcb_connection_t* c, xcb_window_t window, const char* type);
