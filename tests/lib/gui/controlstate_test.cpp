/*
 * Tests how combo box histories and form placement are saved to and restored from an in-memory
 * store keyed by each control's object name. Each test either writes with the function under test
 * and reads store values back, or seeds store.values and checks the widget after reading.
 * Placement adds a fake desktop whose screen size and taskbar the placement reader fits stored
 * rectangles into. The runtime folder variable is set once, before the first test of the suite.
 */
#include "lib/gui/Controlstate.h"

#include "platform/vcl/qt/forms.h"
#include "platform/vcl/qt/framegeometry.h"
#include "support/fake_desktop.h"
#include "support/memory_store.h"
#include "support/program_temp_dir.h"

#include <QComboBox>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

struct ControlState : ::testing::Test {
    static void SetUpTestSuite()
    {
        // The last argument 1 makes setenv replace any value already set.
        setenv("GLIMMERPRESS_RUNTIME_DIR", ProgramTempDir("gp-ctl").c_str(), 1);
    }
    AMemoryStore store;
};

TEST_F(ControlState, ComboHistoryNewestFirstCappedAndDeduplicated)
{
    QComboBox combo;
    combo.setObjectName("ComboName");
    combo.setEditable(true);
    combo.addItems({"b", "a"});
    combo.setEditText("a");
    // The edit text is stored first as item0 and the listed items follow without a second copy of
    // "a", so count is 2.
    ASSERT_TRUE(WriteComboHistory(store, combo, 32));
    EXPECT_EQ(store.Value("ComboName", "count"), "2");
    EXPECT_EQ(store.Value("ComboName", "item0"), "a");
    EXPECT_EQ(store.Value("ComboName", "item1"), "b");

    // 32 entries and a new text: the new one and the first 31 old ones; item 32 is deleted.
    combo.clear();
    // Seeding the store with an item32 shows that the writer deletes items past the cap instead of
    // only overwriting those below it.
    for (int i = 0; i < 33; ++i) {
        combo.addItem(QString("t%1").arg(i));
        store.WriteStringItem("ComboName", i, QString("t%1").arg(i).toStdString().c_str());
    }
    combo.removeItem(32);
    combo.setEditText("new");
    ASSERT_TRUE(WriteComboHistory(store, combo, 32));
    EXPECT_EQ(store.Value("ComboName", "count"), "32");
    EXPECT_EQ(store.Value("ComboName", "item0"), "new");
    EXPECT_EQ(store.Value("ComboName", "item31"), "t30");
    EXPECT_EQ(store.Value("ComboName", "item32"), "");

    // An empty text stores nothing.
    combo.setEditText("");
    // The whole store is copied so the check proves that not even count was rewritten.
    auto before = store.values;
    EXPECT_TRUE(WriteComboHistory(store, combo, 32));
    EXPECT_EQ(store.values, before);

    // A failed write stops and reports.
    combo.setEditText("x");
    store.failWritesAfter = 1;
    EXPECT_FALSE(WriteComboHistory(store, combo, 32));
}

TEST_F(ControlState, ReadingAHistorySkipsEmptyItems)
{
    // count says 3, but item0 is empty and item1 missing; both are skipped, and the box's earlier
    // item "old" is replaced, leaving only "z".
    store.values["C"] = {{"count", "3"}, {"item0", ""}, {"item2", "z"}};
    QComboBox combo;
    combo.setObjectName("C");
    combo.addItem("old");
    ASSERT_TRUE(ReadComboHistory(store, combo, 32));
    ASSERT_EQ(combo.count(), 1);
    EXPECT_EQ(combo.itemText(0), "z");
}

TEST_F(ControlState, ReadingAHistoryKeepsTheTextOfAnEditableBoxAndSignalsNothing)
{
    store.values["C"] = {{"count", "2"}, {"item0", "50"}, {"item1", "640"}};
    QComboBox combo;
    combo.setObjectName("C");
    combo.setEditable(true);
    // "100" is not among the stored items; after reading, the box holds the two stored items,
    // keeps "100" as its text with no item selected, and neither signal fires.
    combo.setEditText("100");
    int changes = 0;
    QObject::connect(&combo, &QComboBox::editTextChanged, [&] { ++changes; });
    QObject::connect(&combo, &QComboBox::currentIndexChanged, [&] { ++changes; });
    ASSERT_TRUE(ReadComboHistory(store, combo, 32));
    EXPECT_EQ(combo.count(), 2);
    EXPECT_EQ(combo.currentText(), "100");
    EXPECT_EQ(combo.currentIndex(), -1);
    EXPECT_EQ(changes, 0);
}

struct Placement : ControlState {
    AFakeDesktop desktop;
    void SetUp() override
    {
        // A 1600 by 1200 screen with a 40-pixel taskbar along the bottom, so the usable area ends
        // at 1160.
        desktop.metrics.screenWidth = 1600;
        desktop.metrics.screenHeight = 1200;
        desktop.metrics.taskbarEdge = ABE_BOTTOM;
        desktop.metrics.taskbar = RECT{0, 1160, 1600, 1200};
    }
};

