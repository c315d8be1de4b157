// The owner-drawn list box of the toolkit layer: a single-selection list of texts whose items all have
// one height and are painted by the form. As in the class library, OnClick reports only a selection the
// user makes (mouse or keys); setting the item index from code reports nothing.
#pragma once

#include <QListWidget>

#include <functional>

namespace Vcl {

class TListBox : public QListWidget {
public:
    explicit TListBox(QWidget* parent);

    // The height of every item in pixels; at least 1.
    int ItemHeight() const { return itemHeight_; }
    void SetItemHeight(int height);

    // The selected item, -1 for none. Setting -1 leaves the item with the focus mark where it is.
    int ItemIndex() const;
    void SetItemIndex(int index);
    // Scrolls so that the item is the first one shown.
    void SetTopIndex(int index);

    // Paints item `index` into `rect` (the list's client coordinates) on the list's canvas.
    std::function<void(int index, QPainter& canvas, const QRect& rect, bool selected)> OnDrawItem;
    std::function<void()> OnClick;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void userSelected();

    int itemHeight_ = 16;
    bool settingIndex_ = false;
    bool keyPressed_ = false;
};

} // namespace Vcl
