// A window's property of 32-bit values (a list of windows, atoms or numbers), read whole, and the atom of a
// name, for the X clients of the tests and the benchmarks.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

// The values where the window has the property with this type; empty otherwise (a manager's list of what
// it supports may run to a few hundred).
inline std::vector<uint32_t> XValues(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type)
{
    auto* reply = xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, type, 0, 4096), nullptr);
    std::vector<uint32_t> values;
    if (reply && reply->type == type && reply->format == 32) {
        const auto* p = static_cast<const uint32_t*>(xcb_get_property_value(reply));
        values.assign(p, p + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return values;
}

// The atom of the name (none where the server gave none).
inline xcb_atom_t XAtom(xcb_connection_t* c, const char* name)
{
    auto* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}
