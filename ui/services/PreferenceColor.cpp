/*
 * Implements the colour presets and the slider-value helpers that the dialogs share. Each model's
 * subclass opens a store under its own key name. Preset i is item i of thirteen indexed lists: the
 * names plus gamma, scale and shift for entries 0 to 3. ReadRecord fills in defaults and then
 * reads the stored numbers. Each model's GetParameters clamps those numbers to the slider ranges
 * and turns them into doubles with Percent, HueRadians or FromPositions.
 */
#include "ui/services/PreferenceColor.h"

#include "lib/Filename.h"
#include "picture/Acolor.h"
#include "picture/Imagebuffer.h"
#include "ui/services/Preference.h"
#include "ui/services/Toneadjustment.h"

#include <cmath>
#include <numbers>

namespace {

constexpr const char* kNames = "name";
// Value-list names for each entry index; record i is item i of each of these lists and of kNames.
constexpr const char* kGamma[4] = {"gamma 0", "gamma 1", "gamma 2", "gamma 3"};
constexpr const char* kScale[4] = {"scale 0", "scale 1", "scale 2", "scale 3"};
constexpr const char* kShift[4] = {"shift 0", "shift 1", "shift 2", "shift 3"};

// The record of a preset, clamped per entry to the sliders that write it.
struct ARecord {
    std::int32_t gamma[4];
    std::int32_t scale[4];
    std::int32_t shift[4];
};

// RGB and CMY: every entry belongs to a shift, a scale and a gamma slider.
void GetToneParameters(APreferenceColor& store, std::int32_t i, AToneAdjustment& adjustment, bool fullColor)
{
    // The record is left uninitialized here because ReadRecord sets every entry before anything
    // reads it.
    ARecord r;
    store.ReadRecord(i, r.gamma, r.scale, r.shift);
    for (int c = 0; c < 4; ++c) {
        // The master entry 0 is clamped as well, before FromPositions multiplies the entries
        // together: a stored gamma of 900 becomes 400.
        r.gamma[c] = kGammaRange.Clamp(r.gamma[c]);
        r.scale[c] = kScaleRange.Clamp(r.scale[c]);
        r.shift[c] = kShiftRange.Clamp(r.shift[c]);
    }
    // The model comes from the store object, so this one helper serves both the RGB and the CMY
    // presets.
    adjustment = AToneAdjustment::FromPositions(store.GetModel(), r.gamma, r.scale, r.shift, fullColor);
}

// YIQ and YCrCb: the luminance and the two chroma components, each with its own shift range.
void GetYTypeParameters(APreferenceColor& store, TColorModel model, std::int32_t i, double gamma[3], double scale[3],
                        double shift[3])
{
    ARecord r;
    store.ReadRecord(i, r.gamma, r.scale, r.shift);
    // Only entries 0 to 2 are used, and entry 3 of the record is ignored. Gamma and scale become
    // factors, while the shift stays in slider units.
    for (int k = 0; k < 3; ++k) {
        // Entry 0 is the luminance and uses the common shift range; entries 1 and 2 use the
        // model's chroma ranges.
        const ASliderRange shiftRange = k == 0 ? kShiftRange : ChromaShiftRange(model, k);
        gamma[k] = Percent(kGammaRange.Clamp(r.gamma[k]));
        scale[k] = Percent(kScaleRange.Clamp(r.scale[k]));
        shift[k] = shiftRange.Clamp(r.shift[k]);
    }
}

} // namespace

bool IsColorMethodTarget(TColorModel model, std::uint8_t colorMode)
{
    // Any model value outside the five listed gives false. HLS, YIQ and YCrCb accept the full
    // colour mode alone.
    switch (model) {
    case cmRGB:
    case cmCMY:
        return IsFullOrGrey(colorMode);
    case cmHLS:
    case cmYIQ:
    case cmYCrCb:
        return colorMode == mdFullColor;
    default:
        return false;
    }
}

