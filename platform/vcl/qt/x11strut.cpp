#include "platform/vcl/qt/x11strut.h"

#include "platform/vcl/qt/framegeometry.h"
#include "platform/vcl/qt/x11dock.h"
#include "platform/vcl/qt/x11frame.h"
#include "platform/vcl/qt/x11placeatmap.h"
#include "platform/vcl/qt/x11popups.h"
#include "platform/vcl/qt/x11props.h"
#include "platform/vcl/qt/x11wmwatch.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// The twelve values of a partial strut: left, right, top, bottom, then the start and end of each along
// its edge, in root-window coordinates.
using AStrut = std::array<uint32_t, 12>;
constexpr int kTop = 2;
constexpr int kTopStartX = 8;
constexpr int kTopEndX = 9;

struct AHolder {
    QPointer<QWidget> window;
    xcb_window_t id = XCB_WINDOW_NONE;
    AStrut written{};
};

AHolder& holder()
{
    static AHolder h;
    return h;
}

void write(xcb_connection_t* c, xcb_window_t id, const AStrut& strut)
{
    const xcb_atom_t partial = X11Atom(c, "_NET_WM_STRUT_PARTIAL");
    const xcb_atom_t plain = X11Atom(c, "_NET_WM_STRUT");
    if (strut == AStrut{}) {
        xcb_delete_property(c, id, partial);
        xcb_delete_property(c, id, plain);
    } else {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, partial, XCB_ATOM_CARDINAL, 32, 12, strut.data());
        // Managers that know only the older form read the first four values.
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, plain, XCB_ATOM_CARDINAL, 32, 4, strut.data());
    }
    xcb_flush(c);
}

// The strip the window reserves as it stands, in the coordinates of the primary screen: from the root
// window's top down to the window's outer bottom, across its width. Nothing while it is not shown.
std::optional<QRect> stripOf(QWidget* window)
{
    if (!window->isVisible() || window->isMinimized())
        return std::nullopt;
    const QRect outer = OuterBounds(window);
    return QRect(QPoint(outer.left(), -PrimaryScreenOrigin().y()), outer.bottomRight());
}

// The strut a window reserves along the top edge: its depth from the root's top and its span.
struct ATopStrip {
    uint32_t depth = 0, from = 0, to = 0;
};

std::optional<ATopStrip> topStripOf(xcb_connection_t* c, xcb_get_property_cookie_t partial,
                                    xcb_get_property_cookie_t plain, uint32_t rootWidth)
{
    std::optional<ATopStrip> strip;
    auto values = [&](xcb_get_property_cookie_t cookie, int count) -> std::vector<uint32_t> {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(c, cookie, nullptr);
        std::vector<uint32_t> v;
        if (reply && reply->type == XCB_ATOM_CARDINAL && reply->format == 32 &&
            xcb_get_property_value_length(reply) >= count * 4) {
            const auto* p = static_cast<const uint32_t*>(xcb_get_property_value(reply));
            v.assign(p, p + count);
        }
        std::free(reply);
        return v;
    };
    const std::vector<uint32_t> full = values(partial, 12);
    const std::vector<uint32_t> old = values(plain, 4);
    if (!full.empty())
        strip = ATopStrip{full[kTop], full[kTopStartX], full[kTopEndX]};
    else if (!old.empty() && rootWidth > 0)
        strip = ATopStrip{old[kTop], 0, rootWidth - 1};
    return strip;
}

