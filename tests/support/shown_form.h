// Driving modal forms in tests: a callback runs on the form once it is shown (inside the modal loop that
// the caller starts next) and ends it; a form the callback leaves open is then ended with Cancel.
#pragma once

#include "platform/vcl/qt/forms.h"

#include <QApplication>
#include <QTimer>

#include <functional>

template <class Form>
Form* ShownForm()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* form = dynamic_cast<Form*>(w); form && form->isVisible())
            return form;
    return nullptr;
}

template <class Form>
void WhenShown(std::function<void(Form&)> act)
{
    QTimer::singleShot(0, [act = std::move(act)] {
        Form* form = ShownForm<Form>();
        if (!form)
            return;
        act(*form);
        if (form->Modal() && form->ModalResult() == Vcl::mrNone)
            form->SetModalResult(Vcl::mrCancel);
    });
}