TEST_F(Placement, FitsStoredRectanglesBesideTheTaskBar)
{
    Vcl::TForm form(nullptr);
    form.setObjectName("TDialogX");
    struct Case {
        RECT stored;
        ADesktopMetrics metrics;
        RECT expected;
    } cases[] = {
        {{1500, 100, 1900, 400}, desktop.metrics, {1200, 100, 1600, 400}},
        {{0, 10, 400, 300}, [&] { auto m = desktop.metrics; m.taskbarEdge = ABE_LEFT; m.taskbar = RECT{0, 0, 60, 1200}; return m; }(),
         {60, 10, 460, 300}},
        {{-10, 0, 1700, 300}, desktop.metrics, {0, 0, 1710, 300}}, // wider than the area: left edge on the limit
    };
    // Case one: a 400-wide rectangle ending at 1900 moves left to end at 1600, keeping its size.
    // Case two: a 60-wide taskbar on the left pushes the left edge from 0 to 60. Case three: 1710
    // is wider than 1600, so the left edge goes to 0 and the size is kept.
    for (const Case& c : cases) {
        desktop.metrics = c.metrics;
        store.values["TDialogX"] = {{"window left", std::to_string(c.stored.left)},
                                    {"window top", std::to_string(c.stored.top)},
                                    {"window right", std::to_string(c.stored.right)},
                                    {"window bottom", std::to_string(c.stored.bottom)}};
        ASSERT_TRUE(ReadFormPlacement(store, form, false));
        form.show();
        EXPECT_EQ(form.Left(), c.expected.left);
        EXPECT_EQ(form.Top(), c.expected.top);
        EXPECT_EQ(form.Width(), c.expected.right - c.expected.left);
        EXPECT_EQ(form.Height(), c.expected.bottom - c.expected.top);
        form.hide();
    }
    // Without known taskbar metrics the reader places nothing and returns false.
    desktop.metrics.taskbarKnown = false;
    EXPECT_FALSE(ReadFormPlacement(store, form, false));
}

// A form opened and closed again and again keeps its stored place and size, whatever frame the window
// manager announced before the first showing.
TEST_F(Placement, AFormReopenedKeepsItsStoredBounds)
{
    const struct {
        const char* name;
        AFrameAnnouncer announcer;
    } cases[] = {
        {"the platform's frame", nullptr},
        {"another frame announced", [](QWidget*) { return std::optional<QMargins>(QMargins(3, 24, 3, 5)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A set announcer reports frame margins before the window is shown; nullptr leaves the
        // platform's own frame.
        SetFrameAnnouncer(c.announcer);
        store.values["TFormZ"] = {{"window left", "200"}, {"window top", "150"}, {"window right", "840"},
                                  {"window bottom", "450"}, {"window state", "1"}};
        // Five rounds each make a new form and read, show and write it; a frame added or removed
        // once too often would make the stored rectangle drift from round to round.
        for (int i = 0; i < 5; ++i) {
            Vcl::TForm form(nullptr);
            form.setObjectName("TFormZ");
            form.SetMinimumBounds(640, 300);
            form.SetBounds(0, 0, 640, 300);
            ASSERT_TRUE(ReadFormPlacement(store, form, false));
            form.show();
            // Writing waits until the window is exposed, so it reads the bounds the window has on
            // screen.
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
            ASSERT_TRUE(WriteFormPlacement(store, form));
            EXPECT_EQ(store.Value("TFormZ", "window left"), "200");
            EXPECT_EQ(store.Value("TFormZ", "window top"), "150");
            EXPECT_EQ(store.Value("TFormZ", "window right"), "840");
            EXPECT_EQ(store.Value("TFormZ", "window bottom"), "450");
        }
    }
    SetFrameAnnouncer(nullptr);
}

TEST_F(Placement, RoundTripAndRefusals)
{
    Vcl::TForm form(nullptr);
    form.setObjectName("TFormY");
    form.SetBounds(100, 120, 300, 200);
    form.show();
    // Bounds 100, 120, 300 by 200 are stored as right 400 and bottom 320, with state 1 for a shown
    // normal form, and a font height.
    ASSERT_TRUE(WriteFormPlacement(store, form));
    EXPECT_EQ(store.Value("TFormY", "window state"), "1");
    EXPECT_EQ(store.Value("TFormY", "window right"), "400");
    EXPECT_EQ(store.Value("TFormY", "window bottom"), "320");
    EXPECT_NE(store.Value("TFormY", "font height"), "");

    Vcl::TForm other(nullptr);
    other.setObjectName("TFormY");
    ASSERT_TRUE(ReadFormPlacement(store, other, false));
    other.show();
    EXPECT_EQ(other.Left(), 100);
    EXPECT_EQ(other.Top(), 120);
    EXPECT_EQ(other.Width(), 300);

    // An inside-out rectangle, or one larger than any window, is not applied; nor is a font height no
    // screen shows.
    const std::pair<const char*, const char*> refused[] = {
        {"100", "50"}, {"-2147483648", "0"}, {"-2000000000", "2000000000"}, {"0", "2147483647"}};
    // Each pair has right below left, or a width that does not fit in an int (0 - (-2147483648),
    // or 2000000000 - (-2000000000)) or equals 2147483647; the font height is the smallest int.
    // The reader must ignore them, so bounds and pixel size stay as set.
    const int fontPixels = other.font().pixelSize();
    for (const auto& [left, right] : refused) {
        store.values["TFormY"]["window left"] = left;
        store.values["TFormY"]["window right"] = right;
        store.values["TFormY"]["font height"] = "-2147483648";
        other.SetBounds(5, 6, 300, 200);
        ASSERT_TRUE(ReadFormPlacement(store, other, true));
        EXPECT_EQ(other.Left(), 5) << left << " " << right;
        EXPECT_EQ(other.Width(), 300);
        EXPECT_EQ(other.font().pixelSize(), fontPixels);
    }

    // A minimised form stores only its state; a modal form never reopens minimised.
    store.values["TFormY"]["window state"] = "2";
    // Stored state 2 is minimised; the application-modal form is restored as normal instead.
    other.setWindowModality(Qt::ApplicationModal);
    ASSERT_TRUE(ReadFormPlacement(store, other, false));
    EXPECT_EQ(other.WindowState(), Vcl::wsNormal);
}

} // namespace
