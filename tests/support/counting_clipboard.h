// Qt's clipboard behind a count of the questions put to the system (whether it offers a picture, under X a
// round trip to the server): installed as the program's clipboard for the counter's life, with Qt's notices
// of changes passed on as the program's start has them; the backend it replaced is installed again after.
#pragma once

#include "platform/vcl/qt/clipboard.h"

class ACountingClipboard : public TQtClipboard {
public:
    ACountingClipboard()
    {
        replaced_ = Vcl::SetClipboardBackend(nullptr);
        InstallQtClipboard();
        Vcl::SetClipboardBackend(this);
    }
    ~ACountingClipboard() override { Vcl::SetClipboardBackend(replaced_); }
    ACountingClipboard(const ACountingClipboard&) = delete;
    ACountingClipboard& operator=(const ACountingClipboard&) = delete;

    bool HasBitmap() override
    {
        ++asked;
        return TQtClipboard::HasBitmap();
    }

    int asked = 0;

private:
    Vcl::TClipboardBackend* replaced_ = nullptr;
};
