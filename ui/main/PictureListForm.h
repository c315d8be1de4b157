// The frame that the selection forms of the matching commands share: the list of the pictures handed in
// with a preview and the move buttons, the place for what the pictures are matched to (a list holding the
// standard picture, or a form's own controls), the list of the pictures to change with a preview, and OK
// and Cancel. Rows move between the lists, each list sorts by a clicked column with a direction toggle of
// its own, and each preview shows the picture of its list's selected row. A row holds its picture window
// weakly: a window that has closed is handed back by no list.
#pragma once

#include "lib/Mstring.h"
#include "lib/Registry.h"
#include "lib/gui/Controlstate.h"
#include "platform/vcl/qt/button.h"
#include "platform/vcl/qt/forms.h"
#include "platform/vcl/qt/listview.h"
#include "platform/vcl/qt/panel.h"
#include "ui/main/PictureBatch.h"
#include "ui/picture/frame/PainterFrame.h"

#include <QLabel>
#include <QSplitter>

#include <cstdint>

class QVBoxLayout;

// Widths of the five columns every row has ("No", "名前", "パス", "幅", "高さ") when nothing is stored.
constexpr std::int32_t PictureColumnDefaults[5] = {50, 70, 150, 50, 50};

class TFormPictureLists : public Vcl::TForm {
public:
    ~TFormPictureLists() override;

    QWidget* PanelTop;
    QLabel* LabelLoaded;
    QSplitter* SplitterLoaded;
    Vcl::TListView* ListLoaded;
    Vcl::TPanel* PanelImageLoaded;
    TFramePainter* ImageLoaded;
    Vcl::TPanel* PanelButtons;
    Vcl::TButton* ButtonSetStandard; // nullptr in a form without a standard picture
    Vcl::TButton* ButtonAddAll;
    Vcl::TButton* ButtonAdd;
    Vcl::TButton* ButtonDelAll;
    Vcl::TButton* ButtonDel;
    QSplitter* Splitter;
    QWidget* PanelClient;
    QLabel* LabelStandard;
    Vcl::TListView* ListStandard; // nullptr in a form without a standard picture
    QLabel* LabelModified;
    QSplitter* SplitterModified;
    Vcl::TListView* ListModified;
    Vcl::TPanel* PanelImageModified;
    TFramePainter* ImageModified;
    QWidget* PanelBottom;
    QWidget* PanelBottomRight;
    Vcl::TButton* ButtonOk;
    Vcl::TButton* ButtonCancel;

    // The column of the last sort and the direction of the sort under way; one toggle per sortable list,
    // inverted by every header click of that list (so the first click sorts descending).
    std::int32_t SortColumn = 0;
    bool SortAscending = false;
    bool LoadedAscending = true;
    bool ModifiedAscending = true;

    // The MessageText title under which a preview's failure is shown.
    int PreviewTitle;

    // One row per window in the list of loaded pictures, in the vector's order; none selected.
    void SetPictures(const AForms& pictures);
    // The window of the standard list's row; nullptr without one (or once it has closed).
    TFormPainter* GetStandardPicture() const;
    // Appends the windows of the to-change list in its displayed order, leaving out closed ones.
    void AppendPicturesToChange(AForms& pictures) const;

    // Appends a row for the window, its texts read now.
    Vcl::TListItem* AddPictureItem(Vcl::TListView* list, TFormPainter* painter);

    // Event handlers; those of the loaded list serve the to-change list too (the sender tells them apart).
    void ButtonSetStandardClick();
    void ButtonAddAllClick();
    void ButtonAddClick();
    void ButtonDelAllClick();
    void ButtonDelClick();
    void ListLoadedClick();
    void ListLoadedColumnClick(Vcl::TListView* sender, int column);
    int ListLoadedCompare(const Vcl::TListItem* item1, const Vcl::TListItem* item2) const;
    void ListLoadedSelectItem(Vcl::TListView* sender, Vcl::TListItem* item, bool selected);
    // Enables the buttons from the lists; the form decides on OK.
    virtual void UpdateButtons();

    // The window of a row (nullptr once it has closed).
    static TFormPainter* PainterOf(const Vcl::TListItem* item);
    // A column's text as the system keeps it (Shift-JIS), and as it is set.
    static AMString ItemText(const Vcl::TListItem* item, int column);
    static void SetItemText(Vcl::TListItem* item, int column, const AMString& text);

protected:
    // A form of the given size (also its minimum) with the lists' five columns; withStandard adds the
    // standard list and its button.
    TFormPictureLists(QWidget* owner, const char* className, const char* name, const QString& caption, int width,
                      int height, bool withStandard, int previewTitle);

    // Adds a column to every list.
    void AddListColumn(const QString& caption, int width);
    // The texts of a row's columns after the fifth.
    virtual _TK::_CVec<AMString> ExtraItemTexts(TFormPainter& painter) const;
    // The comparison of two rows by a column after the fifth (negative: item1 first, ascending); by
    // default the byte order of their texts.
    virtual int CompareExtraColumn(int column, const Vcl::TListItem* item1, const Vcl::TListItem* item2) const;
    // Puts the form's own controls where the standard list would be (below LabelStandard).
    void SetStandardArea(QWidget* area);
    // Appends a panel at the bottom of PanelClient.
    void AddClientBottom(QWidget* panel);

    // The form's lists in order: loaded, standard (where there is one), to change.
    _TK::_CVec<Vcl::TListView*> Lists() const;
    // The placement (in the section named after the form) and the column widths (section "columns",
    // values "00", "01", ... over the columns of every list in turn, the widths the columns were made with
    // as defaults) in the store on the settings key joined with keyName. Nothing is read or written
    // where the store cannot be opened.
    void ReadListState(const char* keyName);
    void WriteListState(const char* keyName) const;

private:
    // Moves a row to the end of another list (a new row with fresh texts); false when its window closed.
    void MoveItem(Vcl::TListView* from, int index, Vcl::TListView* to);
    void MoveAll(Vcl::TListView* from, Vcl::TListView* to);
    void MoveSelected(Vcl::TListView* from, Vcl::TListView* to);
    void ConnectList(Vcl::TListView* list);
    // Shows the picture in a preview, or nothing; a failure is shown and the preview keeps its picture.
    void ShowPreview(TFramePainter* frame, TFormPainter* painter);

    QVBoxLayout* clientLayout_;
    int standardAreaIndex_;
};
