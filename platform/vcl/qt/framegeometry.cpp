#include "platform/vcl/qt/framegeometry.h"

#include "platform/vcl/qt/x11/frame.h"
#include "platform/vcl/qt/x11/hold.h"
#include "platform/vcl/qt/x11/placeatmap.h"
#include "platform/vcl/qt/x11/strut.h"
#include "platform/vcl/qt/x11/wmwatch.h"

#include <QApplication>
#include <QEvent>
#include <QResizeEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <map>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

namespace {

// A size asked of the manager for a shown window is checked on the server this often, this many times:
// where the window has a size it had before again (the manager refused the new one, or gave the old one
// back, as kwin does once done starting over the sizes asked of it as it took the windows from another
// manager, and openbox as it lets the windows go), it is asked again.
constexpr int kCheckSizeEveryMs = 500;
constexpr int kSizeChecks = 6;

AFrameAnnouncer& announcer()
{
    static AFrameAnnouncer a;
    return a;
}

// What chooses a window's decoration: its flags, and whether its size is fixed (a manager may leave the
// resize handles off such a window); a window of a known frame is a kind of its own.
using AKind = std::tuple<int, bool, const QWidget*>;

const char* const kKnownFrame = "knownFrame";

std::optional<QMargins> knownFrameOf(const QWidget* window)
{
    const QVariant frame = window->property(kKnownFrame);
    return frame.isValid() ? std::optional<QMargins>(frame.value<QMargins>()) : std::nullopt;
}

AKind kindOf(const QWidget* window)
{
    return AKind(static_cast<int>(window->windowFlags()), window->minimumSize() == window->maximumSize(),
                 knownFrameOf(window) ? window : nullptr);
}

// The frames seen so far, by kind.
std::map<AKind, QMargins>& knownFrames()
{
    static std::map<AKind, QMargins> frames;
    return frames;
}

bool onX11()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// The manager places a window only as it is mapped, and announces no frames (x11/placeatmap.h). Not while a
// test stands in for the manager.
bool placesOnlyAtMap()
{
    return onX11() && !announcer() && X11PlacesOnlyAtMap();
}

// The manager places and sizes every window itself (x11/placeatmap.h). Not while a test stands in for it.
bool placesEveryWindow()
{
    return onX11() && !announcer() && X11PlacesEveryWindow();
}

// A manager draws much the same around every window it frames: the last frame seen is the one a manager that
// announces none draws, and the best guess for a kind whose frame a manager has not told yet.
std::optional<QMargins>& lastFrameSeen()
{
    static std::optional<QMargins> frame;
    return frame;
}

// A frame comes from outside the program (any X client can set a window's frame extents): each side
// is bounded by the screen, so that no bounds computed from it overflow.
std::optional<QMargins> bounded(std::optional<QMargins> frame)
{
    if (!frame)
        return frame;
    QScreen* screen = QGuiApplication::primaryScreen();
    const QSize most = screen ? screen->virtualSize() : QSize();
    auto side = [](int value, int limit) { return std::clamp(value, 0, std::max(limit, 0)); };
    return QMargins(side(frame->left(), most.width()), side(frame->top(), most.height()),
                    side(frame->right(), most.width()), side(frame->bottom(), most.height()));
}

// The kinds whose frame the manager was asked for and has not answered yet: their windows take the last
// frame seen meanwhile, and are held from the manager as the toolkit maps them (AFrameWatch::Answered).
std::set<AKind>& framesAsked()
{
    static std::set<AKind> kinds;
    return kinds;
}

void answered(const AKind& kind, std::optional<QMargins> frame);

// The frame the window will get, before it is mapped.
QMargins announcedFrame(QWidget* window)
{
    const AKind kind = kindOf(window);
    if (auto known = knownFrames().find(kind); known != knownFrames().end())
        return known->second;
    if (framesAsked().count(kind))
        return lastFrameSeen().value_or(QMargins());
    std::optional<QMargins> frame = knownFrameOf(window);
    if (!frame && announcer()) {
        frame = announcer()(window);
    } else if (!frame && (placesOnlyAtMap() || placesEveryWindow())) {
        // Nothing is kept for the kind before a frame is seen: the first window (the bar) takes another kind
        // as it is laid out (its size fixed), and the windows of the kind it had first take the frame it gets.
        if (!lastFrameSeen())
            return QMargins();
        frame = lastFrameSeen();
    } else if (!frame && onX11()) {
        if (X11FramesAnnounced() &&
            X11AskFrameExtents(window, [kind](std::optional<QMargins> answer) { answered(kind, answer); })) {
            framesAsked().insert(kind);
            return lastFrameSeen().value_or(QMargins());
        }
        frame = X11FramesAnnounced() ? X11FrameExtents(window) : QMargins();
    } else if (!frame && window->winId() && window->windowHandle()) {
        frame = window->windowHandle()->frameMargins();
    }
    // A manager that did not answer is not asked again for this kind: the first exposure tells.
    knownFrames()[kind] = bounded(frame).value_or(QMargins());
    return knownFrames()[kind];
}

// The frame of a window on the screen.
std::optional<QMargins> actualFrame(QWidget* window)
{
    if (std::optional<QMargins> known = knownFrameOf(window))
        return known;
    if (placesOnlyAtMap()) {
        // Read from the window tree: where the window stands in the manager's frame window, less the shadow
        // that reaches past what the manager draws. The frame window's size follows the window's some time
        // after a resize (either way), so its far sides are not read: the manager draws them as wide as the
        // near side's border.
        // Not before the manager has mapped it (a window the strip keeper holds is mapped, but no manager's).
        if (!X11MappedOrigin(window))
            return std::nullopt;
        const std::optional<QMargins> tree = X11FrameExtents(window);
        if (!tree)
            return std::nullopt;
        const QMargins s = X11FrameShadow();
        const int border = std::max(tree->left() - s.left(), 0);
        return bounded(QMargins(border, std::max(tree->top() - s.top(), 0), border, border));
    }
    // While no manager runs, a window's frame is unknown: it keeps the one it had until a manager frames it
    // (resized for a moment without it, it could lose the size it asks for to the manager that is coming).
    if (onX11())
        return X11FramesAnnounced() ? bounded(X11FrameExtents(window)) : std::nullopt;
    if (QWindow* w = window->windowHandle())
        return bounded(w->frameMargins());
    return std::nullopt;
}

QRect clientBounds(const QWidget* window)
{
    return window->geometry().translated(-PrimaryScreenOrigin());
}

// What the layer knows of one top-level window's frame; it lives as the window's child.
class AFrameWatch : public QObject {
public:
    explicit AFrameWatch(QWidget* window)
        : QObject(window), window_(window), kind_(kindOf(window)), frame_(announcedFrame(window))
    {
        setObjectName(QStringLiteral("frameWatch"));
        window->installEventFilter(this);
        watchPlatformWindow();
    }