ASliderRange ChromaShiftRange(double largest)
{
    // Adding 0.5 and truncating rounds half up for a positive largest value: 100.2 gives 300.6 +
    // 0.5 = 301.1, so the range is -301 to 301.
    const auto limit = static_cast<std::int32_t>(std::trunc(3 * largest + 0.5));
    return ASliderRange{-limit, limit};
}

ASliderRange ChromaShiftRange(TColorModel model, int component)
{
    if (model == cmYIQ)
        return ChromaShiftRange(component == 1 ? AColorYIQ::IMax : AColorYIQ::QMax);
    return ChromaShiftRange(component == 1 ? AColorYCrCb::CrMax : AColorYCrCb::CbMax);
}

double ChannelTimesMaster(std::int32_t channel, std::int32_t master)
{
    // Both arguments are percent positions, so the product over 10000 is a factor: a channel of
    // 150 with a master of 80 gives 1.2.
    return static_cast<double>(static_cast<long double>(channel) * 0.0001 * master);
}

double Percent(std::int32_t position)
{
    // A position of 250 gives 2.5.
    return static_cast<double>(static_cast<long double>(position) * 0.01);
}

std::int32_t HueTurn(std::int32_t degrees)
{
    // The C++ % keeps the sign of the dividend. So 359 gives 359 and then -1, -359 gives 1, and
    // -540 gives -180, which stays. Every result lies between -180 and 180.
    std::int32_t d = degrees % 360;
    if (d > 180)
        d -= 360;
    else if (d < -180)
        d += 360;
    return d;
}

double HueRadians(std::int32_t degrees)
{
    // Negative angles are moved up by a full turn, so -90 becomes 270 and gives 3 pi / 2. For
    // input from HueTurn the result is at least 0 and below 2 pi.
    const std::int32_t d = degrees < 0 ? degrees + 360 : degrees;
    return static_cast<double>(static_cast<long double>(d) * (1.0 / 180) * std::numbers::pi);
}

// ---------------------------------------------------------------------------------------------------------

APreferenceColor::APreferenceColor(const char* keyName)
{
    // Each preset object opens its store once; every later read and write goes through it.
    store_ = _TK::ASharedPtr<_TK::ARegistry>(
        new _TK::ARegistry(_TK::rrCurrentUser, APreference::SettingsKey(keyName).CStr(), _TK::reSjis));
}

APreferenceColor::~APreferenceColor() = default;

std::int32_t APreferenceColor::GetCount()
{
    // Only the name list is counted, so numbers stored without a name do not add a preset.
    return static_cast<std::int32_t>(store_->ReadStringCount(kNames));
}

AMString APreferenceColor::GetName(std::int32_t i)
{
    // A negative index returns an empty name without reading the store.
    if (i < 0)
        return AMString();
    return AMString(store_->ReadStringItem(kNames, static_cast<std::uint32_t>(i), ""));
}

void APreferenceColor::WriteRecord(std::int32_t i, const AMString& name, const std::int32_t gamma[4],
                                   const std::int32_t scale[4], const std::int32_t shift[4])
{
    // A negative index writes nothing. The name and all twelve integers are written to the same
    // item index, so the lists stay aligned.
    if (i < 0)
        return;
    const auto n = static_cast<std::uint32_t>(i);
    store_->WriteStringItem(kNames, n, name.CStr());
    for (int c = 0; c < 4; ++c) {
        store_->WriteIntegerItem(kGamma[c], n, gamma[c]);
        store_->WriteIntegerItem(kScale[c], n, scale[c]);
        store_->WriteIntegerItem(kShift[c], n, shift[c]);
    }
}

void APreferenceColor::ReadRecord(std::int32_t i, std::int32_t gamma[4], std::int32_t scale[4], std::int32_t shift[4])
{
    // The defaults are set before the index check, so a negative index still hands back a complete
    // record.
    for (int c = 0; c < 4; ++c) {
        gamma[c] = 100;
        scale[c] = 100;
        shift[c] = 0;
    }
    if (i < 0)
        return;
    const auto n = static_cast<std::uint32_t>(i);
    for (int c = 0; c < 4; ++c) {
        // Each missing item falls back on its own, so a partly stored record mixes stored values
        // and defaults.
        gamma[c] = store_->ReadIntegerItem(kGamma[c], n, 100);
        scale[c] = store_->ReadIntegerItem(kScale[c], n, 100);
        shift[c] = store_->ReadIntegerItem(kShift[c], n, 0);
    }
}

