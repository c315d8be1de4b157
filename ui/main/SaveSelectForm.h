// The save selection: the modified pictures listed with a check box each when the main window closes
// or closes every picture. The checked ones are handed back to be saved; the dialog saves nothing
// itself. It shows each picture's number, name, folder, size, pixel count and shape, sorts by any
// column, previews the selected picture (when the preference for dialogs with a preview is on), counts
// the checked rows and keeps its placement, column widths and preview width in the settings store.
#pragma once

#include "lib/Mstring.h"
#include "platform/vcl/qt/button.h"
#include "platform/vcl/qt/forms.h"
#include "platform/vcl/qt/listview.h"
#include "platform/vcl/qt/panel.h"
#include "ui/main/MainForm.h"
#include "ui/picture/frame/PainterFrame.h"

#include <QLabel>
#include <QSplitter>

#include <cstdint>

class TFormSaveSelect : public Vcl::TForm {
public:
    explicit TFormSaveSelect(QWidget* owner);
    ~TFormSaveSelect() override;

    // Offers the windows, one unchecked row each in the vector's order. On OK the vector holds the
    // windows of the checked rows in the order the rows stand then, and the result is true; on Cancel
    // it is left as it was and the result is false.
    static bool Execute(Vcl::TForm* owner, AForms& forms);

    QLabel* LabelInfo;
    QLabel* LabelSpacer1;
    QLabel* LabelSpacer2;
    Vcl::TPanel* PanelClient;
    QSplitter* Splitter;
    Vcl::TListView* ListView;
    Vcl::TPanel* PanelPainter;
    TFramePainter* FramePainter;
    Vcl::TPanel* PanelBottom;
    Vcl::TPanel* PanelButtons;
    Vcl::TButton* ButtonSelectAll;
    Vcl::TButton* ButtonDiselectAll;
    Vcl::TPanel* PanelBottomClient;
    Vcl::TPanel* PanelBottomRight;
    Vcl::TButton* ButtonOk;
    Vcl::TButton* ButtonCancel;

    // The column the rows were last sorted by, and the direction; every column click turns the direction
    // over before it sorts, so the first click sorts descending.
    std::int32_t SortColumn = 0;
    bool Ascending = true;

    // Appends an unchecked row for the window, its texts read now.
    Vcl::TListItem* AddPicture(TFormPainter* painter);

    void FormShow();
    void FormCloseQuery(bool& canClose);
    void ListViewClick();
    void ListViewColumnClick(int column);
    // Negative, 0 or positive (nothing else) by the sort column, turned round when descending.
    int ListViewCompare(const Vcl::TListItem* item1, const Vcl::TListItem* item2) const;
    void ListViewSelectItem(Vcl::TListItem* item, bool selected);
    void ButtonSelectAllClick();
    void ButtonDiselectAllClick();
    // "選択: " and the number of checked rows, with the reminder that checked pictures are overwritten.
    void UpdateCount();

    // The window of a row (nullptr once it has closed).
    static TFormPainter* PainterOf(const Vcl::TListItem* item);
};
