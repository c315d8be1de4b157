/*
 * Ties actions to Qt. A triggered action calls its execute handler. Each action list adds an idle
 * handler when it is made and removes it when destroyed, so each wait of the event loop runs the
 * list's update pass over its actions.
 */
#include "platform/vcl/qt/actions.h"

#include "platform/vcl/qt/application.h"

#include <QWidget>

TAction::TAction(const QString& caption, QObject* parent) : QAction(caption, parent)
{
    // Going through Execute means a disabled action, or one without a handler, does nothing.
    connect(this, &QAction::triggered, this, [this] { Execute(); });
}

bool TAction::Update()
{
    if (!OnUpdate)
        return false;
    OnUpdate(this);
    return true;
}

bool TAction::Execute()
{
    if (!isEnabled() || !OnExecute)
        return false;
    OnExecute(this);
    return true;
}

TActionList::TActionList(QWidget* form) : QObject(form), form_(form)
{
    idleId_ = AddIdleHandler([this] { UpdateActions(); });
}

TActionList::~TActionList()
{
    RemoveIdleHandler(idleId_);
}

TAction* TActionList::Add(const QString& caption, const QKeySequence& shortcut, const QString& hint)
{
    auto* action = new TAction(caption, this);
    action->setShortcut(shortcut);
    action->setShortcutContext(Qt::WindowShortcut);
    action->setStatusTip(hint);
    // Without a hint, the tooltip is the caption without access-key markers: "&Open" becomes
    // "Open".
    action->setToolTip(hint.isEmpty() ? QString(caption).remove('&') : hint);
    if (form_)
        form_->addAction(action);
    actions_.push_back(action);
    return action;
}

void TActionList::UpdateActions()
{
    for (TAction* action : actions_) {
        bool handled = false;
        if (OnUpdate)
            OnUpdate(action, handled);
        if (!handled)
            action->Update();
    }
}
