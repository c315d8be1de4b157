/*
 * Reads and writes X window properties over the xcb connection Qt already holds, for the program's
 * other X parts. Each reader sends its request, waits for the reply and frees it itself. Readers
 * check the reply's type and format and give back false, nothing or an empty value rather than
 * part of a value. X11Atom caches the names every other function here looks up. The manager checks
 * build on the _NET_SUPPORTING_WM_CHECK pair and on the _NET_SUPPORTED list.
 */
#include "platform/vcl/qt/x11/props.h"

#include <QGuiApplication>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>

xcb_connection_t* X11Connection()
{
    // The platform is checked first, so the X11 native interface is asked for only under xcb;
    // qGuiApp is null before the application object exists.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t X11Atom(xcb_connection_t* c, const char* name)
{
    // The cache belongs to one connection: atoms are only meaningful on the server they were
    // interned on, so a new connection empties it.
    static xcb_connection_t* of = nullptr;
    static std::map<std::string, xcb_atom_t> atoms;
    if (of != c) {
        atoms.clear();
        of = c;
    }
    if (auto known = atoms.find(name); known != atoms.end())
        return known->second;
    // With only_if_exists 0 the server creates the atom if no client has interned the name yet.
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    // A failed intern (no reply) is not cached, so the next call asks the server again.
    if (a != XCB_ATOM_NONE)
        atoms[name] = a;
    return a;
}

xcb_window_t X11Root(xcb_connection_t* c)
{
    const xcb_setup_t* setup = xcb_get_setup(c);
    // Only the first screen's root is used.
    return setup ? xcb_setup_roots_iterator(setup).data->root : xcb_window_t(XCB_WINDOW_NONE);
}

bool X11ReadCardinals(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                      uint32_t* out, int count)
{
    // The length is asked for in 32-bit units, so `count` values are requested; a property of
    // another type comes back with that type and no value, which the type check rejects.
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, property, type, 0, static_cast<uint32_t>(count)), nullptr);
    // The value length is in bytes: for `count` 2 at least 8 bytes must have arrived.
    const bool ok = reply && reply->type == type && reply->format == 32 &&
                    xcb_get_property_value_length(reply) >= count * 4;
    if (ok)
        std::memcpy(out, xcb_get_property_value(reply), static_cast<std::size_t>(count) * 4);
    std::free(reply);
    return ok;
}

std::optional<std::vector<uint32_t>> X11ReadList(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property,
                                                 xcb_atom_t type, uint32_t most)
{
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, type, 0, most), nullptr);
    std::optional<std::vector<uint32_t>> values;
    if (reply && reply->type == type && reply->format == 32) {
        const auto* p = static_cast<const uint32_t*>(xcb_get_property_value(reply));
        // The byte length divided by 4 gives the number of 32-bit values; a property with none
        // yields an empty list, not nothing.
        values.emplace(p, p + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return values;
}

xcb_window_t X11Parent(xcb_connection_t* c, xcb_window_t window)
{
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr);
    const xcb_window_t parent = tree ? tree->parent : xcb_window_t(XCB_WINDOW_NONE);
    std::free(tree);
    return parent;
}

bool X11Mapped(xcb_connection_t* c, xcb_window_t window)
{
    xcb_get_window_attributes_reply_t* reply =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
    // Anything but unmapped counts, so a window mapped under an unmapped parent (unviewable) is
    // mapped here.
    const bool is = reply && reply->map_state != XCB_MAP_STATE_UNMAPPED;
    std::free(reply);
    return is;
}

// The manager names its check window on the root window, and the check window names itself.
bool X11ManagerRuns(xcb_connection_t* c)
{
    const xcb_atom_t check = X11Atom(c, "_NET_SUPPORTING_WM_CHECK");
    uint32_t fromRoot = 0;
    uint32_t fromItself = 0;
    // Both reads must succeed and agree; a stale check window left by a manager that ended names
    // no one, or someone else.
    return check != XCB_ATOM_NONE && X11ReadCardinals(c, X11Root(c), check, XCB_ATOM_WINDOW, &fromRoot, 1) &&
           X11ReadCardinals(c, fromRoot, check, XCB_ATOM_WINDOW, &fromItself, 1) && fromRoot == fromItself;
}

std::string X11ManagerName(xcb_connection_t* c)
{
    uint32_t check = 0;
    // The check window is read again because X11ManagerRuns returns only whether the pair agrees.
    if (!X11ManagerRuns(c) ||
        !X11ReadCardinals(c, X11Root(c), X11Atom(c, "_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW, &check, 1))
        return {};
    // A name is a few letters; 64 values of 32 bits are plenty.
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, check, X11Atom(c, "_NET_WM_NAME"), X11Atom(c, "UTF8_STRING"), 0, 64), nullptr);
    std::string name;
    // A name of another type comes back with no value, so the name stays empty.
    if (reply && reply->format == 8)
        name.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                    static_cast<std::size_t>(xcb_get_property_value_length(reply)));
    std::free(reply);
    return name;
}

namespace {

// The window's list of atoms holds any of these names (one read of the property, at most `most` atoms);
// nothing where the window has no such list.
std::optional<bool> listHoldsAny(xcb_connection_t* c, xcb_window_t window, const char* property, uint32_t most,
                                 std::initializer_list<const char*> names)
{
    const auto atoms = X11ReadList(c, window, X11Atom(c, property), XCB_ATOM_ATOM, most);
    if (!atoms)
        return std::nullopt;
    // Names the server could not intern never match, even if the list holds an atom of value none.
    return std::any_of(names.begin(), names.end(), [&](const char* name) {
        const xcb_atom_t wanted = X11Atom(c, name);
        return wanted != XCB_ATOM_NONE && std::find(atoms->begin(), atoms->end(), wanted) != atoms->end();
    });
}

} // namespace

bool X11HasAnyState(xcb_connection_t* c, xcb_window_t window, std::initializer_list<const char*> states)
{
    // A window holds a handful of states; 32 is plenty.
    return listHoldsAny(c, window, "_NET_WM_STATE", 32, states).value_or(false);
}

bool X11ManagerSupports(xcb_connection_t* c, const char* hint)
{
    // Managers announce a few hundred hints at most. A manager that runs without a list has lost it to the
    // one it replaced, which deleted its own as it ended, after the new one had written its list.
    const std::optional<bool> listed = listHoldsAny(c, X11Root(c), "_NET_SUPPORTED", 1024, {hint});
    // A list that exists but lacks the hint gives false; only a missing list falls back to whether
    // a manager runs.
    return listed ? *listed : X11ManagerRuns(c);
}

void X11SetWindowType(xcb_connection_t* c, xcb_window_t window, const char* type)
{
    const xcb_atom_t atom = X11Atom(c, type);
    // Replace mode drops any types set before; the flush sends the change at once rather than with
    // the toolkit's next requests.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, X11Atom(c, "_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1,
                        &atom);
    xcb_flush(c);
}