// The top of the work area as the strips of the manager's other clients leave it, in the toolkit's scaled
// pixels below the primary screen's top.
int topOfOthers(xcb_connection_t* c, xcb_window_t own)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return 0;
    std::vector<xcb_window_t> clients = X11ManagerClients(c);
    std::erase(clients, own);
    const QRect area = screen->geometry();
    const xcb_screen_t* rootScreen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const uint32_t rootWidth = rootScreen ? rootScreen->width_in_pixels : 0;
    std::vector<std::pair<xcb_get_property_cookie_t, xcb_get_property_cookie_t>> asked;
    for (xcb_window_t client : clients)
        asked.emplace_back(
            xcb_get_property(c, 0, client, X11Atom(c, "_NET_WM_STRUT_PARTIAL"), XCB_ATOM_CARDINAL, 0, 12),
            xcb_get_property(c, 0, client, X11Atom(c, "_NET_WM_STRUT"), XCB_ATOM_CARDINAL, 0, 4));
    // The strips are in device pixels, the screen's area in the toolkit's scaled ones.
    const qreal ratio = screen->devicePixelRatio();
    const QRect device(QPoint(qRound(area.left() * ratio), qRound(area.top() * ratio)),
                       QPoint(qRound((area.right() + 1) * ratio) - 1, qRound((area.bottom() + 1) * ratio) - 1));
    int64_t top = 0;
    for (const auto& [partial, plain] : asked) {
        const std::optional<ATopStrip> strip = topStripOf(c, partial, plain, rootWidth);
        // A strip counts where it spans part of the primary screen and reaches below its top.
        if (!strip || strip->from > strip->to || int64_t(strip->to) < device.left() ||
            int64_t(strip->from) > device.right())
            continue;
        const int64_t below = int64_t(strip->depth) - device.top();
        top = std::clamp<int64_t>(below, top, device.height());
    }
    // A part of a scaled pixel that a strip covers counts whole.
    return std::min(int(std::ceil(double(top) / ratio)), area.height());
}

// The strip the window reserves: down to its bottom as it stands at its place, at the top of the area the
// other clients' strips leave. A manager that keeps ordinary windows out of every strip pushes a bar it
// takes for one of them below the bar's own strip: a strip that followed the bar down would push it on,
// every move deeper. Where the manager keeps no strips, nothing pushes the bar, and the strip reaches its
// bottom wherever the manager put it.
std::optional<QRect> reservedStrip(xcb_connection_t* c, QWidget* window, xcb_window_t id)
{
    std::optional<QRect> strip = stripOf(window);
    if (strip && (X11ManagerSupports(c, "_NET_WM_STRUT_PARTIAL") || X11ManagerSupports(c, "_NET_WM_STRUT")))
        strip->setBottom(std::min(strip->bottom(), topOfOthers(c, id) + OuterBounds(window).height() - 1));
    return strip;
}

// Keeps the reservation in step with the window's outer bounds.
class AEdgeReservation : public QObject {
public:
    explicit AEdgeReservation(QWidget* window) : QObject(window), window_(window)
    {
        window->installEventFilter(this);
        update();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == window_) {
            if (event->type() == QEvent::Show && !shown_) {
                // Where the manager places a window only as it maps it, the bar asks for the screen's corner
                // before its first map: it is mapped where the manager answers, at the top, and the answer
                // tells how far the manager's frame windows reach past their frames.
                shown_ = true;
                X11AskForTheCorner(window_);
            }
            switch (event->type()) {
            case QEvent::Move:
            case QEvent::Resize:
            case QEvent::Show:
            case QEvent::Hide:
            case QEvent::WindowStateChange:
                // Taken once the change is complete: a fixed size changes its minimum and its maximum
                // one after the other, and the frame between them is another kind's.
                if (!queued_) {
                    queued_ = true;
                    QTimer::singleShot(0, this, [this] {
                        queued_ = false;
                        update();
                    });
                }
                break;
            default:
                break;
            }
        }
        return false;
    }