    static AFrameWatch* find(QWidget* window)
    {
        return window->findChild<AFrameWatch*>(QStringLiteral("frameWatch"), Qt::FindDirectChildrenOnly);
    }

    static AFrameWatch* of(QWidget* window)
    {
        if (AFrameWatch* watch = find(window))
            return watch;
        static const bool followed = (followTheManagersWord(), true);
        (void)followed;
        return new AFrameWatch(window);
    }

    // A window that changed its kind (its flags, or the size fixed) takes the frame of the new kind.
    const QMargins& Frame()
    {
        // Where the manager places a window only as it maps it, the frame is wanted as soon as the window is
        // on the screen (to place the next window below it), before its exposure: it is read as soon as the
        // server has the window mapped, once per showing. Nothing waits for the map: the strip keeper holds
        // the windows shown meanwhile until the bar is mapped (x11/stripkeeper.h).
        if (!awaited_ && window_->windowHandle() && window_->windowHandle()->isVisible() && placesOnlyAtMap() &&
            X11MappedOrigin(window_))
            confirm();
        // Restored, the window has its kind's frame again, before the manager's new frame is read.
        if (maximisedFrame_ && !(window_->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))) {
            maximisedFrame_ = false;
            frame_ = announcedFrame(window_);
            applyMinimum();
        }
        if (const AKind kind = kindOf(window_); kind != kind_) {
            kind_ = kind;
            const QMargins before = frame_;
            frame_ = announcedFrame(window_);
            applyMinimum();
            // A window whose owner lays it out for its frame (a width fixed to the work area less the frame)
            // is laid out again for its new kind's frame, once the change that made the kind is done: the
            // first kind's frame may have been a guess (its manager did not answer in time).
            if (frame_ != before && onChange)
                QTimer::singleShot(0, this, [this, before] {
                    if (onChange)
                        onChange(before);
                });
        }
        return frame_;
    }

