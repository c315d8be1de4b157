#include "platform/vcl/qt/x11/dialogs.h"

#include "platform/vcl/qt/framegeometry.h"
#include "platform/vcl/qt/x11/hold.h"
#include "platform/vcl/qt/x11/notice.h"
#include "platform/vcl/qt/x11/placeatmap.h"
#include "platform/vcl/qt/x11/props.h"
#include "platform/vcl/qt/x11/strut.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <memory>
#include <optional>

namespace {

bool framesAsMostDo()
{
    return X11Connection() && !X11PlacesOnlyAtMap() && !X11PlacesEveryWindow();
}

// The outer bounds moved the least way into the screen's work area below the strip; a dialog larger than
// that room keeps its top-left corner in it. The strip counts even where the toolkit's work area does not
// leave it out yet.
QRect wholeBelowTheStrip(const QWidget* w, const QRect& outer)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return outer;
    const QPoint origin = PrimaryScreenOrigin();
    QRect area = screen->availableGeometry().translated(-origin) & screen->geometry().translated(-origin);
    if (const std::optional<QRect> strip = ReservedStrip(); strip && w != ReservationHolder())
        area.setTop(std::max(area.top(), strip->bottom() + 1));
    if (area.isEmpty())
        return outer;
    const int x = std::max(area.left(), std::min(outer.left(), area.right() + 1 - outer.width()));
    const int y = std::max(area.top(), std::min(outer.top(), area.bottom() + 1 - outer.height()));
    return QRect(QPoint(x, y), outer.size());
}

// As the toolkit maps it, from where the toolkit placed it: the outer bounds it is mapped for.
QRect moveInBeforeTheMap(QWidget* w)
{
    const QRect outer = OuterBounds(w);
    const QRect whole = wholeBelowTheStrip(w, outer);
    if (whole != outer)
        SetOuterBounds(w, whole);
    return whole;
}

// The outer bounds, relative to the primary screen, of a dialog whose inside stands at that point on the
// server.
QRect outerAt(QWidget* w, const QPoint& inside)
{
    return QRect(inside - PrimaryScreenOrigin(), w->size()).marginsAdded(FrameMargins(w));
}

// Asks the manager to put the dialog's frame at those outer bounds.
void askBackTo(QWidget* w, const QRect& outer)
{
    X11AskForPlace(w, QRect(outer.marginsRemoved(FrameMargins(w)).topLeft() + PrimaryScreenOrigin(), w->size()));
}

// The place a dialog is to keep once framed, from where the server has it: where the manager framed it, or,
// where that is not whole below the strip (a busy manager has framed a dialog at the screen's corner though
// the toolkit had asked for its place), the place it was mapped for, which it is asked back to.
std::optional<QRect> keptOnceFramed(QWidget* w, const std::optional<QRect>& mappedFor)
{
    const std::optional<QPoint> inside = X11MappedOrigin(w);
    if (!inside)
        return std::nullopt;
    const QRect outer = outerAt(w, *inside);
    if (wholeBelowTheStrip(w, outer) == outer)
        return outer;
    const QRect whole = wholeBelowTheStrip(w, QRect(mappedFor.value_or(outer).topLeft(), outer.size()));
    if (whole != outer)
        askBackTo(w, whole);
    return whole;
}

// A busy manager has also moved a box to the screen's corner a moment after it framed it where it was asked.
// A move of the manager's that soon after the map, before the user has pressed a key or a button in the
// dialog, to where the frame is not whole below the strip, is asked back to where the dialog last stood
// whole; a later move, or one to a whole place, is the user's and stays. A few asks at most, so that a
// manager that insists has its way.
constexpr int kSettlingMs = 1500;
constexpr int kAsksBack = 3;

// Follows the dialog's configure notices from its show on (a manager tells a move of the frame by a notice
// of its own with the window's place on the screen: no round trip for a dialog that stays put), and acts on
// them from its framing until the settling time has passed, the user pressed a key or a button in it, or it
// was hidden.
class AFramedPlaceKeeper : public QObject {
public:
    explicit AFramedPlaceKeeper(QWidget* dialog) : QObject(dialog), dialog_(dialog)
    {
        X11FollowNotices(this, static_cast<xcb_window_t>(dialog->winId()), XCB_EVENT_MASK_STRUCTURE_NOTIFY,
                         [this](const xcb_generic_event_t& e) {
                             heard(e);
                             return false;
                         });
    }

    // Framed, to stand at `kept`.
    void Framed(const QRect& kept)
    {
        kept_ = kept;
        QTimer::singleShot(kSettlingMs, this, [this] { deleteLater(); });
    }

private:
    void heard(const xcb_generic_event_t& e)
    {
        const bool managers = (e.response_type & 0x80) && (e.response_type & 0x7f) == XCB_CONFIGURE_NOTIFY;
        if (!kept_ || !managers || !dialog_->isVisible())
            return;
        const auto& notice = reinterpret_cast<const xcb_configure_notify_event_t&>(e);
        const qreal ratio = dialog_->devicePixelRatio();
        const QRect outer = outerAt(dialog_, QPoint(qRound(notice.x / ratio), qRound(notice.y / ratio)));
        if (wholeBelowTheStrip(dialog_, outer) == outer) {
            kept_ = outer;
            return;
        }
        if (asks_ >= kAsksBack)
            return;
        ++asks_;
        askBackTo(dialog_, *kept_);
    }

    QWidget* dialog_;
    std::optional<QRect> kept_;
    int asks_ = 0;
};

AFramedPlaceKeeper* placeKeeperOf(QWidget* dialog)
{
    for (QObject* child : dialog->children())
        if (auto* keeper = dynamic_cast<AFramedPlaceKeeper*>(child))
            return keeper;
    return nullptr;
}

class ADialogKeeper : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::Show && type != QEvent::Hide && type != QEvent::KeyPress &&
            type != QEvent::MouseButtonPress)
            return false;
        auto* w = qobject_cast<QWidget*>(watched);
        if (!w)
            return false;
        if (type != QEvent::Show) {
            // The user's key or click in a dialog, or its hide, ends the keeping of its framed place.
            if ((type != QEvent::Hide || w->isWindow()) && w->window()->windowType() == Qt::Dialog)
                delete placeKeeperOf(w->window());
            return false;
        }
        if (!w->isWindow() || w->windowType() != Qt::Dialog || !framesAsMostDo())
            return false;
        QWindow* handle = w->windowHandle();
        if (!handle)
            return false;
        delete placeKeeperOf(w);
        const QPointer<QWidget> dialog(w);
        const QPointer<AFramedPlaceKeeper> keeper = new AFramedPlaceKeeper(w);
        auto mappedFor = std::make_shared<std::optional<QRect>>();
        X11AtTheMap(handle, [dialog, mappedFor] {
            if (dialog)
                *mappedFor = moveInBeforeTheMap(dialog);
        });
        // Followed from the show on, whatever comes of the toolkit's map.
        X11WhenMapped(w, w, [dialog, mappedFor, keeper] {
            if (!dialog || !dialog->isVisible())
                return;
            const std::optional<QRect> kept = keptOnceFramed(dialog, *mappedFor);
            if (keeper && kept)
                keeper->Framed(*kept);
        });
        return false;
    }
};

} // namespace

void KeepDialogsWholeBelowTheStrip()
{
    if (!X11Connection())
        return;
    static ADialogKeeper* keeper = nullptr;
    if (!keeper) {
        keeper = new ADialogKeeper(qApp);
        qApp->installEventFilter(keeper);
    }
}
