// What the two size-matching forms share beyond the picture lists: the shape column, the list of fitting
// methods below the to-change list, and the state kept under the settings key "SizeMatching" (placement)
// and in the preferences (the method and the column widths, which both forms share).
#pragma once

#include "ui/main/PictureListForm.h"
#include "ui/main/SizeMatching.h"

#include <QComboBox>

#include <initializer_list>

class TFormSizeMatch : public TFormPictureLists {
public:
    QWidget* PanelModify;
    QLabel* LabelModify;
    QComboBox* ComboModify;

    // The chosen fitting method, -1 when none is chosen.
    TSizeMatchMethod Method() const { return ComboModify->currentIndex(); }

    void PanelModifyResize();

protected:
    // reference: the word for what the pictures are matched to in the method texts.
    TFormSizeMatch(QWidget* owner, const char* className, const char* name, int height, bool withStandard,
                   const QString& reference);

    // The lists' column widths from and to the preferences: the six of each list in turn (loaded,
    // standard, to change) from the entry given for it.
    void ReadColumns(std::initializer_list<int> firstEntries);
    void WriteColumns(std::initializer_list<int> firstEntries) const;
    // The stored method, one outside the list taken as the first method.
    void ReadMethod();
    void WriteMethod() const;

    _TK::_CVec<AMString> ExtraItemTexts(TFormPainter& painter) const override;
};
