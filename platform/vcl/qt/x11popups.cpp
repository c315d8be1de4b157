#include "platform/vcl/qt/x11popups.h"

#include "platform/vcl/qt/x11strut.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionComboBox>

#include <algorithm>
#include <optional>

namespace {

bool isPopup(const QWidget* w)
{
    return w && w->isWindow() && w->windowType() == Qt::Popup;
}

// The top a popup has where it belongs to what opened it; nothing for a popup of another kind.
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
    explicit APopupKeeper(QWidget* window) : QObject(window), window_(window) { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::Show && type != QEvent::Move)
            return false;
        auto* popup = qobject_cast<QWidget*>(watched);
        if (isPopup(popup) && popup->isVisible() && opensFromWindow(popup))
            keep(popup);
        return false;
    }

private:
    bool opensFromWindow(QWidget* popup) const
    {
        QWidget* opener = popup->parentWidget();
        while (isPopup(opener))
            opener = opener->parentWidget();
        return opener && opener->window() == window_;
    }

    // Qt only ever moves such a popup down from its place, to the top of the manager's work area: it goes
    // back up, as far as the other clients' strips allow.
    static void keep(QWidget* popup)
    {
        QScreen* screen = QGuiApplication::primaryScreen();
        if (!screen || popup->screen() != screen)
            return;
        const std::optional<int> top = openerTop(popup);
        if (!top || *top >= popup->y())
            return;
        const std::optional<int> othersTop = WorkAreaTopOfOthers();
        if (!othersTop)
            return;
        const int wanted = std::max(*top, screen->geometry().top() + *othersTop);
        if (wanted < popup->y())
            popup->move(popup->x(), wanted);
    }

    QWidget* window_;
};

} // namespace

void KeepPopupsAtTheirOpeners(QWidget* window)
{
    if (window)
        new APopupKeeper(window);
}
