#include "ui/main/ToolbarSetup.h"

#include "lib/Registry.h"
#include "ui/services/Preference.h"

#include <algorithm>

namespace {

constexpr const char* kVisible = "visible";
constexpr const char* kPosX = "pos x";
constexpr const char* kPosY = "pos y";

} // namespace

bool ToolbarPositionLess(const AToolbarSetup& a, const AToolbarSetup& b)
{
    if (a.visible != b.visible)
        return !a.visible;
    if (a.posY != b.posY)
        return a.posY < b.posY;
    return a.posX < b.posX;
}

void LoadToolbarSetup(AToolbarSetups& setups)
{
    try {
        _TK::ARegistry store = APreference::OpenStore("Toolbars");
        // The stored count is outside input: it is cut to the records before any of them is read.
        const std::uint32_t count = std::min<std::uint32_t>(store.ReadBoolCount(kVisible), setups.size());
        for (std::uint32_t i = 0; i < count; ++i) {
            AToolbarSetup& s = setups[i];
            s.visible = store.ReadBoolItem(kVisible, i, s.visible);
            s.posX = store.ReadIntegerItem(kPosX, i, s.posX);
            s.posY = store.ReadIntegerItem(kPosY, i, s.posY);
        }
    } catch (...) {
        // A store that cannot be opened or read leaves the layout as it is.
    }
}

void SaveToolbarSetup(const AToolbarSetups& setups)
{
    try {
        _TK::ARegistry store = APreference::OpenStore("Toolbars");
        store.WriteBoolCount(kVisible, static_cast<std::uint32_t>(setups.size()));
        for (std::uint32_t i = 0; i < setups.size(); ++i) {
            store.WriteBoolItem(kVisible, i, setups[i].visible);
            store.WriteIntegerItem(kPosX, i, setups[i].posX);
            store.WriteIntegerItem(kPosY, i, setups[i].posY);
        }
    } catch (...) {
        // A layout that cannot be written is not kept; nothing is reported.
    }
}