    void Place(const QRect& outer)
    {
        if (!window_->isVisible()) {
            askedBeforeShown_ = outer;
            ownSize_ = outer.size();
        }
        Frame();
        // Placed before its map, a window made before the manager had framed any takes the frame seen since,
        // as one made now would: once mapped, it would change its size for it in sight.
        if (placesOnlyAtMap() && frame_.isNull() && !awaited_ && lastFrameSeen() && !X11MappedOrigin(window_)) {
            frame_ = announcedFrame(window_);
            applyMinimum();
        }
        const QRect client = outer.marginsRemoved(frame_);
        // The toolkit keeps a window within its least and greatest sizes: the size asked is the one it gets.
        const QSize size = QSize(std::max(client.width(), 0), std::max(client.height(), 0))
                               .expandedTo(window_->minimumSize())
                               .boundedTo(window_->maximumSize());
        if (placesOnlyAtMap()) {
            // A mapped window stays where the manager put it; one not mapped yet stands where its frame is to
            // begin, which is where the manager puts that frame.
            if (X11MappedOrigin(window_)) {
                // Sized for where it stands, not where it was asked to stand: it is cut where it would
                // reach past the work area's far edges from there (tiles below a lower window's top).
                const QSize fitted = fittedWhereItStands(size);
                // The toolkit may believe a size the manager has changed since.
                window_->resize(fitted);
                X11AskForSize(window_, fitted);
            } else {
                atFrame_ = true;
                window_->setGeometry(QRect(outer.topLeft() + PrimaryScreenOrigin(), size));
            }
            return;
        }
        // A manager that places every window itself keeps a mapped window where and as large as it chose
        // unless it grants the request: the toolkit, which believes at once any size it is told, would lay
        // the window out and paint it for a size it does not have. It learns the answer from the server.
        if (placesEveryWindow() && X11MappedOrigin(window_)) {
            asked_.reset();
            checked_.reset();
            X11AskForPlace(window_, QRect(client.topLeft() + PrimaryScreenOrigin(), size));
            return;
        }
        // The sizes the window had or was asked for before may still be told until the manager answers.
        std::vector<QSize> told = asked_ ? asked_->told : std::vector<QSize>();
        for (const QSize& before : {window_->size(), asked_ ? asked_->size : window_->size()})
            if (std::find(told.begin(), told.end(), before) == told.end())
                told.push_back(before);
        told.erase(std::remove(told.begin(), told.end(), size), told.end());
        asked_.reset();
        window_->setGeometry(QRect(client.topLeft() + PrimaryScreenOrigin(), size));
        if (window_->isVisible() && !told.empty()) {
            asked_ = AAskedSize{size, std::move(told)};
            // The toolkit, which takes a move for a move alone while it believes the widget has the size
            // asked, sends the size its window was last told with it: the size is asked again after that.
            if (onX11()) {
                X11AskForSize(window_, size);
                checked_ = ACheckedSize{*asked_, 0, ++checkRounds_};
                checkSizeLater();
            }
        }
    }

    QRect Outer()
    {
        Frame();
        return client().marginsAdded(frame_);
    }

