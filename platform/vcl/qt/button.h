// The push button of the toolkit layer, with the class library's dialog habits: a button with a modal
// result ends its modal form with that result when clicked; the default button takes Enter and the
// cancel button Escape wherever the focus is in the form (while they are enabled); a focused button
// takes Enter itself.
#pragma once

#include <QPushButton>

namespace Vcl {

class TButton : public QPushButton {
public:
    TButton(const QString& caption, QWidget* parent);

    int ModalResult() const { return modalResult_; }
    void SetModalResult(int result) { modalResult_ = result; }
    bool Default() const { return default_; }
    void SetDefault(bool value) { default_ = value; }
    bool Cancel() const { return cancel_; }
    void SetCancel(bool value) { cancel_ = value; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void clicked();

    int modalResult_ = 0;
    bool default_ = false;
    bool cancel_ = false;
    QObject* watched_ = nullptr;
};

} // namespace Vcl
