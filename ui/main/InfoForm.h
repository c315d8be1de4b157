// The picture-information form: a report of the front picture (its number, name, size, colour mode and
// number of distinct colours) in a fixed-pitch memo beside a preview of the picture, closed by its one
// button, Enter, Escape or the close box.
#pragma once

#include "lib/Mstring.h"
#include "platform/vcl/qt/button.h"
#include "platform/vcl/qt/forms.h"
#include "platform/vcl/qt/panel.h"
#include "ui/picture/frame/PainterFrame.h"

#include <QPlainTextEdit>
#include <QSplitter>

#include <cstdint>

class TFormInfo : public Vcl::TForm {
public:
    explicit TFormInfo(QWidget* owner);
    ~TFormInfo() override;

    Vcl::TPanel* PanelBottom;
    Vcl::TPanel* PanelBottomClient;
    Vcl::TPanel* PanelBottomRight;
    Vcl::TButton* ButtonClose;
    Vcl::TPanel* PanelClient;
    QPlainTextEdit* Memo;
    QSplitter* Splitter;
    Vcl::TPanel* PanelImage;
    TFramePainter* ImageView;

    // Puts the report (Shift-JIS, lines ended by CR LF) into the memo.
    void SetReport(const AMString& report);
};

// The report of a picture, five lines each ended by CR LF: its window number, its file name, its size in
// pixels with the pixel count, the name of its colour mode and its number of distinct colours. Sizes and
// counts are grouped by three digits; the pixel count is taken in 64 bits.
AMString MakePictureReport(std::int32_t number, const AMString& fileName, std::int32_t width, std::int32_t height,
                           std::uint8_t colorMode, std::uint32_t colors);
