// The list view of the toolkit layer, in report style: columns with captions, widths and alignments,
// rows of texts with whole-row single selection, each row with an object of its own that the list does not
// own and, on request, a check box. As in the class library the order of the rows is the form's: a header
// click only reports OnColumnClick, and AlphaSort orders the rows by OnCompare.
#pragma once

#include <QPointer>
#include <QTreeWidget>

#include <functional>

namespace Vcl {

class TListView;

class TListItem : public QTreeWidgetItem {
public:
    TListItem();

    // The text of column 0 and of column i + 1.
    QString Caption() const { return text(0); }
    QString SubItem(int i) const { return text(i + 1); }
    // The row's object, held weakly: nullptr once it is destroyed.
    QObject* Data() const { return data_; }
    void SetData(QObject* data) { data_ = data; }
    bool Checked() const;
    void SetChecked(bool checked);
    // The row's position in its list, -1 outside one.
    int Index() const;
    TListView* ListView() const;

    // Orders by the list's OnCompare (see TListView::AlphaSort).
    bool operator<(const QTreeWidgetItem& other) const override;

private:
    QPointer<QObject> data_;
};

class TListView : public QTreeWidget {
public:
    explicit TListView(QWidget* parent);

    // Appends a column; alignment is that of its texts.
    void AddColumn(const QString& caption, int width, Qt::Alignment alignment = Qt::AlignLeft);
    int ColumnWidth(int column) const;
    void SetColumnWidth(int column, int width);

    // Appends a row with the texts of its columns from the first on.
    TListItem* AddItem(const QStringList& texts, QObject* data);
    int Count() const { return topLevelItemCount(); }
    TListItem* Item(int index) const;
    // Removes the row; a selected row reports its deselection first and leaves no row selected.
    void DeleteItem(int index);
    void Clear();

    // The selected row, nullptr when none; setting it reports OnSelectItem as the user's choice does.
    TListItem* Selected() const;
    void SetSelected(TListItem* item);
    // The selected row's index, -1 when none.
    int ItemIndex() const;
    void SetItemIndex(int index);

    // Check boxes in the first column of every row (also of rows added before).
    bool CheckBoxes() const { return checkBoxes_; }
    void SetCheckBoxes(bool on);
    // false: the selection stays as visible when the list loses the focus.
    bool HideSelection() const { return hideSelection_; }
    void SetHideSelection(bool hide);

    // Orders the rows by OnCompare (negative: item1 before item2), stably: rows that compare equal keep
    // their order. The comparison must be a strict weak order. The selected row stays selected and
    // nothing is reported. Without OnCompare nothing changes.
    void AlphaSort();

    std::function<int(const TListItem* item1, const TListItem* item2)> OnCompare;
    // The index of the header the user clicked.
    std::function<void(int column)> OnColumnClick;
    // A row that became selected (selected true) or lost the selection (false); a change from one row to
    // another reports the loss first.
    std::function<void(TListItem* item, bool selected)> OnSelectItem;
    // A click of the mouse anywhere in the list.
    std::function<void()> OnClick;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;

private:

    bool checkBoxes_ = false;
    bool hideSelection_ = true;
    bool sorting_ = false;
};

} // namespace Vcl
