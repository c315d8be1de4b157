// The names that a WM_DROPFILES message carries, as a receiving window reads them: through the drop
// handle, which is then released.
#pragma once

#include "platform/vcl/qt/input.h"

#include <string>
#include <vector>

inline std::vector<std::string> TakeDroppedFiles(WPARAM wParam)
{
    auto drop = reinterpret_cast<HDROP>(wParam);
    std::vector<std::string> names;
    const UINT n = DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < n; ++i) {
        char name[260];
        DragQueryFileA(drop, i, name, sizeof name);
        names.push_back(name);
    }
    DragFinish(drop);
    return names;
}
