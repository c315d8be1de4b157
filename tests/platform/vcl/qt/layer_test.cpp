/*
 * Tests the layer that gives Qt widgets a Win32 and VCL face: message box layouts, window handles
 * that take sent and posted messages, modal forms ended through the close query, freeing on close,
 * dropped files, idle handlers, the screen cursor, desktop metrics, outer window geometry, action
 * lists and maximized placement. The fixture makes the temporary folder and reloads the drive
 * table before each test, so paths inside that folder map to drive T:. Tests that install the Qt
 * desktop or a metrics source clear it again before they end, because that state is global to the
 * process.
 */
#include "platform/vcl/qt/application.h"
#include "platform/vcl/qt/desktop.h"
#include "platform/vcl/qt/forms.h"
#include "platform/vcl/qt/input.h"
#include "platform/vcl/qt/messagebox.h"
#include "platform/vcl/qt/windowmap.h"
#include "platform/win32/drives.h"
#include "platform/win32/message.h"
#include "runtime_env.h"
#include "support/dropped_files.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <fstream>

namespace {

struct Layer : ::testing::Test {
    void SetUp() override
    {
        TestTempDir();
        w32::ReloadDriveTable();
    }
};

// A form that records its messages.
class TRecordingForm : public Vcl::TForm {
public:
    explicit TRecordingForm(QWidget* owner = nullptr) : TForm(owner, "TRecordingForm") {}
    // Each message is recorded and answered with its own number plus one, so a test can see that
    // the answer came from this form; dropped files are taken out of the handle and answered with
    // 7.
    LRESULT Dispatch(UINT message, WPARAM wParam, LPARAM) override
    {
        messages.push_back({message, wParam});
        if (message == WM_DROPFILES) {
            for (std::string& name : TakeDroppedFiles(wParam))
                dropped.push_back(std::move(name));
            return 7;
        }
        return static_cast<LRESULT>(message) + 1;
    }
    std::vector<std::pair<UINT, WPARAM>> messages;
    std::vector<std::string> dropped;
};

// Several passes give events that were posted while earlier ones were handled a chance to be
// delivered too.
void pumpEvents()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

TEST_F(Layer, MessageBoxLayoutFollowsTheFlags)
{
    // The flags are the Win32 button and icon bits: 0x21 is OK and Cancel with the question icon,
    // 0x24 Yes and No, 0x23 Yes, No and Cancel, and 0x40, 0x30 and 0x10 a single OK with the
    // information, warning and error icons.
    struct Case {
        UINT flags;
        std::vector<QString> texts;
        int defaultAnswer;
        int escapeAnswer; // 0: Escape does nothing
        QMessageBox::Icon icon;
    } cases[] = {
        {0x21, {"OK", u"キャンセル"_qs}, IDOK, IDCANCEL, QMessageBox::Question},
        {0x24, {u"はい(&Y)"_qs, u"いいえ(&N)"_qs}, IDYES, 0, QMessageBox::Question},
        {0x23 | MB_DEFBUTTON3, {u"はい(&Y)"_qs, u"いいえ(&N)"_qs, u"キャンセル"_qs}, IDCANCEL, IDCANCEL, QMessageBox::Question},
        {0x40, {"OK"}, IDOK, IDOK, QMessageBox::Information},
        {0x30, {"OK"}, IDOK, IDOK, QMessageBox::Warning},
        {0x10, {"OK"}, IDOK, IDOK, QMessageBox::Critical},
    };
    for (const Case& c : cases) {
        AMessageBoxLayout layout = BuildMessageBox(nullptr, "text", "caption", c.flags);
        QMessageBox& box = *layout.box;
        ASSERT_EQ(box.buttons().size(), static_cast<qsizetype>(c.texts.size())) << c.flags;
        for (QAbstractButton* b : box.buttons())
            EXPECT_TRUE(std::find(c.texts.begin(), c.texts.end(), b->text()) != c.texts.end()) << b->text().toStdString();
        // The answers map gives each button its Win32 result, so the default and Escape buttons
        // can be checked by ID.
        EXPECT_EQ(layout.answers[box.defaultButton()], c.defaultAnswer) << c.flags;
        if (c.escapeAnswer)
            EXPECT_EQ(layout.answers[box.escapeButton()], c.escapeAnswer) << c.flags;
        else
            EXPECT_EQ(box.escapeButton(), nullptr) << c.flags;
        EXPECT_EQ(box.icon(), c.icon);
        EXPECT_EQ(box.windowTitle(), "caption");
    }
}

TEST_F(Layer, OffscreenMessageBoxNeverBlocks)
{
    InstallQtDesktop();
    // The offscreen box returns its default button without waiting: MB_DEFBUTTON2 on Yes, No and
    // Cancel is No, so IDNO.
    EXPECT_EQ(MessageBoxA(0, "q", "c", MB_YESNOCANCEL | MB_DEFBUTTON2), IDNO);
    SetGuiDesktop(nullptr);
}

TEST_F(Layer, FormsHaveHandlesAndTakeSentAndPostedMessages)
{
    auto* form = new TRecordingForm;
    HWND h = form->Handle();
    ASSERT_NE(h, 0u);
    EXPECT_TRUE(IsWindow(h));
    char name[64] = {};
    EXPECT_GT(GetClassNameA(h, name, sizeof name), 0);
    EXPECT_STREQ(name, "TRecordingForm");
    EXPECT_EQ(WidgetOfHandle(h), form);

    // A sent message is dispatched at once, so its result is 0x8004 plus one from the recording
    // form.
    EXPECT_EQ(SendMessageA(h, 0x8004, 3, 0), 0x8005);
    ASSERT_TRUE(PostMessageA(h, 0x8002, 9, 0));
    EXPECT_EQ(form->messages.size(), 1u); // the posted one waits for the loop
    pumpEvents();
    ASSERT_EQ(form->messages.size(), 2u);
    EXPECT_EQ(form->messages[1], (std::pair<UINT, WPARAM>{0x8002u, 9u}));

    // A message posted to a window that is gone by the time it is delivered is dropped.
    ASSERT_TRUE(PostMessageA(h, 0x8002, 10, 0));
    delete form;
    pumpEvents();
    EXPECT_FALSE(IsWindow(h));
    // Once the form is deleted its handle is no longer valid, and posting to it fails.
    EXPECT_FALSE(PostMessageA(h, 0x8002, 11, 0));
}

TEST_F(Layer, ModalFormsEndThroughTheCloseQuery)
{
    TRecordingForm form;
    int asked = 0;
    bool allow = false;
    QObject::connect(&form, &Vcl::TForm::CloseQuery, [&](bool& canClose) {
        ++asked;
        canClose = allow;
    });
    // The timer fires inside the loop that ShowModal runs, and that loop returns only once a modal
    // result gets past the close query.
    QTimer::singleShot(0, [&] {
        form.SetModalResult(Vcl::mrOk); // vetoed: the form stays
        EXPECT_TRUE(form.isVisible());
        allow = true;
        form.SetModalResult(Vcl::mrOk);
    });
    EXPECT_EQ(form.ShowModal(), Vcl::mrOk);
    // The query was asked twice: once vetoed, once allowed.
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(form.isVisible());

    // The close box of a modal form gives Cancel, and the close query already sees it.
    int seen = Vcl::mrNone;
    // The first handler stays connected with allow still true, so this close is allowed and only
    // records the result it sees.
    QObject::connect(&form, &Vcl::TForm::CloseQuery, [&](bool&) { seen = form.ModalResult(); });
    QTimer::singleShot(0, [&] { form.Close(); });
    EXPECT_EQ(form.ShowModal(), Vcl::mrCancel);
    EXPECT_EQ(seen, Vcl::mrCancel);
}

TEST_F(Layer, CloseActionFreeDeletesTheForm)
{
    QPointer<TRecordingForm> form = new TRecordingForm;
    QObject::connect(form.data(), &Vcl::TForm::Closed, [](Vcl::TCloseAction& action) { action = Vcl::caFree; });
    form->show();
    form->Close();
    // caFree schedules a deferred delete, and sending the pending DeferredDelete events carries it
    // out now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull());
}

TEST_F(Layer, DroppedFilesArriveInWindowsForm)
{
    TRecordingForm form;
    std::string dir = TestTempDir();
    std::ofstream(dir + "/a b.jpg") << "x";
    // The result is the form's own answer to WM_DROPFILES.
    LRESULT r = DeliverDroppedFiles(form.Handle(), {dir + "/a b.jpg", "/outside/drive.bmp", dir + "/x:y.bmp"});
    EXPECT_EQ(r, 7);
    ASSERT_EQ(form.dropped.size(), 1u); // unmapped and unrepresentable names are left out
    // The file in the temporary folder comes through under drive T:, with its space kept.
    EXPECT_EQ(form.dropped[0], "T:\\a b.jpg");
}

TEST_F(Layer, IdleHandlersAndScreenCursor)
{
    int runs = 0;
    // The returned id is what removes the handler again.
    int id = AddIdleHandler([&] { ++runs; });
    RunIdleHandlers();
    EXPECT_EQ(runs, 1);
    RemoveIdleHandler(id);
    RunIdleHandlers();
    EXPECT_EQ(runs, 1);

    InstallQtCursors();
    Vcl::SetScreenCursor(Vcl::crHourGlass);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    // A cursor number with no built-in shape is shown as a bitmap cursor.
    Vcl::SetScreenCursor(1);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::BitmapCursor);
    Vcl::SetScreenCursor(Vcl::crDefault);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(Layer, ScreenMetricsWithoutPanelMakeAZeroBarAtTheBottom)
{
    ADesktopMetrics m = QtScreenMetrics();
    EXPECT_GT(m.screenWidth, 0);
    EXPECT_EQ(m.workArea.right - m.workArea.left, m.screenWidth);
    EXPECT_EQ(m.taskbarEdge, ABE_BOTTOM);
    EXPECT_EQ(m.taskbar.top, m.taskbar.bottom);
}

TEST_F(Layer, WindowRectAndMoveUseOuterGeometry)
{
    InstallQtDesktop();
    TRecordingForm form;
    form.SetBounds(40, 30, 300, 200);
    form.show();
    pumpEvents();
    RECT r{};
    ASSERT_TRUE(GetWindowRect(form.Handle(), &r));
    EXPECT_EQ(r.left, 40);
    EXPECT_EQ(r.top, 30);
    EXPECT_EQ(r.right - r.left, 300);
    EXPECT_EQ(r.bottom - r.top, 200);
    // SWP_NOSIZE makes the zero width and height be ignored, so only the outer position changes.
    ASSERT_TRUE(SetWindowPos(form.Handle(), 0, 70, 80, 0, 0, SWP_NOSIZE | SWP_NOZORDER));
    EXPECT_EQ(form.Left(), 70);
    EXPECT_EQ(form.Top(), 80);
    SetGuiDesktop(nullptr);
}

} // namespace

