// The resize dialog: asks for the new size of the front picture, in percent or in pixels, with the
// aspect ratio held on request (the other side follows the side being typed). Each size box keeps a
// history of the texts entered in earlier runs. OK is available only while both boxes give a valid size
// other than the current one; the dialog hands out pixels and resizes nothing itself.
#pragma once

#include "lib/Mstring.h"
#include "picture/Adib.h"
#include "platform/vcl/qt/radiogroup.h"
#include "ui/picture/frame/Previewdialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

#include <cstdint>

class TDialogResize : public TPreviewDialog {
public:
    explicit TDialogResize(QWidget* owner);
    ~TDialogResize() override;

    // Runs the dialog on the picture of the given size (pixels, in *width and *height). True on OK with
    // the new size in pixels written back, false on Cancel with both untouched. Sides under 8 pixels are
    // left for the resize command to refuse.
    static bool Execute(Vcl::TForm* owner, AMString name, PMemBitmap picture, std::int32_t* width,
                        std::int32_t* height);

    QLabel* LabelCurrentSize;
    QLabel* LabelCurrentX;
    QLabel* LabelCurrentY;
    QLabel* LabelNewSize;
    QLabel* LabelNewX;
    QLabel* LabelNewY;
    QComboBox* ComboNewX;
    QComboBox* ComboNewY;
    Vcl::TRadioGroup* RadioUnit;
    QCheckBox* CheckHoldRatio;

    void FormShow();
    void FormCloseQuery(bool& canClose);
    void RadioUnitClick();
    void CheckHoldRatioClick();
    void ComboNewXChange();
    void ComboNewYChange();

    void SetName(AMString name);
    void SetPicture(PMemBitmap picture);
    void SetSize(std::int32_t width, std::int32_t height);
    // The new size in pixels from the two texts and the unit. Sysutils::EConvertError for a text that is
    // no number of the unit, ESizeOutOfRange for a side that is not a pixel count from 1 to 2^31 - 1.
    void GetNewSize(std::int32_t* width, std::int32_t* height) const;
    void UpdateButtonOk();

    class ESizeOutOfRange : public std::exception {};

    std::int32_t CurrentWidth = 0;
    std::int32_t CurrentHeight = 0;

private:
    // The box's text as the conversions read it.
    static std::string TextOf(const QComboBox* combo);
    // Brings the other box in line with the master box while the ratio is held; false on a failure
    // (the master's text is no positive number of the unit, or the derived side is out of range).
    bool FollowRatio(const QComboBox* master, QComboBox* other, std::int32_t masterSide,
                     std::int32_t otherSide) noexcept;
    // The change of a box's text: the other side follows only when the user is editing this box.
    void ComboChange(QComboBox* master, QComboBox* other, std::int32_t masterSide, std::int32_t otherSide);
};
