// The dialog that asks for the JPEG quality before a picture is written as JPEG: the picture's label, a
// fitted preview and a track bar of eleven steps. The position last confirmed is kept in the settings
// store and is the start the next time.
#pragma once

#include "lib/Mstring.h"
#include "picture/Adib.h"
#include "platform/vcl/qt/button.h"
#include "platform/vcl/qt/forms.h"
#include "platform/vcl/qt/panel.h"
#include "platform/vcl/qt/trackbar.h"
#include "ui/picture/frame/PainterFrame.h"

class QLabel;

class TDialogJpegQuality : public Vcl::TForm {
public:
    explicit TDialogJpegQuality(QWidget* owner);

    QLabel* LabelName;
    Vcl::TPanel* PanelImage;
    TFramePainter* ImageView;
    QLabel* LabelMin;
    QLabel* LabelMax;
    Vcl::TTrackBar* TrackBarQuality;
    Vcl::TButton* ButtonOk;
    Vcl::TButton* ButtonCancel;

    // Runs the dialog for the picture (an empty handle shows no preview). False when cancelled, with
    // *quality untouched; else true with *quality = 10 x the position, at least 1.
    static bool Execute(QWidget* owner, const AMString& label, PMemBitmap picture, int* quality);

    void FormShow();
    void FormCloseQuery(bool& canClose);
};
