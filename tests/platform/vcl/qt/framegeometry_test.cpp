// A form's bounds are its outer frame. The offscreen platform draws no frame but reports one (2 pixels
// on every side), known as soon as the window exists; a simulated window manager announces another
// frame before the window is mapped, as a real one may, and the layer must keep the outer bounds asked for
// once the real frame shows.
#include "platform/vcl/qt/forms.h"
#include "platform/vcl/qt/framegeometry.h"
#include "runtime_env.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <climits>

namespace {

// Qt's own view of the frame once the window is on the screen.
QRect QtFrame(QWidget& w)
{
    return w.frameGeometry().translated(-PrimaryScreenOrigin());
}

struct FrameGeometry : ::testing::Test {
    void SetUp() override { TestTempDir(); }
    void TearDown() override { SetFrameAnnouncer(nullptr); }
    // Announces this frame for every window before it is mapped.
    static void Announce(QMargins frame)
    {
        SetFrameAnnouncer([frame](QWidget*) { return frame; });
    }
};

TEST_F(FrameGeometry, OuterBoundsSetBeforeTheWindowIsShownHoldWhateverFrameWasAnnounced)
{
    auto announcing = [](QMargins frame) { return AFrameAnnouncer([frame](QWidget*) { return frame; }); };
    const struct {
        const char* name;
        AFrameAnnouncer announcer;
    } cases[] = {
        {"the platform's own", nullptr},
        {"the real one", announcing(QMargins(2, 2, 2, 2))},
        {"a title bar that is not there", announcing(QMargins(3, 24, 3, 5))},
        {"no answer", [](QWidget*) { return std::optional<QMargins>(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetFrameAnnouncer(c.announcer);
        Vcl::TForm form(nullptr);
        form.SetMinimumBounds(200, 150);
        form.SetBounds(100, 120, 300, 200);
        EXPECT_EQ(QRect(form.Left(), form.Top(), form.Width(), form.Height()), QRect(100, 120, 300, 200));
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        EXPECT_EQ(QRect(form.Left(), form.Top(), form.Width(), form.Height()), QRect(100, 120, 300, 200));
        EXPECT_EQ(QtFrame(form), QRect(100, 120, 300, 200));
        EXPECT_EQ(QSize(form.ClientWidth(), form.ClientHeight()), QSize(296, 196));
        EXPECT_EQ(form.minimumSize(), QSize(196, 146));
        // Bounds set on the shown window take the frame as it is.
        form.SetBounds(10, 20, 400, 300);
        EXPECT_EQ(QtFrame(form), QRect(10, 20, 400, 300));
    }
}

TEST_F(FrameGeometry, AWindowMovedBeforeItsUnannouncedFrameShowsGetsTheOuterBoundsAskedBack)
{
    // The manager announced no frame, and pushes the window down before its frame shows (as one that keeps
    // windows out of a panel's strip does with a window it takes for frameless): once the frame is known,
    // the frame stands where the program placed it, not where the pushed inside stood.
    SetFrameAnnouncer([](QWidget*) { return std::optional<QMargins>(); });
    Vcl::TForm form(nullptr);
    form.SetBounds(100, 120, 300, 200);
    form.show();
    form.move(form.pos() + QPoint(0, 37));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_EQ(QRect(form.Left(), form.Top(), form.Width(), form.Height()), QRect(100, 120, 300, 200));
    EXPECT_EQ(QtFrame(form), QRect(100, 120, 300, 200));
}

TEST_F(FrameGeometry, AWindowWithAHandlerDecidesWhatAnUnexpectedFrameChanges)
{
    Announce(QMargins(3, 24, 3, 5));
    Vcl::TForm form(nullptr);
    form.SetBounds(100, 120, 300, 200);
    std::vector<QMargins> expected;
    SetFrameChangeHandler(&form, [&](const QMargins& m) { expected.push_back(m); });
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    ASSERT_EQ(expected.size(), 1u);
    EXPECT_EQ(expected[0], QMargins(3, 24, 3, 5));
    // The window was left as it stood: its client area where the announced frame put it.
    EXPECT_EQ(form.geometry().size(), QSize(294, 171));
    EXPECT_EQ(FrameMargins(&form), QMargins(2, 2, 2, 2));

    // Later windows of the kind take the frame seen, and nothing changes on the screen.
    Vcl::TForm next(nullptr);
    next.SetBounds(0, 0, 100, 100);
    SetFrameChangeHandler(&next, [&](const QMargins& m) { expected.push_back(m); });
    next.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&next));
    EXPECT_EQ(expected.size(), 1u);
    EXPECT_EQ(next.geometry().size(), QSize(96, 96));
}

TEST_F(FrameGeometry, AWindowWithAHandlerIsToldOfTheFrameItsNewKindGets)
{
    // The manager does not answer in time for the window as it is first made, and answers for it once its
    // size is fixed (a bar fixed to the work area's width less its frame): the owner lays it out again.
    SetFrameAnnouncer([](QWidget* w) {
        return w->minimumSize() == w->maximumSize() ? std::optional<QMargins>(QMargins(2, 2, 2, 2)) : std::nullopt;
    });
    Vcl::TForm form(nullptr);
    std::vector<QMargins> expected;
    SetFrameChangeHandler(&form, [&](const QMargins& m) { expected.push_back(m); });
    form.SetBounds(0, 0, 300, 200);
    form.setFixedSize(form.ClientWidth(), form.ClientHeight());
    EXPECT_EQ(form.Width(), 304) << "the fixed size with the new kind's frame";
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    ASSERT_EQ(expected.size(), 1u);
    EXPECT_EQ(expected[0], QMargins()) << "laid out for no frame";
    // Bounds its fixed size does not allow leave its size as it is, and its outer width its inside's and
    // its frame's (what an owner reads the frame from).
    form.SetBounds(0, 0, 200, 150);
    EXPECT_EQ(QSize(form.ClientWidth(), form.ClientHeight()), QSize(300, 200));
    EXPECT_EQ(form.Width() - form.ClientWidth(), 4);
}

TEST_F(FrameGeometry, AFrameFromOutsideIsBoundedByTheScreen)
{
    // Any X client can set a window's frame extents: huge or negative sides must not reach the arithmetic.
    const QSize screen = QGuiApplication::primaryScreen()->virtualSize();
    const struct {
        QMargins announced, kept;
    } cases[] = {
        {QMargins(INT_MAX, INT_MAX, INT_MAX, INT_MAX),
         QMargins(screen.width(), screen.height(), screen.width(), screen.height())},
        {QMargins(-5, INT_MIN, 7, -1), QMargins(0, 0, 7, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.announced.left());
        Announce(c.announced);
        Vcl::TForm form(nullptr);
        form.resize(300, 200);
        EXPECT_EQ(FrameMargins(&form), c.kept);
        EXPECT_EQ(form.Width(), 300 + c.kept.left() + c.kept.right());
        EXPECT_EQ(form.Height(), 200 + c.kept.top() + c.kept.bottom());
    }
}

} // namespace