#include "platform/vcl/qt/actions.h"

namespace {

TEST_F(Layer, ActionsRunTheirHandlersAndUpdateWhenIdle)
{
    TRecordingForm form;
    bool enable = false;
    int executed = 0;
    QStringList order;
    {
        // The list lives only in this scope, so its destruction must also take away the idle
        // handler that updates it.
        TActionList list(&form);
        TAction* a = list.Add("&Undo", QKeySequence("Ctrl+Z"), "hint");
        a->OnExecute = [&](TAction*) { ++executed; };
        a->OnUpdate = [&](TAction* self) {
            order << "action";
            self->setEnabled(enable);
        };
        // Setting handled to false lets each action's own OnUpdate run after the list's, which
        // gives the list, action order on every idle pass.
        list.OnUpdate = [&](TAction*, bool& handled) {
            order << "list";
            handled = false;
        };
        RunIdleHandlers();
        EXPECT_FALSE(a->isEnabled());
        a->trigger();
        EXPECT_EQ(executed, 0); // a disabled action does nothing
        enable = true;
        RunIdleHandlers();
        a->trigger();
        EXPECT_EQ(executed, 1);
        EXPECT_EQ(order, (QStringList{"list", "action", "list", "action"}));
        EXPECT_EQ(a->toolTip(), "hint");
        EXPECT_EQ(a->shortcut(), QKeySequence("Ctrl+Z"));
    }
    order.clear();
    RunIdleHandlers(); // the list is gone: its idle handler with it
    EXPECT_TRUE(order.isEmpty());
}

} // namespace

