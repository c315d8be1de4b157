// Colour matching selection: the user picks among the full-colour pictures one standard picture and the
// pictures whose colours are matched to it. The form changes no picture itself; it keeps its placement
// and column widths under the settings key "SimpleColorMatching".
#pragma once

#include "ui/main/PictureListForm.h"

class TFormColorMatch : public TFormPictureLists {
public:
    explicit TFormColorMatch(QWidget* owner);
    ~TFormColorMatch() override;

    // Appends the windows to change in displayed order.
    void GetPicturesToChange(AForms& pictures) const;

    void FormShow();
    void FormCloseQuery(bool& canClose);
    void UpdateButtons() override;
};
