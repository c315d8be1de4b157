// Named colour presets: per colour model a numbered list of records (a name and four gamma, scale and
// shift integers) in the settings store, under the model's own key below the program's key. Each model
// turns a stored record into the numbers its colour adjustment takes. Nothing is cached: every call goes
// to the store, so two preset objects of one model see each other's writes.
#pragma once

#include "lib/Containers.h"
#include "lib/Mstring.h"
#include "lib/Registry.h"

#include <cstdint>

// The colour model of presets and colour commands.
using TColorModel = unsigned char;
constexpr TColorModel cmHLS = 0;
constexpr TColorModel cmRGB = 1;
constexpr TColorModel cmCMY = 2;
constexpr TColorModel cmYIQ = 3;
constexpr TColorModel cmYCrCb = 4;

// Whether the model's colour commands and presets can adjust a picture of the colour mode: RGB and CMY
// full colour and 256 grey levels, the other models full colour only.
bool IsColorMethodTarget(TColorModel model, std::uint8_t colorMode);

// The positions an adjustment slider can take. Stored numbers are clamped to them where a preset is
// turned into adjustment values, as the dialogs' sliders clamp them when a preset is recalled: a
// hand-edited store then never yields a negative gamma or an overflowing sum. The hue is an angle and is
// turned into the range instead (HueTurn).
struct ASliderRange {
    std::int32_t min;
    std::int32_t max;
    std::int32_t Clamp(std::int32_t value) const { return value < min ? min : value > max ? max : value; }
};
constexpr ASliderRange kShiftRange{-383, 383};      // shift of RGB, CMY, lightness and luminance
constexpr ASliderRange kScaleRange{0, 200};         // scale in percent
constexpr ASliderRange kGammaRange{1, 400};         // gamma in percent
constexpr ASliderRange kSaturationRange{0, 400};    // saturation scale in percent
constexpr ASliderRange kHueRange{-180, 180};        // hue rotation in degrees
// A stored hue rotation in whole degrees as the same turn within the hue slider's range: whole turns are
// dropped, so 359 reads as -1 and 540 as 180 (-180 and 180 stay). Any 32-bit number gives a position.
std::int32_t HueTurn(std::int32_t degrees);
// The shift range of a chroma component whose pure colours reach +-largest: +-trunc(3 largest + 0.5).
ASliderRange ChromaShiftRange(double largest);
// The shift ranges of the two chroma components of YIQ (I, Q) or YCrCb (Cr, Cb).
ASliderRange ChromaShiftRange(TColorModel model, int component);

class APreferenceColor {
public:
    virtual ~APreferenceColor();
    virtual TColorModel GetModel() const = 0;

    // The number of presets: the count of the name list.
    std::int32_t GetCount();
    // The name of preset i; empty when missing.
    AMString GetName(std::int32_t i);
    // Stores preset i: i equal to the count appends, an existing index is replaced. Failed writes are
    // ignored.
    void WriteRecord(std::int32_t i, const AMString& name, const std::int32_t gamma[4], const std::int32_t scale[4],
                     const std::int32_t shift[4]);
    // The numbers of preset i as stored; missing ones read as the defaults gamma 100, scale 100, shift 0.
    void ReadRecord(std::int32_t i, std::int32_t gamma[4], std::int32_t scale[4], std::int32_t shift[4]);
    // Removes preset i; later presets move down. An index at or past the count changes nothing.
    void DeleteRecord(std::int32_t i);

protected:
    // Opens the store on the program's key joined with the model's key name.
    explicit APreferenceColor(const char* keyName);

private:
    _TK::ASharedPtr<_TK::ARegistry> store_;
};

struct AToneAdjustment;

// RGB and CMY presets: entry 0 acts on all channels (the master), entries 1 to 3 on the channels; the
// adjustment of preset i for a full-colour or grey picture is that of AToneAdjustment::FromPositions.
class APreferenceRGB : public APreferenceColor {
public:
    APreferenceRGB();
    ~APreferenceRGB() override;
    TColorModel GetModel() const override;
    void GetParameters(std::int32_t i, AToneAdjustment& adjustment, bool fullColor);
};

class APreferenceCMY : public APreferenceColor {
public:
    APreferenceCMY();
    ~APreferenceCMY() override;
    TColorModel GetModel() const override;
    void GetParameters(std::int32_t i, AToneAdjustment& adjustment, bool fullColor);
};

// HLS presets: gamma 0, scale 0, shift 0 the lightness, scale 1 the saturation, shift 2 the hue rotation in
// degrees (handed out in radians from 0 to 2 pi; a stored angle outside -180 .. 180 keeps its turn).
class APreferenceHLS : public APreferenceColor {
public:
    APreferenceHLS();
    ~APreferenceHLS() override;
    TColorModel GetModel() const override;
    void GetParameters(std::int32_t i, double& shiftL, double& scaleL, double& gammaL, double& scaleS,
                       double& rotateH);
};

// YIQ and YCrCb presets: entries 0, 1, 2 the luminance and the two chroma components.
class APreferenceYIQ : public APreferenceColor {
public:
    APreferenceYIQ();
    ~APreferenceYIQ() override;
    TColorModel GetModel() const override;
    void GetParameters(std::int32_t i, double gamma[3], double scale[3], double shift[3]);
};

class APreferenceYCrCb : public APreferenceColor {
public:
    APreferenceYCrCb();
    ~APreferenceYCrCb() override;
    TColorModel GetModel() const override;
    void GetParameters(std::int32_t i, double gamma[3], double scale[3], double shift[3]);
};

// The adjustment values of slider positions, shared by the dialogs and the presets so that a preset
// changes a picture exactly as the dialog does with its sliders where the preset stored them. Products
// are formed in extended precision and rounded to double once.
double ChannelTimesMaster(std::int32_t channel, std::int32_t master); // channel x 0.0001 x master
double Percent(std::int32_t position);                               // position x 0.01
double HueRadians(std::int32_t degrees); // (degrees + 360 when negative) x (1 / 180) x pi
