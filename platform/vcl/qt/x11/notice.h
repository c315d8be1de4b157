// A manager answers a request about a window by changing the window; the server's notice of that change
// tells the answer, also an answer that leaves the window as it stood. The notices are read on a
// connection of their own, so that none is taken from the toolkit, and waited for without a timed sleep:
// the wait ends as the notice comes, or at its bound for a manager that does not answer.
#pragma once

#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>

class AX11Notice {
public:
    // Starts listening for the window's notices of this event mask (structure or property changes): a
    // request sent after this is answered by a notice that Await sees. Listens to nothing where no
    // connection of its own can be had.
    AX11Notice(xcb_window_t window, uint32_t mask);
    ~AX11Notice();
    AX11Notice(const AX11Notice&) = delete;
    AX11Notice& operator=(const AX11Notice&) = delete;

    // Waits for a notice of this type about the window (for a property notice, of a new value of this
    // property) for at most `most`; true once one has come.
    bool Await(uint8_t type, std::chrono::milliseconds most, xcb_atom_t property = XCB_ATOM_NONE);

private:
    xcb_window_t window_;
};