namespace {

class TNarrowMaximized : public Vcl::TForm {
public:
    TNarrowMaximized() : TForm(nullptr, "TNarrowMaximized") {}
    LRESULT Dispatch(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // The form answers WM_GETMINMAXINFO by asking for a maximized window 60 pixels shorter
        // that starts 60 pixels down.
        if (message == WM_GETMINMAXINFO) {
            auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
            info->ptMaxSize.y -= 60;
            info->ptMaxPosition = POINT{0, 60};
            return 0;
        }
        return TForm::Dispatch(message, wParam, lParam);
    }
};

TEST_F(Layer, MaximizedWindowsTakeThePlaceTheyAskFor)
{
    // The source hands back Qt's own metrics, so the work area read below is the one the layer
    // places the window in.
    SetDesktopMetricsSource([] {
        ADesktopMetrics m = QtScreenMetrics();
        return m;
    });
    TNarrowMaximized form;
    form.showMaximized();
    pumpEvents();
    RECT area{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
    // With a work area from 0 to 600, for example, the window stands at top 60 with height 540,
    // across the full width.
    EXPECT_EQ(form.Top(), area.top + 60);
    EXPECT_EQ(form.Left(), area.left);
    EXPECT_EQ(form.Height(), area.bottom - area.top - 60);
    EXPECT_EQ(form.Width(), area.right - area.left);
    SetDesktopMetricsSource(nullptr);
}

} // namespace