private:
    void update()
    {
        xcb_connection_t* c = X11Connection();
        if (!c || !window_->testAttribute(Qt::WA_WState_Created))
            return;
        AStrut strut{};
        const auto id = static_cast<xcb_window_t>(window_->winId());
        if (std::optional<QRect> strip = reservedStrip(c, window_, id)) {
            // The server counts device pixels; the toolkit's scaled ones are these times the ratio.
            const qreal ratio = window_->devicePixelRatio();
            const QRect root = strip->translated(PrimaryScreenOrigin());
            auto device = [ratio](int logical) { return uint32_t(std::max(qRound(logical * ratio), 0)); };
            strut[kTop] = device(root.bottom() + 1);
            strut[kTopStartX] = device(root.left());
            strut[kTopEndX] = uint32_t(std::max(qRound((root.right() + 1) * ratio) - 1, 0));
        }
        AHolder& h = holder();
        if (h.window == window_ && h.id == id && h.written == strut)
            return;
        write(c, id, strut);
        h = AHolder{window_, id, strut};
    }

    QWidget* window_;
    bool queued_ = false;
    bool shown_ = false;
};

// Where the manager places a window only as it maps it and keeps no strip (x11placeatmap.h), the program
// keeps its other windows out of the bar's strip itself: a window it places is mapped where it placed it
// (it passes the manager by from its making to its map, and names no window of the program as its owner), and
// one the manager maximises over the strip is made normal again and filled out to the work area's far corner
// from where it stands (once more, and it has its former size back).
class AStripKeeper : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::WinIdChange:
        case QEvent::Show:
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::WindowActivate:
        case QEvent::WindowDeactivate:
        case QEvent::WindowStateChange:
            break;
        default:
            return false;
        }
        auto* w = qobject_cast<QWidget*>(watched);
        if (!w || !w->isWindow() || w == holder().window)
            return false;
        const Qt::WindowType type = w->windowType();
        if ((type != Qt::Window && type != Qt::Dialog && type != Qt::Tool) || !X11PlacesOnlyAtMap())
            return false;
        switch (event->type()) {
        case QEvent::WinIdChange:
            X11PassByUntilMapped(w);
            break;
        case QEvent::Show:
            placeWhereAsked(w);
            break;
        case QEvent::WindowStateChange:
            fillInsteadOfMaximise(w);
            break;
        default:
            noteNormalBounds(w, event->type() == QEvent::Resize);
            break;
        }
        return false;
    }

