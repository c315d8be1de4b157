// Grey conversions: 256 grey levels (the level of each pixel, rounded) and 2 grey levels (black or white
// against a threshold that wanders pseudo-randomly between 91.22 and 171.22, with the error diffused).
// The level is 0.2989 red + 0.5866 green + 0.1145 blue, summed in extended precision (AColorGray).
#pragma once

#include "picture/Blockoperation.h"

#include <cstdint>

namespace GrayDetail {

// The weights 0.2989, 0.5866 and 0.1145 are whole multiples of 2^-56. So each product with a byte, and
// each partial sum, is a whole number of 2^-56 units below 2^64: the extended-precision sum is exact, and
// the level is that integer rounded once to a double.
inline constexpr std::uint64_t kRedUnits = std::uint64_t(0.2989 * 0x1p56);
inline constexpr std::uint64_t kGreenUnits = std::uint64_t(0.5866 * 0x1p56);
inline constexpr std::uint64_t kBlueUnits = std::uint64_t(0.1145 * 0x1p56);
static_assert(double(kRedUnits) == 0.2989 * 0x1p56 && double(kGreenUnits) == 0.5866 * 0x1p56 &&
                  double(kBlueUnits) == 0.1145 * 0x1p56,
              "the weights are whole numbers of 2^-56 units");
static_assert((kRedUnits + kGreenUnits + kBlueUnits) < (~std::uint64_t(0)) / 255, "the sum stays below 2^64");

// The units of each weight times each byte, split at 2^24 into a high part (below 2^40) and a low part
// (below 2^32), as doubles: the parts and the sums of three of them are whole numbers below 2^53, so exact.
struct TGrayParts {
    double high[3][256];
    double low[3][256];
};
inline constexpr TGrayParts kGrayParts = [] {
    TGrayParts t{};
    const std::uint64_t weight[3] = {kRedUnits, kGreenUnits, kBlueUnits};
    for (int c = 0; c < 3; ++c)
        for (int v = 0; v < 256; ++v) {
            t.high[c][v] = double((weight[c] >> 24) * std::uint64_t(v));
            t.low[c][v] = double((weight[c] & 0xFFFFFF) * std::uint64_t(v));
        }
    return t;
}();

// AColorGray(pixel).gray, bit for bit.
inline double GrayLevel(const ABaseColor& p)
{
    const double high = kGrayParts.high[0][p.red] + kGrayParts.high[1][p.green] + kGrayParts.high[2][p.blue];
    const double low = kGrayParts.low[0][p.red] + kGrayParts.low[1][p.green] + kGrayParts.low[2][p.blue];
    // high * 2^24 and low are exact, so their sum is the units rounded once to nearest; the scaling is exact.
    return (high * 0x1p24 + low) * 0x1p-56;
}

// The byte of every channel of ABaseColor(AColorGray(g)): a grey has both chroma components exactly 0
// (2g - g - g and g - g), so the clip skips the room test and each channel is the grey level m itself.
inline std::uint8_t GrayByte(double g)
{
    using namespace ColorConstant;
    const double L = (g + g + g) * InvSqrt3;
    if (!(L > 0))
        return 0;
    if (!(L < MaxLightness))
        return 255;
    return ColorDetail::ChannelByte(L * InvSqrt3);
}

} // namespace GrayDetail

class ConvertGray256 final : public TBlockOperation1<AColorGray> {
public:
    static constexpr ABandUse kBandUse = ABandUse::Shared;
    ABaseColor Convert(const AColorGray& gray) override { return ABaseColor(gray); }
};

class ConvertGray2 final : public TBlockOperation3<AColorGray> {
public:
    static constexpr double Pi = 3.141592653589793;

    ABaseColor operator()(const AColorGray* previous, AColorGray* current, AColorGray* next) override;

    // operator() for columns 0 .. width - 1 of a row in order, results into out, with the value of the
    // pixel to the right carried in a register rather than through the buffer. The current row is left as
    // loaded: the pass never reads it again (it becomes the previous row, then is loaded afresh).
    void Row(AColorGray* current, AColorGray* next, ABaseColor* out, unsigned width);

    // State of the threshold, in [0, 1): pi - 3 at the start, then frac(pi * jitter) once per pixel, each
    // product a plain double.
    double jitter = Pi - 3.0;
};

// The 256-level conversion taking the pixel itself: the same result as ConvertGray256 of its grey level.
class ConvertGray256Pixel final : public TBlockOperation1<ABaseColor> {
public:
    static constexpr ABandUse kBandUse = ABandUse::Shared;
    ABaseColor Convert(const ABaseColor& p) override
    {
        const std::uint8_t v = GrayDetail::GrayByte(GrayDetail::GrayLevel(p));
        return ABaseColor(v, v, v);
    }
};

// Grey levels of a row into elements margin .. margin + width - 1, mirrored margins on both sides.
inline void LoadGrayRow(const ABaseColor* row, TRowVector<AColorGray>& buffer, unsigned width, unsigned margin)
{
    if (width == 0)
        return;
    AColorGray* const at = buffer.begin() + margin;
    for (unsigned x = 0; x < width; ++x)
        at[x].gray = GrayDetail::GrayLevel(row[x]);
    MirrorMargins(buffer.begin(), buffer.size(), width, margin);
}

// The loader the three-row frame takes for grey rows.
inline void LoadBlockRow(const ABaseColor* row, TRowVector<AColorGray>& buffer, unsigned width, unsigned margin)
{
    LoadGrayRow(row, buffer, width, margin);
}

// Both fill the destination (sized like the source) and raise std::bad_alloc when the run stops for
// want of memory.
void ConvertToGray256(PMemBitmap source, PMemBitmap destination);
void ConvertToGray2(PMemBitmap source, PMemBitmap destination);

inline ABaseColor ConvertGray2::operator()(const AColorGray* /*previous*/, AColorGray* current, AColorGray* next)
{
    jitter = Pi * jitter;
    jitter = jitter - static_cast<double>(static_cast<long long>(jitter)); // jitter < pi: the cast truncates
    const double threshold = 80 * jitter + 91.22;
    const double v = current->gray;
    // Without a branch (the choice is unpredictable): v - 0 is v for every v, -0 included.
    const bool white = v >= threshold;
    const double level = white ? 255.0 : 0.0;
    double e = v - level;
    current->gray = level;
    e = e / 16;
    current[1].gray += 7 * e;
    next[-1].gray += 3 * e;
    next[0].gray += 5 * e;
    next[1].gray += e;
    // ABaseColor of a grey 0 or 255 is black or white, spare 0.
    return white ? ABaseColor(255, 255, 255) : ABaseColor(0, 0, 0);
}
