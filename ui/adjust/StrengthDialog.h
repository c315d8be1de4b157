// The strength dialog of custom sharpening and custom softening: one slider from strong (left) to weak
// (right) beside a still preview of the picture, with a line that tells the current and the medium
// position. The accepted position becomes the filter's strength in percent (a higher percent is a
// weaker effect) and is remembered for the next run, per filter.
#pragma once

#include "lib/Mstring.h"
#include "picture/Adib.h"
#include "platform/vcl/qt/trackbar.h"
#include "ui/picture/frame/Previewdialog.h"

#include <QLabel>

#include <cstdint>

class TDialogStrength : public TPreviewDialog {
public:
    explicit TDialogStrength(QWidget* owner);
    ~TDialogStrength() override;

    // Sharpening: positions 0 to 16, strength 2.5 x position + 55 (55 to 95). Softening: positions 0 to
    // 14, strength 5 x position + 25 (25 to 95). True with *strength written on OK; false on Cancel with
    // *strength untouched.
    static bool ExecuteSharpStrength(Vcl::TForm* owner, AMString name, const PMemBitmap& picture, double* strength);
    static bool ExecuteSoftStrength(Vcl::TForm* owner, AMString name, const PMemBitmap& picture, double* strength);

    Vcl::TPanel* PanelMainClient;
    QLabel* LabelInfo;
    QLabel* LabelMin;
    QLabel* LabelMax;
    Vcl::TTrackBar* TrackBarQuality;

    void FormShow();
    void FormCloseQuery(bool& canClose);
    void TrackBarQualityChange();

    void SetTexts(AMString caption, AMString name, AMString left, AMString right, AMString info);
    void SetRange(std::int32_t minimum, std::int32_t maximum);
    void SetValueName(const AMString& valueName, std::int32_t defaultPosition);
    void SetPosition(std::int32_t position);
    void SetPicture(const PMemBitmap& picture);
    std::int32_t GetPosition() const;

    // The settings key of the dialog; the position lies in the section named with that same key text.
    static AMString SettingsKey();

    AMString ValueName;
    std::int32_t DefaultPosition = 0;
    AMString InfoText;

private:
    // The title of a failure while the preview is made (the operation the dialog is for).
    AMString title_;

    struct AUse;
    static bool Run(const AUse& use, Vcl::TForm* owner, AMString name, const PMemBitmap& picture, double* strength);
};