// The same item index is removed from all thirteen lists, so the records that follow stay aligned
// across the lists.
void APreferenceColor::DeleteRecord(std::int32_t i)
{
    if (i < 0)
        return;
    const auto n = static_cast<std::uint32_t>(i);
    store_->DeleteStringItem(kNames, n);
    for (int c = 0; c < 4; ++c) {
        store_->DeleteIntegerItem(kGamma[c], n);
        store_->DeleteIntegerItem(kScale[c], n);
        store_->DeleteIntegerItem(kShift[c], n);
    }
}

// ---------------------------------------------------------------------------------------------------------

APreferenceRGB::APreferenceRGB() : APreferenceColor("RGB") {}
APreferenceRGB::~APreferenceRGB() = default;
// RGB and CMY differ only in their key name and in the model they report; both use
// GetToneParameters.
TColorModel APreferenceRGB::GetModel() const
{
    return cmRGB;
}
void APreferenceRGB::GetParameters(std::int32_t i, AToneAdjustment& adjustment, bool fullColor)
{
    GetToneParameters(*this, i, adjustment, fullColor);
}

APreferenceCMY::APreferenceCMY() : APreferenceColor("CMY") {}
APreferenceCMY::~APreferenceCMY() = default;
TColorModel APreferenceCMY::GetModel() const
{
    return cmCMY;
}
void APreferenceCMY::GetParameters(std::int32_t i, AToneAdjustment& adjustment, bool fullColor)
{
    GetToneParameters(*this, i, adjustment, fullColor);
}

APreferenceHLS::APreferenceHLS() : APreferenceColor("HLS") {}
APreferenceHLS::~APreferenceHLS() = default;
TColorModel APreferenceHLS::GetModel() const
{
    return cmHLS;
}
void APreferenceHLS::GetParameters(std::int32_t i, double& shiftL, double& scaleL, double& gammaL, double& scaleS,
                                   double& rotateH)
{
    // Only gamma 0, scale 0, shift 0, scale 1 and shift 2 are read; the other entries of the
    // record are ignored.
    ARecord r;
    ReadRecord(i, r.gamma, r.scale, r.shift);
    // The lightness shift stays in slider units, while scale and gamma become factors.
    shiftL = kShiftRange.Clamp(r.shift[0]);
    scaleL = Percent(kScaleRange.Clamp(r.scale[0]));
    gammaL = Percent(kGammaRange.Clamp(r.gamma[0]));
    // The saturation scale is clamped to 0 to 400, not to the 0 to 200 of the other scales.
    scaleS = Percent(kSaturationRange.Clamp(r.scale[1]));
    // The hue is turned, not clamped: a stored 270 becomes -90, then 270 degrees, then 3 pi / 2
    // radians.
    rotateH = HueRadians(HueTurn(r.shift[2]));
}

APreferenceYIQ::APreferenceYIQ() : APreferenceColor("YIQ") {}
APreferenceYIQ::~APreferenceYIQ() = default;
TColorModel APreferenceYIQ::GetModel() const
{
    return cmYIQ;
}
void APreferenceYIQ::GetParameters(std::int32_t i, double gamma[3], double scale[3], double shift[3])
{
    GetYTypeParameters(*this, cmYIQ, i, gamma, scale, shift);
}

APreferenceYCrCb::APreferenceYCrCb() : APreferenceColor("YCrCb") {}
APreferenceYCrCb::~APreferenceYCrCb() = default;
TColorModel APreferenceYCrCb::GetModel() const
{
    return cmYCrCb;
}
void APreferenceYCrCb::GetParameters(std::int32_t i, double gamma[3], double scale[3], double shift[3])
{
    GetYTypeParameters(*this, cmYCrCb, i, gamma, scale, shift);
}
