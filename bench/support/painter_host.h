// The main window as far as a picture window needs it, for benchmarks that open picture windows.
#pragma once

#include "platform/vcl/qt/forms.h"
#include "ui/picture/PainterForm.h"

namespace bench {

class ABenchHost : public Vcl::TForm, public APainterHost {
public:
    ABenchHost() : TForm(nullptr, "TBenchHost") {}
    HWND PainterHostHandle() const override { return Handle(); }
    int PainterHostHeight() const override { return 60; }
};

} // namespace bench
