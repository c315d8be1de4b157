// The class library's horizontal up-down control: two arrow buttons that step a position between Min and
// Max, the left one down and the right one up (held down, they repeat), stopping at the ends unless it
// wraps. With an associated edit it stands at the edit's right, as high as the edit, shows its position
// as the edit's text, and the Up and Down keys step it while the edit has the focus.
#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

namespace Vcl {

class TUpDown : public QWidget {
public:
    explicit TUpDown(QWidget* parent);

    int Min() const { return min_; }
    int Max() const { return max_; }
    void SetRange(int min, int max);
    int Position() const { return position_; }
    // Kept inside the range.
    void SetPosition(int position);
    bool Wrap() const { return wrap_; }
    void SetWrap(bool wrap) { wrap_ = wrap; }
    QLineEdit* Associate() const { return associate_; }
    void SetAssociate(QLineEdit* edit);

    // One step, as a press of the right (+1) or the left (-1) button.
    void Step(int direction);

    QToolButton* ButtonDown; // the left arrow
    QToolButton* ButtonUp;   // the right arrow

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showPosition();

    int min_ = 0;
    int max_ = 100;
    int position_ = 0;
    bool wrap_ = false;
    QLineEdit* associate_ = nullptr;
};

} // namespace Vcl
