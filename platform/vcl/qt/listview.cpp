/*
 * A report-style list built on QTreeWidget with top-level rows only. Selection lives in Qt's
 * selection model, and selectionChanged turns its changes into OnSelectItem calls, except while
 * AlphaSort runs, when sorting_ is set. Sorting goes through Qt's sortItems, which calls
 * TListItem::operator<, which asks the owning view's OnCompare. Each column's alignment is kept on
 * the header item and copied into every row that AddItem creates.
 */
#include "platform/vcl/qt/listview.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPalette>

#include <vector>

namespace Vcl {

TListItem::TListItem() : QTreeWidgetItem(UserType)
{
    setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
}

bool TListItem::Checked() const
{
    return checkState(0) == Qt::Checked;
}

void TListItem::SetChecked(bool checked)
{
    setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
}

int TListItem::Index() const
{
    return treeWidget() ? treeWidget()->indexOfTopLevelItem(const_cast<TListItem*>(this)) : -1;
}

TListView* TListItem::ListView() const
{
    return dynamic_cast<TListView*>(treeWidget());
}

bool TListItem::operator<(const QTreeWidgetItem& other) const
{
    const TListView* list = ListView();
    const auto* item = dynamic_cast<const TListItem*>(&other);
    // False when the item is outside a view, the other item is not a TListItem, or there is no
    // OnCompare; all rows then compare equal.
    return list && item && list->OnCompare && list->OnCompare(this, item) < 0;
}

TListView::TListView(QWidget* parent) : QTreeWidget(parent)
{
    setColumnCount(0);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setSelectionMode(SingleSelection);
    setSelectionBehavior(SelectRows);
    setAllColumnsShowFocus(true);
    setEditTriggers(NoEditTriggers);
    // Qt's sorting stays off, so a header click never reorders rows and only reaches
    // OnColumnClick.
    setSortingEnabled(false);
    QHeaderView* h = header();
    h->setSectionsClickable(true);
    h->setSectionsMovable(false);
    h->setStretchLastSection(false);
    h->setSortIndicatorShown(false);
    // Allows a column width of 0, which hides the column.
    h->setMinimumSectionSize(0);
    connect(h, &QHeaderView::sectionClicked, this, [this](int column) {
        if (OnColumnClick)
            OnColumnClick(column);
    });
}

void TListView::AddColumn(const QString& caption, int width, Qt::Alignment alignment)
{
    const int n = columnCount();
    setColumnCount(n + 1);
    headerItem()->setText(n, caption);
    // Stored on the header item so AddItem can copy it into each new row's cell.
    headerItem()->setTextAlignment(n, alignment | Qt::AlignVCenter);
    SetColumnWidth(n, width);
}

int TListView::ColumnWidth(int column) const
{
    return columnWidth(column);
}

void TListView::SetColumnWidth(int column, int width)
{
    setColumnWidth(column, width);
}

TListItem* TListView::AddItem(const QStringList& texts, QObject* data)
{
    auto* item = new TListItem;
    // The loop runs over the columns, not the texts: extra texts are ignored and missing ones
    // leave cells empty, so 3 columns with texts {"a"} give "a", "", "".
    for (int i = 0; i < columnCount(); ++i) {
        item->setTextAlignment(i, Qt::Alignment(headerItem()->textAlignment(i)));
        if (i < texts.size())
            item->setText(i, texts[i]);
    }
    item->SetData(data);
    // An explicit Unchecked state is what makes the check box appear; without check boxes no check
    // state is set.
    if (checkBoxes_)
        item->SetChecked(false);
    addTopLevelItem(item);
    return item;
}

TListItem* TListView::Item(int index) const
{
    // Assumes every top-level item is a TListItem, as AddItem creates them.
    return static_cast<TListItem*>(topLevelItem(index));
}

void TListView::DeleteItem(int index)
{
    TListItem* item = Item(index);
    if (!item)
        return;
    // Deselecting first makes the loss report reach OnSelectItem while the item still exists.
    if (item->isSelected())
        SetSelected(nullptr);
    delete item;
    // The view would carry its current row on to a neighbour; the class library leaves no row chosen.
    if (!Selected())
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
}

void TListView::Clear()
{
    // Clears the selection first so the deselection is reported before the items are destroyed.
    SetSelected(nullptr);
    clear();
}

TListItem* TListView::Selected() const
{
    const QList<QTreeWidgetItem*> items = selectedItems();
    return items.isEmpty() ? nullptr : static_cast<TListItem*>(items.front());
}

void TListView::SetSelected(TListItem* item)
{
    if (item) {
        setCurrentItem(item);
    } else {
        clearSelection();
        // NoUpdate clears the current index without touching the selection, so no row keeps the
        // focus mark.
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }
}

int TListView::ItemIndex() const
{
    const TListItem* item = Selected();
    return item ? item->Index() : -1;
}

void TListView::SetItemIndex(int index)
{
    SetSelected(Item(index));
}

void TListView::SetCheckBoxes(bool on)
{
    checkBoxes_ = on;
    for (int i = 0; i < Count(); ++i) {
        if (on)
            Item(i)->SetChecked(Item(i)->Checked());
        else
            Item(i)->setData(0, Qt::CheckStateRole, QVariant());
    }
}

void TListView::SetHideSelection(bool hide)
{
    hideSelection_ = hide;
    QPalette p = palette();
    // A fresh QTreeWidget supplies the default colours. When hide is false, the active highlight
    // colours are copied into the inactive group, so the selection looks the same without the
    // focus.
    const QPalette base = QTreeWidget().palette();
    for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        p.setColor(QPalette::Inactive, role, base.color(hide ? QPalette::Inactive : QPalette::Active, role));
    setPalette(p);
}

void TListView::AlphaSort()
{
    if (!OnCompare)
        return;
    // The view's own sort is a stable sort by TListItem::operator<; the selection follows its row.
    struct ASorting {
        bool& flag;
        explicit ASorting(bool& f) : flag(f) { flag = true; }
        ~ASorting() { flag = false; }
    } sorting(sorting_);
    sortItems(0, Qt::AscendingOrder);
}

void TListView::mouseReleaseEvent(QMouseEvent* event)
{
    // The base class runs first so the selection is already updated when OnClick runs.
    QTreeWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && OnClick)
        OnClick();
}

void TListView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    QTreeWidget::selectionChanged(selected, deselected);
    // Selection changes that the sort causes are not reported.
    if (sorting_ || !OnSelectItem)
        return;
    // Rows first, then the reports: a handler may change the list.
    const auto rows = [this](const QItemSelection& selection) {
        std::vector<TListItem*> items;
        for (const QModelIndex& index : selection.indexes())
            if (index.column() == 0)
                if (auto* item = static_cast<TListItem*>(itemFromIndex(index)))
                    items.push_back(item);
        return items;
    };
    const std::vector<TListItem*> lost = rows(deselected), got = rows(selected);
    for (TListItem* item : lost)
        OnSelectItem(item, false);
    for (TListItem* item : got)
        OnSelectItem(item, true);
}

} // namespace Vcl
