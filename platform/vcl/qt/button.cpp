#include "platform/vcl/qt/button.h"

#include "platform/vcl/qt/forms.h"

#include <QKeyEvent>

namespace Vcl {

TButton::TButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent)
{
    // A focused button takes Enter, as every button of the class library does.
    setAutoDefault(true);
    connect(this, &QPushButton::clicked, this, [this] { clicked(); });
}

void TButton::showEvent(QShowEvent* event)
{
    QPushButton::showEvent(event);
    // Enter and Escape that no control of the form took reach the form: the button watches it there.
    QWidget* form = window();
    if (form != watched_) {
        if (watched_)
            watched_->removeEventFilter(this);
        watched_ = form;
        form->installEventFilter(this);
    }
}

bool TButton::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == watched_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        const bool escape = key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier;
        if ((enter && default_) || (escape && cancel_)) {
            // A disabled default button leaves Enter unanswered: the form stays open.
            if (isEnabled() && isVisible())
                click();
            return true;
        }
    }
    return QPushButton::eventFilter(watched, event);
}

void TButton::clicked()
{
    if (modalResult_ == 0)
        return;
    if (auto* form = qobject_cast<TForm*>(window()))
        form->SetModalResult(modalResult_);
}

} // namespace Vcl
