#include "platform/vcl/qt/listbox.h"

#include <QPainter>
#include <QStyledItemDelegate>

namespace Vcl {

namespace {

class AOwnerDrawDelegate : public QStyledItemDelegate {
public:
    explicit AOwnerDrawDelegate(TListBox* list) : QStyledItemDelegate(list), list_(list) {}

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        return QSize(list_->viewport()->width(), list_->ItemHeight());
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (!list_->OnDrawItem) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        painter->save();
        painter->setFont(list_->font());
        list_->OnDrawItem(index.row(), *painter, option.rect, option.state & QStyle::State_Selected);
        painter->restore();
        if (option.state & QStyle::State_HasFocus) {
            QStyleOptionFocusRect focus;
            focus.initFrom(list_);
            focus.rect = option.rect;
            list_->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, list_);
        }
    }

private:
    TListBox* list_;
};

} // namespace

TListBox::TListBox(QWidget* parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    setItemDelegate(new AOwnerDrawDelegate(this));
    // A click on the item that is already selected is still a click; a move of the current item by keys
    // or mouse is a new selection.
    connect(this, &QListWidget::currentRowChanged, this, [this](int) {
        if (!keyPressed_)
            userSelected();
    });
    connect(this, &QListWidget::itemClicked, this, [this](QListWidgetItem*) { userSelected(); });
}

void TListBox::SetItemHeight(int height)
{
    if (height < 1 || height == itemHeight_)
        return;
    itemHeight_ = height;
    // The view caches uniform item sizes: make it ask the delegate again.
    doItemsLayout();
}

int TListBox::ItemIndex() const
{
    const QListWidgetItem* item = currentItem();
    return item && item->isSelected() ? row(item) : -1;
}

void TListBox::SetItemIndex(int index)
{
    settingIndex_ = true;
    if (index < 0 || index >= count()) {
        // No item is selected, but the focus mark stays where it was: the keys go on from there.
        clearSelection();
    } else {
        setCurrentRow(index);
    }
    settingIndex_ = false;
    viewport()->update();
}

void TListBox::SetTopIndex(int index)
{
    if (QListWidgetItem* it = item(index))
        scrollToItem(it, QAbstractItemView::PositionAtTop);
}

void TListBox::keyPressEvent(QKeyEvent* event)
{
    // A key moves the current item first and selects it afterwards: the selection is reported once
    // both are made, so that what OnClick does to the selection stands.
    const int current = currentRow();
    const int selected = ItemIndex();
    keyPressed_ = true;
    QListWidget::keyPressEvent(event);
    keyPressed_ = false;
    if (currentRow() != current || ItemIndex() != selected)
        userSelected();
}

void TListBox::userSelected()
{
    if (settingIndex_ || ItemIndex() < 0 || !OnClick)
        return;
    OnClick();
}

} // namespace Vcl
