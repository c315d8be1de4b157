#include "platform/vcl/qt/x11/popups.h"

#include "platform/vcl/qt/x11/strut.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTimer>

#include <algorithm>
#include <optional>

namespace {

bool isPopup(const QWidget* w)
{
    return w && w->isWindow() && w->windowType() == Qt::Popup;
}

// The top a popup has where it belongs to what opened it; nothing for a popup of another kind (a context
// menu: its point is known only while it is asked for).
std::optional<int> openerTop(QWidget* popup)
{
    QWidget* opener = popup->parentWidget();
    if (auto* menu = qobject_cast<QMenu*>(popup)) {
        QAction* action = menu->menuAction();
        // A menu of a menu bar: right under its title.
        if (auto* bar = qobject_cast<QMenuBar*>(opener)) {
            const QRect title = bar->actionGeometry(action);
            if (title.isEmpty())
                return std::nullopt;
            return bar->mapToGlobal(title.bottomLeft()).y() + 1;
        }
        // A submenu: beside its item, its first item level with that one.
        if (auto* parent = qobject_cast<QMenu*>(opener)) {
            const QRect item = parent->actionGeometry(action);
            if (item.isEmpty())
                return std::nullopt;
            int top = parent->mapToGlobal(item.topLeft()).y();
            if (!menu->actions().isEmpty())
                top -= menu->actionGeometry(menu->actions().first()).top();
            return top;
        }
        return std::nullopt;
    }
    // The list of a drop-down list that the style lays over the box: its current row on the box. A style
    // that opens the list below the box keeps it there on its own.
    if (auto* combo = qobject_cast<QComboBox*>(opener)) {
        QAbstractItemView* view = combo->view();
        if (!view || view->window() != popup)
            return std::nullopt;
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.editable = combo->isEditable();
        option.frame = combo->hasFrame();
        QStyle* style = combo->style();
        if (!style->styleHint(QStyle::SH_ComboBox_Popup, &option, combo))
            return std::nullopt;
        const QRect box = style->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxListBoxPopup, combo);
        return combo->mapToGlobal(box.topLeft()).y() - view->visualRect(view->currentIndex()).top();
    }
    return std::nullopt;
}

class APopupKeeper : public QObject {
public:
    APopupKeeper() : QObject(qApp) { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::ContextMenu:
            // A context menu opens while its request is handled: the point holds until the loop turns.
            contextPoint_ = static_cast<QContextMenuEvent*>(event)->globalPos();
            if (!forgetQueued_) {
                forgetQueued_ = true;
                QTimer::singleShot(0, this, [this] {
                    forgetQueued_ = false;
                    contextPoint_.reset();
                });
            }
            break;
        case QEvent::Show:
        case QEvent::Move:
            if (auto* popup = qobject_cast<QWidget*>(watched); isPopup(popup) && popup->isVisible())
                keep(popup);
            break;
        default:
            break;
        }
        return false;
    }

private:
    // Qt only ever moves such a popup down from its place, to the top of the manager's work area: it goes
    // back up, as far as the other clients' strips allow.
    void keep(QWidget* popup) const
    {
        QScreen* screen = QGuiApplication::primaryScreen();
        if (!screen || popup->screen() != screen)
            return;
        std::optional<int> top = openerTop(popup);
        if (!top && contextPoint_ && qobject_cast<QMenu*>(popup))
            top = contextPoint_->y();
        if (!top || *top >= popup->y())
            return;
        const std::optional<int> othersTop = WorkAreaTopOfOthers();
        if (!othersTop)
            return;
        const int wanted = std::max(*top, screen->geometry().top() + *othersTop);
        if (wanted < popup->y())
            popup->move(popup->x(), wanted);
    }

    std::optional<QPoint> contextPoint_;
    bool forgetQueued_ = false;
};

} // namespace

void KeepPopupsAtTheirOpeners()
{
    static QPointer<APopupKeeper> keeper;
    if (!keeper && qApp)
        keeper = new APopupKeeper;
}
