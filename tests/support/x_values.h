// A window's property of 32-bit values (a list of windows, atoms or numbers), read whole, for the X
// clients of the tests and the benchmarks.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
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
