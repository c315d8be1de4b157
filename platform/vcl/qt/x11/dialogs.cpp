#include "platform/vcl/qt/x11/dialogs.h"

#include "platform/vcl/qt/framegeometry.h"
#include "platform/vcl/qt/x11/hold.h"
#include "platform/vcl/qt/x11/placeatmap.h"
#include "platform/vcl/qt/x11/props.h"
#include "platform/vcl/qt/x11/strut.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>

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

// Once framed, from where the server has it. A busy manager has framed a dialog at the screen's corner
// though the toolkit had asked for its place: it goes back to the place it was mapped for.
void moveInOnceFramed(QWidget* w, const std::optional<QRect>& mappedFor)
{
    const std::optional<QPoint> inside = X11MappedOrigin(w);
    if (!inside)
        return;
    const QMargins frame = FrameMargins(w);
    const QPoint origin = PrimaryScreenOrigin();
    const QRect outer = QRect(*inside - origin, w->size()).marginsAdded(frame);
    if (wholeBelowTheStrip(w, outer) == outer)
        return;
    const QRect whole = wholeBelowTheStrip(w, QRect(mappedFor.value_or(outer).topLeft(), outer.size()));
    if (whole != outer)
        X11AskForPlace(w, QRect(whole.marginsRemoved(frame).topLeft() + origin, w->size()));
}

class ADialogKeeper : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show)
            return false;
        auto* w = qobject_cast<QWidget*>(watched);
        if (!w || !w->isWindow() || w->windowType() != Qt::Dialog || !framesAsMostDo())
            return false;
        QWindow* handle = w->windowHandle();
        if (!handle)
            return false;
        const QPointer<QWidget> dialog(w);
        auto mappedFor = std::make_shared<std::optional<QRect>>();
        X11AtTheMap(handle, [dialog, mappedFor] {
            if (dialog)
                *mappedFor = moveInBeforeTheMap(dialog);
        });
        // Followed from the show on, whatever comes of the toolkit's map.
        X11WhenMapped(w, w, [dialog, mappedFor] {
            if (dialog && dialog->isVisible())
                moveInOnceFramed(dialog, *mappedFor);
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
