// Size matching to a picture: the user picks among the open pictures one standard picture, the pictures
// whose size is matched to it, and the fitting method. The form changes no picture itself.
#pragma once

#include "ui/main/SizeMatchForm.h"

class TFormSizeMatchPicture : public TFormSizeMatch {
public:
    explicit TFormSizeMatchPicture(QWidget* owner);
    ~TFormSizeMatchPicture() override;

    // Appends the windows to change in displayed order; the chosen method, -1 when none is chosen.
    TSizeMatchMethod GetPicturesToChange(AForms& pictures) const;

    void FormShow();
    void FormCloseQuery(bool& canClose);
    void UpdateButtons() override;
};
