#include "ui/services/PreferenceColor.h"

#include "lib/Registry.h"
#include "platform/win32/drives.h"
#include "support/program_temp_dir.h"
#include "ui/services/Preference.h"
#include "ui/services/Toneadjustment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <string>

namespace {

struct ColorPresets : ::testing::Test {
    std::string dir;
    void SetUp() override
    {
        static int run = 0;
        dir = ProgramTempDir() + "/presets-" + std::to_string(run++);
        std::filesystem::create_directories(dir);
        setenv("GLIMMERPRESS_REGISTRY", (dir + "/reg").c_str(), 1);
        setenv("GLIMMERPRESS_DRIVES", ("T=" + dir).c_str(), 1);
        w32::ReloadDriveTable();
    }
    // The store of a model key, as another program would see it.
    static _TK::ARegistry Store(const char* model)
    {
        return _TK::ARegistry(_TK::rrCurrentUser, (std::string(APreference::SettingsKey().CStr()) + "\\" + model).c_str(),
                              _TK::reSjis);
    }
    static void Write(APreferenceColor& p, int i, const char* name, std::int32_t g0, std::int32_t s0, std::int32_t t0,
                      std::int32_t g1 = 100, std::int32_t s1 = 100, std::int32_t t1 = 0, std::int32_t t2 = 0,
                      std::int32_t t3 = 0)
    {
        const std::int32_t gamma[4] = {g0, g1, 100, 100};
        const std::int32_t scale[4] = {s0, s1, 100, 100};
        const std::int32_t shift[4] = {t0, t1, t2, t3};
        p.WriteRecord(i, AMString(name), gamma, scale, shift);
    }
};

TEST_F(ColorPresets, MissingKeyReadsAsNoPresetsAndNeutralValues)
{
    APreferenceYCrCb p;
    EXPECT_EQ(p.GetCount(), 0);
    EXPECT_STREQ(p.GetName(0).CStr(), "");
    std::int32_t g[4], s[4], t[4];
    p.ReadRecord(0, g, s, t);
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(g[c], 100);
        EXPECT_EQ(s[c], 100);
        EXPECT_EQ(t[c], 0);
    }
    // Each model answers its own code.
    EXPECT_EQ(APreferenceHLS().GetModel(), 0);
    EXPECT_EQ(APreferenceRGB().GetModel(), 1);
    EXPECT_EQ(APreferenceCMY().GetModel(), 2);
    EXPECT_EQ(APreferenceYIQ().GetModel(), 3);
    EXPECT_EQ(p.GetModel(), 4);
}

TEST_F(ColorPresets, DeletingKeepsTheThirteenListsAlignedAndModelsApart)
{
    APreferenceRGB p;
    Write(p, 0, "a", 10, 20, 30);
    Write(p, 1, "b", 11, 21, 31);
    Write(p, 2, "c", 12, 22, 32, 42, 52, -62, 72, 82);
    Write(p, 2, "c2", 13, 23, -33, 43, 53, -63, 73, 83); // an existing index is replaced
    p.DeleteRecord(1);
    p.DeleteRecord(7); // past the end: nothing
    p.DeleteRecord(-1);
    ASSERT_EQ(p.GetCount(), 2);
    EXPECT_STREQ(p.GetName(1).CStr(), "c2");
    std::int32_t g[4], s[4], t[4];
    p.ReadRecord(1, g, s, t);
    EXPECT_EQ(g[0], 13);
    EXPECT_EQ(g[1], 43);
    EXPECT_EQ(s[0], 23);
    EXPECT_EQ(s[1], 53);
    EXPECT_EQ(t[0], -33);
    EXPECT_EQ(t[1], -63);
    EXPECT_EQ(t[2], 73);
    EXPECT_EQ(t[3], 83);
    _TK::ARegistry store = Store("RGB");
    EXPECT_EQ(store.ReadStringCount("name"), 2u);
    for (const char* list : {"gamma 0", "gamma 3", "scale 1", "scale 2", "shift 0", "shift 3"})
        EXPECT_EQ(store.ReadIntegerCount(list), 2u) << list;

    // Another object of the model sees the writes at once; another model does not.
    EXPECT_EQ(APreferenceRGB().GetCount(), 2);
    EXPECT_EQ(APreferenceCMY().GetCount(), 0);
}

TEST_F(ColorPresets, RgbAndCmyCombineMasterAndChannelOnlyForFullColour)
{
    for (int model : {1, 2}) {
        APreferenceRGB rgb;
        APreferenceCMY cmy;
        APreferenceColor& p = model == 1 ? static_cast<APreferenceColor&>(rgb) : cmy;
        // Master gamma 50 with channel 1 gamma 200; master shift -10 with channel 3 shift 30.
        const std::int32_t gamma[4] = {50, 200, 100, 100};
        const std::int32_t scale[4] = {200, 200, 100, 0};
        const std::int32_t shift[4] = {-10, 5, 0, 30};
        p.WriteRecord(0, AMString("p"), gamma, scale, shift);
        AToneAdjustment v;
        const double (&g)[3] = v.gamma;
        const double (&s)[3] = v.scale;
        const double (&t)[3] = v.shift;
        auto get = [&](bool full) {
            if (model == 1)
                rgb.GetParameters(0, v, full);
            else
                cmy.GetParameters(0, v, full);
            EXPECT_EQ(v.model, model);
        };
        get(true);
        EXPECT_EQ(g[0], 1.0);
        EXPECT_EQ(g[1], 0.5);
        EXPECT_EQ(s[0], 4.0);
        EXPECT_EQ(s[2], 0.0);
        EXPECT_EQ(t[0], -5);
        EXPECT_EQ(t[1], -10);
        EXPECT_EQ(t[2], 20);
        get(false); // a grey picture: the master alone on every channel
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(g[k], 0.5);
            EXPECT_EQ(s[k], 2.0);
            EXPECT_EQ(t[k], -10);
        }
    }
}

