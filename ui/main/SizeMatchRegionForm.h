// Size matching to a region: the user gives a standard size in pixels, typed (with the histories of
// earlier sizes) or taken from a table of common picture sizes, picks the open pictures whose size is
// matched to it, and the fitting method. The form changes no picture itself.
#pragma once

#include "ui/main/SizeMatchForm.h"

#include <QLineEdit>

class TFormSizeMatchRegion : public TFormSizeMatch {
public:
    explicit TFormSizeMatchRegion(QWidget* owner);
    ~TFormSizeMatchRegion() override;

    QWidget* PanelStandardSize;
    QLabel* LabelStandardDx;
    QComboBox* ComboStandardDx;
    QLineEdit* EditStandardDx;
    QLabel* LabelStandardDy;
    QComboBox* ComboStandardDy;
    QLineEdit* EditStandardDy;
    QComboBox* ComboSizeTable;

    // The standard size (both 1 when a text is no whole number or is negative), the windows to change
    // appended in displayed order; the chosen method, -1 when none is chosen.
    TSizeMatchMethod GetPicturesToChange(AForms& pictures, std::int32_t& width, std::int32_t& height) const;

    void FormShow();
    void FormCloseQuery(bool& canClose);
    void PanelStandardSizeResize();
    void ComboSizeTableChange();
    void EditStandardDxChange(QLineEdit* sender);
    void ComboStandardDxChange();
    void UpdateButtons() override;

private:
    // Custom mode (the table's first entry) reads the combos, any other state the edits.
    bool CustomMode() const { return ComboSizeTable->currentIndex() == 0; }
    // The texts of the standard size as the current mode shows them.
    QString WidthText() const;
    QString HeightText() const;
    // The standard size; false when a text does not convert.
    bool StandardSize(std::int32_t& width, std::int32_t& height) const;
};
