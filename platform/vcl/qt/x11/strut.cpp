#include "platform/vcl/qt/x11/strut.h"

#include "platform/vcl/qt/framegeometry.h"
#include "platform/vcl/qt/x11/frame.h"
#include "platform/vcl/qt/x11/placeatmap.h"
#include "platform/vcl/qt/x11/props.h"
#include "platform/vcl/qt/x11/wmwatch.h"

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
#include <map>
#include <tuple>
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

// The strips of the manager's other clients read so far, by client: a client's is read as it comes into
// the list, and all again once the manager's work area changes (it follows their strips).
struct AStripsRead {
    std::optional<uint64_t> workAreaChanges;
    std::map<xcb_window_t, std::optional<ATopStrip>> strips;
};

AStripsRead& stripsRead()
{
    static AStripsRead read;
    return read;
}

// The strips of the clients (other than the program's own holder), read from the server for those new to
// the list since the last call.
std::vector<ATopStrip> stripsOf(xcb_connection_t* c, std::vector<xcb_window_t> clients, uint32_t rootWidth)
{
    AStripsRead& read = stripsRead();
    const std::optional<uint64_t> changes = X11WorkAreaChanges(c);
    if (!changes || changes != read.workAreaChanges)
        read = AStripsRead{changes, {}};
    std::sort(clients.begin(), clients.end());
    std::erase_if(read.strips, [&](const auto& kept) {
        return !std::binary_search(clients.begin(), clients.end(), kept.first);
    });
    std::vector<std::tuple<xcb_window_t, xcb_get_property_cookie_t, xcb_get_property_cookie_t>> asked;
    for (xcb_window_t client : clients)
        if (!read.strips.count(client))
            asked.emplace_back(
                client, xcb_get_property(c, 0, client, X11Atom(c, "_NET_WM_STRUT_PARTIAL"), XCB_ATOM_CARDINAL, 0, 12),
                xcb_get_property(c, 0, client, X11Atom(c, "_NET_WM_STRUT"), XCB_ATOM_CARDINAL, 0, 4));
    for (const auto& [client, partial, plain] : asked)
        read.strips[client] = topStripOf(c, partial, plain, rootWidth);
    std::vector<ATopStrip> strips;
    for (const auto& [client, strip] : read.strips)
        if (strip)
            strips.push_back(*strip);
    return strips;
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
    // The strips are in device pixels, the screen's area in the toolkit's scaled ones.
    const qreal ratio = screen->devicePixelRatio();
    const QRect device(QPoint(qRound(area.left() * ratio), qRound(area.top() * ratio)),
                       QPoint(qRound((area.right() + 1) * ratio) - 1, qRound((area.bottom() + 1) * ratio) - 1));
    int64_t top = 0;
    for (const ATopStrip& strip : stripsOf(c, std::move(clients), rootWidth)) {
        // A strip counts where it spans part of the primary screen and reaches below its top.
        if (strip.from > strip.to || int64_t(strip.to) < device.left() || int64_t(strip.from) > device.right())
            continue;
        const int64_t below = int64_t(strip.depth) - device.top();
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
        watchExposures();
        update();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The layer reads the frame the manager drew as the window is exposed (framegeometry.h). Where that is
        // not the frame the window was placed for and its owner keeps its inside where it stands, nothing of
        // the window moves or is resized, yet its outer bottom is another.
        if (event->type() == QEvent::Expose && watched == window_->windowHandle()) {
            queueUpdate();
            return false;
        }
        if (watched == window_) {
            if (event->type() == QEvent::Show && !shown_) {
                // Where the manager places a window only as it maps it, the bar asks for the screen's corner
                // before its first map: it is mapped where the manager answers, at the top, and the answer
                // tells how far the manager's frame windows reach past their frames.
                shown_ = true;
                X11AskForTheCorner(window_);
            }
            switch (event->type()) {
            case QEvent::Show:
                watchExposures();
                queueUpdate();
                break;
            case QEvent::Move:
            case QEvent::Resize:
            case QEvent::Hide:
            case QEvent::WindowStateChange:
                queueUpdate();
                break;
            default:
                break;
            }
        }
        return false;
    }

private:
    // Taken once the change is complete: a fixed size changes its minimum and its maximum one after the
    // other, and the frame between them is another kind's; an exposed window's frame is read as the
    // exposure is handled.
    void queueUpdate()
    {
        if (queued_)
            return;
        queued_ = true;
        QTimer::singleShot(0, this, [this] {
            queued_ = false;
            update();
        });
    }

    // On every show: the toolkit may have made the window's platform window anew (a filter installed twice
    // is there once).
    void watchExposures()
    {
        if (QWindow* w = window_->windowHandle())
            w->installEventFilter(this);
    }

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

} // namespace

void ReserveTopEdge(QWidget* window)
{
    if (!window || !X11Connection())
        return;
    // The holder is known from its first show on.
    holder().window = window;
    new AEdgeReservation(window);
}

std::optional<int> WorkAreaTopOfOthers()
{
    xcb_connection_t* c = X11Connection();
    const AHolder& h = holder();
    if (!c || !h.window || h.written == AStrut{} || !QGuiApplication::primaryScreen())
        return std::nullopt;
    return topOfOthers(c, h.id);
}

QWidget* ReservationHolder()
{
    return holder().window;
}

std::optional<QRect> ReservedStrip()
{
    return holder().window ? stripOf(holder().window) : std::nullopt;
}

QRect BelowReservedStrip(const QWidget* window, const QRect& bounds)
{
    // The strip as the holder stands now: the reservation follows its bounds a moment later. It reaches no
    // deeper than the reservation does where a manager moved the holder down: the holder goes back to the
    // top, and a window pushed below where it passed would stay there.
    const AHolder& h = holder();
    if (!window || !h.window || h.window == window->window())
        return bounds;
    xcb_connection_t* c = X11Connection();
    const std::optional<QRect> strip =
        c && h.id != XCB_WINDOW_NONE ? reservedStrip(c, h.window, h.id) : stripOf(h.window);
    if (!strip || !bounds.intersects(*strip))
        return bounds;
    return bounds.translated(0, strip->bottom() + 1 - bounds.top());
}
