// The radio group of the toolkit layer: a captioned box of radio items laid out in columns as the class
// library lays them out (top to bottom, then the next column), with an item index that may be -1 (no
// item chosen) and a Click signal whenever the chosen item changes, by the user or by the program.
#pragma once

#include <QGroupBox>
#include <QStringList>

#include <vector>

class QButtonGroup;
class QRadioButton;

namespace Vcl {

class TRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    TRadioGroup(const QString& caption, QWidget* parent);

    void SetItems(const QStringList& items);
    int Count() const { return static_cast<int>(buttons_.size()); }
    QRadioButton* Button(int index) const { return buttons_.at(static_cast<std::size_t>(index)); }
    void SetColumns(int columns);
    int ItemIndex() const { return itemIndex_; }
    // -1 clears the choice; other values outside the items are cut to the nearest item.
    void SetItemIndex(int index);

signals:
    void Click();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange();
    void toggled(int index, bool checked);

    QButtonGroup* group_;
    std::vector<QRadioButton*> buttons_;
    int columns_ = 1;
    int itemIndex_ = -1;
    bool updating_ = false;
};

} // namespace Vcl
