// The tool-bar layout kept between runs.
#include "ui/main/MainForm.h"

#include "ui/main/ToolbarSetup.h"

#include <QToolBar>

#include <algorithm>

namespace {

// The nine records from the bands as they stand, in the order of the stored lists.
AToolbarSetups CurrentSetups(const TFormQuorvane& f)
{
    AToolbarSetups setups;
    for (auto [toolbar, action] : {std::pair{f.ToolbarFileList, f.ActionToolbarFileList},
                                   std::pair{f.ToolbarFileOpen, f.ActionToolbarFileOpen},
                                   std::pair{f.ToolbarFileSave, f.ActionToolbarFileSave},
                                   std::pair{f.ToolbarFileClose, f.ActionToolbarFileClose},
                                   std::pair{f.ToolbarFileInfo, f.ActionToolbarFileInfo},
                                   std::pair{f.ToolbarShow, f.ActionToolbarShow},
                                   std::pair{f.ToolbarUndo, f.ActionToolbarUndo},
                                   std::pair{f.ToolbarSelect, f.ActionToolbarSelect},
                                   std::pair{f.ToolbarWindow, f.ActionToolbarWindow}})
        setups.push_back(AToolbarSetup{toolbar, action, f.ControlBar->BandVisible(toolbar),
                                       f.ControlBar->BandLeft(toolbar), f.ControlBar->BandTop(toolbar)});
    return setups;
}

} // namespace

void TFormQuorvane::LoadToolbarLayout()
{
    AToolbarSetups setups = CurrentSetups(*this);
    LoadToolbarSetup(setups);
    // Stored places are outside input: each band starts within the bar's width (the bar keeps it inside its
    // right edge) and within as many rows as there are bands (a place beyond them would put it out of
    // reach, or past the bar's arithmetic).
    const int maxTop = static_cast<int>(setups.size()) * ControlBar->RowHeight();
    for (AToolbarSetup& s : setups) {
        s.posX = std::clamp(s.posX, 0, ControlBar->width());
        s.posY = std::clamp(s.posY, 0, maxTop);
    }
    // Bands placed from the top row down and from the left, so that each lands where it was.
    std::stable_sort(setups.begin(), setups.end(), ToolbarPositionLess);
    for (const AToolbarSetup& s : setups) {
        ControlBar->SetBandVisible(s.toolbar, s.visible);
        s.action->setChecked(s.visible);
        if (s.visible) {
            ControlBar->SetBandTop(s.toolbar, s.posY);
            ControlBar->SetBandLeft(s.toolbar, s.posX);
        }
    }
}

void TFormQuorvane::SaveToolbarLayout()
{
    SaveToolbarSetup(CurrentSetups(*this));
}