    void SetMinimum(const QSize& outer)
    {
        minimum_ = outer;
        applyMinimum();
    }

    std::function<void(const QMargins&)> onChange;

    // The manager's answer for a kind of window (nothing: none came in time) is the frame of the windows of
    // that kind not exposed yet: they are placed again for it, and those held for it go to the manager.
    static void Answered(const AKind& kind, std::optional<QMargins> frame)
    {
        framesAsked().erase(kind);
        // A window's exposure may have told first.
        knownFrames().emplace(kind, bounded(frame).value_or(QMargins()));
        // A window's owner, laying it out again, may make or end windows.
        std::vector<QPointer<AFrameWatch>> watches;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (AFrameWatch* watch = find(w))
                watches.emplace_back(watch);
        for (const QPointer<AFrameWatch>& watch : watches)
            if (watch)
                watch->answered(kind);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == platform_) {
            if (event->type() == QEvent::Expose && platform_->isExposed())
                confirm();
            // Mapped now, it would be framed for a guess: it waits, unseen, for the manager's answer. Only a
            // main window: a manager that takes a dialog or a tool window late may hide it as though the
            // window it belongs to was hidden (kwin), and its frame is as a rule the guess, another kind's.
            // The bar that holds the screen's top edge only at its first map, where it names its place to the
            // manager (x11/placeatmap.h): mapped for a guess, it would stand a frame off the top a moment. Not
            // later, where it is put back at the top whatever its frame: a busy manager could place it anew
            // as it was let go (openbox, far down the screen, the pictures then pushed below it to the
            // screen's bottom).
            else if (event->type() == QEvent::Show && onX11() && window_->windowType() == Qt::Window &&
                     (window_ != ReservationHolder() || !shownBefore_) && (Frame(), framesAsked().count(kind_))) {
                X11Hold(window_);
                heldForTheAnswer_ = true;
            }
            if (event->type() == QEvent::Show)
                shownBefore_ = true;
            return false;
        }
        if (watched != window_)
            return false;
        switch (event->type()) {
        case QEvent::Show:
            awaited_ = false;
            watchPlatformWindow();
            break;
        case QEvent::WinIdChange:
            watchPlatformWindow();
            break;
        case QEvent::Resize: {
            const QSize size = static_cast<QResizeEvent*>(event)->size();
            // Not a size a manager that sizes every window itself gave it (the program's calls read such a
            // size back and give it again), nor a maximised one.
            if (!sizedByManager_ && !placesEveryWindow() &&
                !(window_->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
                ownSize_ = size.grownBy(frame_);
            // Answered, or changed otherwise; the size it had before may still be told meanwhile.
            if (asked_ && !asked_->Told(size))
                asked_.reset();
            // While the size asked is checked, a size the window had before is one a manager gave back
            // (it is asked again): the asked one stands.
            if (!asked_ && checked_ && checked_->asked.Told(size))
                asked_ = checked_->asked;
            break;
        }
        case QEvent::Hide:
            asked_.reset();
            checked_.reset();
            break;
        default:
            break;
        }
        return false;
    }

private:
    // The server, not the toolkit, tells the size the window has: the toolkit may take the notice of an old
    // size for one it knew already, and tell nothing. Another size than the asked one or those before it is
    // someone else's choice (the user's, through the frame), and ends the checks.
    void checkSizeLater()
    {
        QTimer::singleShot(kCheckSizeEveryMs, this, [this, round = checked_->round] {
            if (!checked_ || checked_->round != round)
                return;
            const AAskedSize& asked = checked_->asked;
            const std::optional<QSize> has = window_->isVisible() ? X11MappedSize(window_) : std::nullopt;
            if (!has || (*has != asked.size && !asked.Told(*has))) {
                checked_.reset();
                return;
            }
            if (*has != asked.size) {
                asked_ = asked;
                X11AskForSize(window_, asked.size);
            }
            if (++checked_->checks < kSizeChecks)
                checkSizeLater();
            else
                checked_.reset();
        });
    }

    void answered(const AKind& kind)
    {
        Frame();
        if (kind_ == kind && !awaited_ && knownFrames()[kind] != frame_) {
            const QMargins before = std::exchange(frame_, knownFrames()[kind]);
            applyMinimum();
            if (onChange)
                onChange(before);
            else
                Place(askedBeforeShown_.value_or(client().marginsAdded(before)));
        }
        if (heldForTheAnswer_ && !framesAsked().count(kindOf(window_))) {
            heldForTheAnswer_ = false;
            X11LetGo(window_);
        }
    }

    // A manager's word on a frame can come after the window's exposure: a manager that takes windows from
    // another may write their extents some time after it framed them, and one that is starting may frame
    // them before it announces itself.
    static void followTheManagersWord()
    {
        auto reconsider = [](QWidget* w) {
            if (AFrameWatch* watch = find(w); watch && watch->platform_ && watch->platform_->isExposed())
                watch->confirm();
        };
        X11OnFrameWritten(reconsider);
        FollowWindowManager(QCoreApplication::instance(), [reconsider](AManagerNotice notice) {
            if (notice == AManagerNotice::kChanged)
                for (QWidget* w : QApplication::topLevelWidgets())
                    reconsider(w);
        });
    }

    void watchPlatformWindow()
    {
        QWindow* w = window_->windowHandle();
        if (!w || w == platform_)
            return;
        if (platform_)
            platform_->removeEventFilter(this);
        platform_ = w;
        w->installEventFilter(this);
    }

    // Where the window's inside stands: where the manager keeps a window's place to itself, as the server
    // has it once the window is mapped, and inside the frame it is to get before.
    QRect client() const
    {
        QRect inside = clientBounds(window_);
        if (asked_)
            inside.setSize(asked_->size);
        if (placesOnlyAtMap()) {
            if (const std::optional<QPoint> origin = X11MappedOrigin(window_))
                inside.moveTopLeft(*origin - PrimaryScreenOrigin());
            else if (atFrame_)
                inside.translate(frame_.left(), frame_.top());
        }
        return inside;
    }

    QSize fittedWhereItStands(const QSize& size) const
    {
        QScreen* screen = QGuiApplication::primaryScreen();
        if (!screen)
            return size;
        const QRect area = screen->availableGeometry().translated(-PrimaryScreenOrigin());
        const QRect inside = client();
        const QSize room(area.right() + 1 - frame_.right() - inside.left(),
                         area.bottom() + 1 - frame_.bottom() - inside.top());
        return size.boundedTo(room).expandedTo(window_->minimumSize()).expandedTo(QSize(1, 1));
    }

    void applyMinimum()
    {
        if (minimum_)
            window_->setMinimumSize(std::max(minimum_->width() - frame_.left() - frame_.right(), 0),
                                    std::max(minimum_->height() - frame_.top() - frame_.bottom(), 0));
    }

    // The window is on the screen: its real frame replaces the announced one.
    void confirm()
    {
        std::optional<QMargins> actual = actualFrame(window_);
        if (!actual)
            return;
        awaited_ = true;
        const std::optional<QRect> asked = std::exchange(askedBeforeShown_, std::nullopt);
        // Mapped, the window's geometry is the server's again.
        atFrame_ = false;
        // A manager may draw a maximised window with less of a frame: that frame is not the kind's. The
        // window can be shown maximised before Qt has read the manager's new state (maximised from the
        // manager's window menu), so the manager's own word counts too.
        const bool normal = !(window_->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) &&
                            !(onX11() && X11ManagerMaximised(window_));
        if (*actual != QMargins() && (normal || placesOnlyAtMap()))
            lastFrameSeen() = *actual;
        kind_ = kindOf(window_);
        if (normal)
            knownFrames()[kind_] = *actual;
        // The manager changes the frame as it maximises or restores the window, and places the window
        // itself then.
        const bool byStateChange = !normal || maximisedFrame_;
        maximisedFrame_ = !normal;
        // Let go by a manager that sized it itself (a tiling one), the window takes its own size again, as
        // under the manager that has it now from the start.
        const bool ownSizeBack = sizedByManager_ && !placesEveryWindow() && ownSize_ && !onChange;
        sizedByManager_ = placesEveryWindow();
        if (*actual == frame_ && !ownSizeBack)
            return;
        const QMargins expected = frame_;
        // Where the program placed the window before showing it, whatever the manager did with it meanwhile
        // (a manager that keeps windows out of a panel's strip pushes a window whose frame it had not
        // announced yet down by that frame, inside and all).
        QRect outer = asked.value_or(client().marginsAdded(expected));
        if (ownSizeBack)
            outer.setSize(*ownSize_);
        frame_ = *actual;
        applyMinimum();
        if (byStateChange)
            return;
        if (onChange)
            onChange(expected);
        else
            Place(outer);
    }

    QWidget* window_;
    AKind kind_;
    QPointer<QWindow> platform_;
    QMargins frame_;
    // frame_ is the one the manager drew around the window maximised.
    bool maximisedFrame_ = false;
    // The window was placed, not mapped, at the top-left of its frame to be (placesOnlyAtMap).
    bool atFrame_ = false;
    // Its frame was read since it was last shown.
    bool awaited_ = false;
    // Held from the manager until the manager has answered for its kind.
    bool heldForTheAnswer_ = false;
    // The toolkit has mapped the window before.
    bool shownBefore_ = false;
    std::optional<QSize> minimum_;
    // A size asked of the manager for the shown window, until the window has it (or another): a manager's
    // notice of where it moved the window can tell the size it had before, and the toolkit believes it.
    struct AAskedSize {
        QSize size;
        std::vector<QSize> told;
        bool Told(const QSize& s) const { return std::find(told.begin(), told.end(), s) != told.end(); }
    };
    std::optional<AAskedSize> asked_;
    // The size last asked of the manager for the shown window, with the sizes the window had before it, and
    // the checks made on the server since (a round for each size asked, so that a later one's checks go on
    // alone).
    struct ACheckedSize {
        AAskedSize asked;
        int checks = 0;
        int round = 0;
    };
    std::optional<ACheckedSize> checked_;
    int checkRounds_ = 0;
    // The window was last framed by a manager that places and sizes every window itself (placesEveryWindow),
    // and its own outer size: the last it had under other managers, or was given before it was shown.
    bool sizedByManager_ = false;
    std::optional<QSize> ownSize_;
    // The outer bounds the program gave the window before it was shown, kept up to its real frame.
    std::optional<QRect> askedBeforeShown_;
};

void answered(const AKind& kind, std::optional<QMargins> frame)
{
    AFrameWatch::Answered(kind, frame);
}

} // namespace

