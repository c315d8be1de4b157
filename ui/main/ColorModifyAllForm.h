// Colour adjustment for all pictures: the user picks a colour model, one of its stored presets and the
// pictures to which the preset is applied. A sixth column marks the pictures the model can adjust; only
// those are handed back. The form changes no picture itself; it keeps its placement and column widths
// under the settings key "ColorModifyAll".
#pragma once

#include "ui/main/PictureListForm.h"
#include "ui/services/PreferenceColor.h"

#include <QComboBox>

#include <cstdint>

class TFormColorModifyAll : public TFormPictureLists {
public:
    explicit TFormColorModifyAll(QWidget* owner);
    ~TFormColorModifyAll() override;

    QWidget* PanelModifyMethod;
    QComboBox* ComboColorModel;
    QComboBox* ComboModifyMethod;

    // With a preset chosen: its model and index, and the marked windows of the to-change list appended in
    // displayed order. Without one nothing is touched.
    void GetResult(AForms& pictures, TColorModel& model, std::int32_t& index) const;

    // The model of the chosen entry of ComboColorModel.
    TColorModel Model() const;

    void FormShow();
    void FormCloseQuery(bool& canClose);
    void ComboColorModelChange();
    void UpdateButtons() override;

protected:
    _TK::_CVec<AMString> ExtraItemTexts(TFormPainter& painter) const override;
};
