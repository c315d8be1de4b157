// Keys typed through the X server's test extension, as a user's keyboard types them: for the X clients of
// the tests and the tools that drive the program from outside.
#pragma once

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

// The key that types the symbol in the server's keyboard map, and the level it stands at there (0 alone, 1
// with Shift); key 0 where none types it.
struct AXKey {
    xcb_keycode_t code = 0;
    int level = 0;
};

inline AXKey XKeyAndLevelOf(xcb_connection_t* c, uint32_t symbol)
{
    const xcb_setup_t* setup = xcb_get_setup(c);
    const uint8_t count = uint8_t(setup->max_keycode - setup->min_keycode + 1);
    auto* map = xcb_get_keyboard_mapping_reply(c, xcb_get_keyboard_mapping(c, setup->min_keycode, count), nullptr);
    AXKey key;
    if (map) {
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
        for (int i = 0; i < count && !key.code; ++i)
            for (int j = 0; j < map->keysyms_per_keycode && !key.code; ++j)
                if (syms[i * map->keysyms_per_keycode + j] == symbol)
                    key = {xcb_keycode_t(setup->min_keycode + i), j};
    }
    std::free(map);
    return key;
}

inline xcb_keycode_t XKeyOf(xcb_connection_t* c, uint32_t symbol)
{
    return XKeyAndLevelOf(c, symbol).code;
}

// Presses the keys of the symbols in turn and lets them go in the reverse order (Alt, then F: Alt+F).
inline void XPressKeys(xcb_connection_t* c, xcb_window_t root, std::initializer_list<uint32_t> symbols)
{
    std::vector<xcb_keycode_t> codes;
    for (uint32_t symbol : symbols)
        codes.push_back(XKeyOf(c, symbol));
    for (xcb_keycode_t code : codes)
        xcb_test_fake_input(c, XCB_KEY_PRESS, code, XCB_CURRENT_TIME, root, 0, 0, 0);
    for (auto code = codes.rbegin(); code != codes.rend(); ++code)
        xcb_test_fake_input(c, XCB_KEY_RELEASE, *code, XCB_CURRENT_TIME, root, 0, 0, 0);
    xcb_flush(c);
}

// Types the text, one character a key (ASCII, whose symbols are their codes), with Shift for those at a
// key's second level.
inline void XTypeText(xcb_connection_t* c, xcb_window_t root, const std::string& text)
{
    constexpr uint32_t kShift = 0xffe1;
    for (const char ch : text) {
        const AXKey key = XKeyAndLevelOf(c, uint8_t(ch));
        if (key.level == 1)
            XPressKeys(c, root, {kShift, uint8_t(ch)});
        else
            XPressKeys(c, root, {uint8_t(ch)});
    }
}