QPoint PrimaryScreenOrigin()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().topLeft() : QPoint();
}

QMargins FrameMargins(QWidget* window)
{
    if (!window || !window->isWindow())
        return QMargins();
    return AFrameWatch::of(window)->Frame();
}

QRect OuterBounds(QWidget* window)
{
    if (!window)
        return QRect();
    if (!window->isWindow())
        return clientBounds(window);
    return AFrameWatch::of(window)->Outer();
}

void SetOuterBounds(QWidget* window, const QRect& bounds)
{
    if (!window->isWindow()) {
        window->setGeometry(bounds);
        return;
    }
    AFrameWatch::of(window)->Place(bounds);
}

void SetOuterMinimumSize(QWidget* window, const QSize& size)
{
    AFrameWatch::of(window)->SetMinimum(size);
}

void SetFrameChangeHandler(QWidget* window, std::function<void(const QMargins& expected)> handler)
{
    AFrameWatch::of(window)->onChange = std::move(handler);
}

void SetKnownFrame(QWidget* window, const std::optional<QMargins>& frame)
{
    window->setProperty(kKnownFrame, frame ? QVariant::fromValue(*frame) : QVariant());
}

void SetFrameAnnouncer(AFrameAnnouncer a)
{
    announcer() = std::move(a);
    knownFrames().clear();
}
