#include "platform/vcl/qt/radiogroup.h"

#include <QButtonGroup>
#include <QRadioButton>

#include <algorithm>

namespace Vcl {

TRadioGroup::TRadioGroup(const QString& caption, QWidget* parent) : QGroupBox(caption, parent)
{
    group_ = new QButtonGroup(this);
    group_->setExclusive(true);
}

void TRadioGroup::SetItems(const QStringList& items)
{
    for (QRadioButton* b : buttons_)
        delete b;
    buttons_.clear();
    itemIndex_ = -1;
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items[i], this);
        group_->addButton(b, i);
        connect(b, &QRadioButton::toggled, this, [this, i](bool checked) { toggled(i, checked); });
        buttons_.push_back(b);
        b->show();
    }
    arrange();
}

void TRadioGroup::SetColumns(int columns)
{
    columns_ = std::max(1, columns);
    arrange();
}

void TRadioGroup::SetItemIndex(int index)
{
    index = std::clamp(index, -1, Count() - 1);
    if (index == itemIndex_)
        return;
    if (index < 0) {
        // An exclusive group keeps one item checked: the check is taken off outside it.
        updating_ = true;
        group_->setExclusive(false);
        buttons_[static_cast<std::size_t>(itemIndex_)]->setChecked(false);
        group_->setExclusive(true);
        updating_ = false;
        itemIndex_ = -1;
        emit Click();
        return;
    }
    buttons_[static_cast<std::size_t>(index)]->setChecked(true);
}

void TRadioGroup::toggled(int index, bool checked)
{
    if (!checked || updating_ || index == itemIndex_)
        return;
    itemIndex_ = index;
    emit Click();
}

void TRadioGroup::resizeEvent(QResizeEvent* event)
{
    QGroupBox::resizeEvent(event);
    arrange();
}

void TRadioGroup::arrange()
{
    if (buttons_.empty())
        return;
    // The class library's arrangement: below a caption of one text height, the rows share what is
    // left, the columns share the width less 10 pixels, each item 8 pixels into its cell.
    const int textHeight = font().pixelSize() > 0 ? font().pixelSize() : fontMetrics().height();
    const int count = Count();
    const int columns = std::min(columns_, count);
    const int perColumn = (count + columns - 1) / columns;
    const int buttonWidth = (width() - 10) / columns;
    const int rest = height() - textHeight - 5;
    const int buttonHeight = rest / perColumn;
    const int topMargin = textHeight + 1 + (rest % perColumn) / 2;
    for (int i = 0; i < count; ++i) {
        const int column = i / perColumn;
        const int row = i % perColumn;
        buttons_[static_cast<std::size_t>(i)]->setGeometry(column * buttonWidth + 8, row * buttonHeight + topMargin,
                                                            buttonWidth - 8, buttonHeight);
    }
}

} // namespace Vcl