TEST_F(ColorPresets, StoredNumbersAreClampedToTheSliderRanges)
{
    _TK::ARegistry store = Store("RGB");
    // A hand-edited store: a negative gamma, sums that would overflow 32 bits.
    store.WriteIntegerItem("name", 0, 0);
    store.WriteIntegerItem("gamma 0", 0, -5);
    store.WriteIntegerItem("gamma 1", 0, 100000);
    store.WriteIntegerItem("shift 0", 0, 2147483647);
    store.WriteIntegerItem("shift 1", 0, 2147483647);
    store.WriteIntegerItem("shift 2", 0, -2147483647 - 1);
    AToneAdjustment v;
    const double (&g)[3] = v.gamma;
    const double (&t)[3] = v.shift;
    APreferenceRGB().GetParameters(0, v, true);
    EXPECT_EQ(g[0], ChannelTimesMaster(400, 1));
    EXPECT_EQ(t[0], 766);
    EXPECT_EQ(t[1], 0);
    EXPECT_EQ(t[2], 383);
    APreferenceRGB().GetParameters(0, v, false);
    EXPECT_EQ(g[0], 0.01);

    // YIQ and YCrCb: each chroma shift has the range of its slider.
    const std::int32_t gamma[4] = {0, 100, 100, 100};
    const std::int32_t scale[4] = {999, 100, -1, 100};
    const std::int32_t shift[4] = {0, 500, -500, 0};
    APreferenceYIQ yiq;
    yiq.WriteRecord(0, AMString("y"), gamma, scale, shift);
    double yg[3], s[3], yt[3];
    yiq.GetParameters(0, yg, s, yt);
    EXPECT_EQ(yg[0], 0.01);
    EXPECT_EQ(s[0], 2.0);
    EXPECT_EQ(s[2], 0.0);
    EXPECT_EQ(yt[1], 456);
    EXPECT_EQ(yt[2], -380);
    APreferenceYCrCb ycc;
    ycc.WriteRecord(0, AMString("y"), gamma, scale, shift);
    ycc.GetParameters(0, yg, s, yt);
    EXPECT_EQ(yt[1], 382);
    EXPECT_EQ(yt[2], -383);
}

TEST_F(ColorPresets, HlsTakesItsFiveSlotsAndTurnsDegreesIntoRadians)
{
    APreferenceHLS p;
    // Degrees beyond the slider's ends keep their turn (359 is a turn of -1 degree, not of 180), whole
    // turns dropped, so the radians stay within 0 .. 2 pi for any stored number.
    struct Case {
        std::int32_t hue;
        double radians;
    } cases[] = {{-180, std::numbers::pi},
                 {180, std::numbers::pi},
                 {0, 0.0},
                 {-90, 4.71238898038469},
                 {179, 179 * std::numbers::pi / 180},
                 {359, 359 * std::numbers::pi / 180},
                 {-359, std::numbers::pi / 180},
                 {-360, 0.0},
                 {500, 140 * std::numbers::pi / 180},
                 {-1000, 80 * std::numbers::pi / 180},
                 {2147483647, 127 * std::numbers::pi / 180},
                 {-2147483647 - 1, 232 * std::numbers::pi / 180}};
    for (const Case& c : cases) {
        const std::int32_t gamma[4] = {250, 0, 0, 0};
        const std::int32_t scale[4] = {50, 300, 0, 0};
        const std::int32_t shift[4] = {-20, 0, c.hue, 0};
        p.WriteRecord(0, AMString("h"), gamma, scale, shift);
        double shiftL, scaleL, gammaL, scaleS, rotateH;
        p.GetParameters(0, shiftL, scaleL, gammaL, scaleS, rotateH);
        EXPECT_EQ(shiftL, -20);
        EXPECT_EQ(scaleL, 0.5);
        EXPECT_EQ(gammaL, 2.5);
        EXPECT_EQ(scaleS, 3.0);
        EXPECT_NEAR(rotateH, c.radians, 1e-14) << c.hue;
    }
    EXPECT_EQ(HueRadians(-180), HueRadians(180));
    // Within the slider's range a stored angle is used as it stands: the formula's own value.
    for (std::int32_t hue = -360; hue <= 359; ++hue)
        EXPECT_EQ(HueRadians(HueTurn(hue)), HueRadians(hue < 0 ? hue + 360 : hue)) << hue;
}

} // namespace