private:
    static constexpr const char* kNormal = "normalBounds";
    static constexpr const char* kFillPending = "fillPending";
    static constexpr const char* kBeforeFill = "boundsBeforeFill";
    static constexpr const char* kWanted = "wantedSize";
    static constexpr const char* kWantedUntil = "wantedSizeUntil";
    static constexpr const char* kTries = "wantedSizeTries";
    static constexpr int kMostTries = 5;
    static constexpr auto kWantedFor = std::chrono::seconds(2);

    // The manager places a window that names another of the program as its owner itself; the window's owner
    // is the program (its leader window) instead. Qt's modal windows block the whole program either way.
    // A window the program did not place (or placed before the bar's frame was known) goes below the strip.
    static void placeWhereAsked(QWidget* w)
    {
        if (QWindow* handle = w->windowHandle())
            handle->setTransientParent(nullptr);
        // The manager places a tool window (a utility) where its inside stands in its frame window; it
        // places a dialog where asked.
        if (w->windowType() == Qt::Tool && X11Connection())
            X11SetWindowType(X11Connection(), static_cast<xcb_window_t>(w->winId()), "_NET_WM_WINDOW_TYPE_DIALOG");
        const QRect outer = OuterBounds(w);
        QRect below = BelowReservedStrip(w, outer);
        // One at the screen's corner (not placed at all) has its frame there.
        below.moveLeft(std::max(below.left(), 0));
        if (below != outer)
            SetOuterBounds(w, below);
    }

    static void noteNormalBounds(QWidget* w, bool resized)
    {
        if (!w->isVisible() || (w->windowState() & Qt::WindowMaximized) || w->property(kFillPending).toBool() ||
            X11ManagerMaximised(w))
            return;
        // A size the manager sends late (the one it maximised the window to) gives way to the one the
        // program asked, for a moment and a few times at most (then the user's own wins).
        if (const QVariant wanted = w->property(kWanted); wanted.isValid()) {
            const QRect now = OuterBounds(w);
            const int tries = w->property(kTries).toInt();
            if (tries >= kMostTries || std::chrono::steady_clock::now().time_since_epoch().count() >
                                           w->property(kWantedUntil).toLongLong()) {
                w->setProperty(kWanted, QVariant());
            } else if (resized && now.size() != wanted.toSize()) {
                w->setProperty(kTries, tries + 1);
                SetOuterBounds(w, QRect(now.topLeft(), wanted.toSize()));
            }
            return;
        }
        // The bounds the window has while the manager holds it normal: not while it is maximised, nor
        // between the request to make it normal again and its answer (the manager's state on the server
        // comes before the size that goes with it), nor before it is mapped. The manager moves its frame
        // window into place some time after the map, which tells the window nothing: the bounds are read
        // again whenever the window becomes active or inactive, as a user's click on it does.
        if (X11MappedOrigin(w))
            w->setProperty(kNormal, OuterBounds(w));
    }

    static void ask(QWidget* w, const QRect& bounds)
    {
        const auto until = std::chrono::steady_clock::now() + kWantedFor;
        w->setProperty(kWanted, bounds.size());
        w->setProperty(kTries, 0);
        w->setProperty(kWantedUntil, qint64(until.time_since_epoch().count()));
        SetOuterBounds(w, bounds);
    }

    static void fillInsteadOfMaximise(QWidget* w)
    {
        const Qt::WindowStates state = w->windowState();
        if (state & Qt::WindowMaximized) {
            const std::optional<QRect> strip = holder().window ? stripOf(holder().window) : std::nullopt;
            if (strip && X11Unmaximise(w))
                w->setProperty(kFillPending, true);
            return;
        }
        if (!w->property(kFillPending).toBool() || (state & (Qt::WindowMinimized | Qt::WindowFullScreen)))
            return;
        w->setProperty(kFillPending, false);
        // Made normal again, the window has its bounds from before the button; a filled one has its bounds
        // from before the fill back.
        const QVariant before = w->property(kBeforeFill);
        w->setProperty(kBeforeFill, QVariant());
        if (before.isValid()) {
            ask(w, before.toRect());
            return;
        }
        QScreen* screen = QGuiApplication::primaryScreen();
        const QVariant normal = w->property(kNormal);
        if (!screen || !normal.isValid())
            return;
        const QRect from = normal.toRect();
        const QPoint corner = screen->availableGeometry().bottomRight() - PrimaryScreenOrigin();
        w->setProperty(kBeforeFill, from);
        ask(w, QRect(from.topLeft(), corner).normalized());
    }
};

} // namespace

void ReserveTopEdge(QWidget* window)
{
    if (!window || !X11Connection())
        return;
    static AStripKeeper* keeper = nullptr;
    if (!keeper) {
        keeper = new AStripKeeper(qApp);
        qApp->installEventFilter(keeper);
    }
    // The holder is known from its first show on.
    holder().window = window;
    new AEdgeReservation(window);
    DockWhereStripsNeedIt(window);
    KeepPopupsAtTheirOpeners();
}

std::optional<int> WorkAreaTopOfOthers()
{
    xcb_connection_t* c = X11Connection();
    const AHolder& h = holder();
    if (!c || !h.window || h.written == AStrut{} || !QGuiApplication::primaryScreen())
        return std::nullopt;
    return topOfOthers(c, h.id);
}

QRect BelowReservedStrip(const QWidget* window, const QRect& bounds)
{
    // The strip as the holder stands now: the reservation follows its bounds a moment later.
    const AHolder& h = holder();
    if (!window || !h.window || h.window == window->window())
        return bounds;
    const std::optional<QRect> strip = stripOf(h.window);
    if (!strip || !bounds.intersects(*strip))
        return bounds;
    return bounds.translated(0, strip->bottom() + 1 - bounds.top());
}
