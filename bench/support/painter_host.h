// The main window as far as a picture window needs it, for benchmarks that open picture windows, and the
// opening and resetting of those windows.
#pragma once

#include "platform/vcl/qt/forms.h"
#include "ui/picture/PainterForm.h"

#include <QCoreApplication>

#include <vector>

namespace bench {

class ABenchHost : public Vcl::TForm, public APainterHost {
public:
    ABenchHost() : TForm(nullptr, "TBenchHost") {}
    HWND PainterHostHandle() const override { return Handle(); }
    int PainterHostHeight() const override { return 60; }
};

// A picture window of host showing picture at full size, as if opened from a file.
inline TFormPainter* OpenPictureWindow(APainterHost* host, const PImageBuffer& picture)
{
    auto* window = new TFormPainter(nullptr, host);
    window->Manager->FileName = AFileName("Z:\\bench.jpg");
    window->Picture = picture;
    window->FramePainter->SetPictureZoom(picture->GetBitmap(), dsS0100, false);
    window->UpdateStatus();
    return window;
}

// Every window (windows[i]) shows its photograph (photographs[i]) again, with an empty history, so that
// each iteration of a benchmark starts from the same pictures.
template <class Windows>
void ShowPhotographsAgain(const Windows& windows, const std::vector<PImageBuffer>& photographs)
{
    for (size_t i = 0; i < photographs.size(); ++i) {
        TFormPainter* w = windows[i];
        w->UndoList.clear();
        w->RedoList.clear();
        if (!(w->Picture == photographs[i])) {
            w->Picture = photographs[i];
            w->ShowCurrentPicture();
        }
    }
    QCoreApplication::processEvents();
}

} // namespace bench
