// Actions as the class library has them: commands with a caption, a shortcut and a hint, shared by
// menus, tool buttons and keys, executed by a handler and enabled and checked by an update handler that
// runs whenever the event loop is about to wait.
#pragma once

#include <QAction>
#include <QObject>

#include <functional>
#include <vector>

class TAction : public QAction {
public:
    // The caption may hold "&" before its access key.
    TAction(const QString& caption, QObject* parent);

    std::function<void(TAction*)> OnExecute;
    std::function<void(TAction*)> OnUpdate;

    // The action's picture in its form's image list (-1: none) and the category it is listed under.
    int ImageIndex = -1;
    QString Category;

    // Runs the update handler; false when there is none.
    bool Update();
    // Runs the execute handler (a disabled action does nothing); false when nothing ran.
    bool Execute();
};

// The actions of one form. Its shortcuts work while the form (the list's parent widget) is active.
class TActionList : public QObject {
public:
    explicit TActionList(QWidget* form);
    ~TActionList() override;

    TAction* Add(const QString& caption, const QKeySequence& shortcut = {}, const QString& hint = {});
    const std::vector<TAction*>& Actions() const { return actions_; }

    // The list's update handler: called first for every action; setting handled skips the action's own.
    std::function<void(TAction*, bool& handled)> OnUpdate;

    // The enabling pass of the idle loop (also callable directly).
    void UpdateActions();

private:
    QWidget* form_;
    std::vector<TAction*> actions_;
    int idleId_ = 0;
};
