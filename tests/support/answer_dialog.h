// Answers a dialog that a call under test runs modally with exec(): the answer gets the dialog once it
// shows, may set its controls, and must end it.
#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

// Answers the next visible top-level dialog of type D (looked for every 10 ms, for about five seconds).
template <class D>
void AnswerDialog(std::function<void(D*)> answer, int tries = 500)
{
    QTimer::singleShot(10, [answer, tries] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<D*>(w); dialog && dialog->isVisible()) {
                answer(dialog);
                return;
            }
        if (tries > 0)
            AnswerDialog<D>(answer, tries - 1);
    });
}
