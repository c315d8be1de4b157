// Colour values of the picture store: the 32-bit pixel and the six colour classes whose components are
// doubles. Every way from a colour class back to a pixel leads through AColorHLS and one gamut clip that
// keeps lightness and hue, so a value out of range is never clamped channel by channel alone.
// The constants are the exact doubles the results depend on; expressions keep their operand order.
#pragma once

#include <cstdint>
#include <cstring>

struct AColorRGB;
struct AColorCMY;
struct AColorGray;
struct AColorYIQ;
struct AColorYCrCb;
struct AColorHLS;

namespace ColorConstant {
inline constexpr double InvSqrt3 = 0.5773502691896257;
inline constexpr double InvSqrt6 = 0.408248290463863;
inline constexpr double InvSqrt2 = 0.7071067811865476;
inline constexpr double Sqrt3 = 1.7320508075688772;
inline constexpr double MaxLightness = 441.6729559300637; // 255 * sqrt(3)
} // namespace ColorConstant

// One pixel exactly as it lies in a 32-bit row: blue, green, red, spare.
struct ABaseColor {
    std::uint8_t blue;
    std::uint8_t green;
    std::uint8_t red;
    std::uint8_t spare;

    ABaseColor() = default;
    // Built straight from three bytes, red first; spare 0.
    constexpr ABaseColor(std::uint8_t r, std::uint8_t g, std::uint8_t b) : blue(b), green(g), red(r), spare(0) {}

    // The gamut clip.
    inline ABaseColor(const AColorHLS& hls);
    inline ABaseColor(const AColorRGB& rgb);
    inline ABaseColor(const AColorCMY& cmy);
    inline ABaseColor(const AColorGray& gray);
    inline ABaseColor(const AColorYIQ& yiq);
    inline ABaseColor(const AColorYCrCb& ycrcb);

    // The four bytes as one little-endian number: spare most significant, blue least.
    std::uint32_t Value() const
    {
        return std::uint32_t(blue) | std::uint32_t(green) << 8 | std::uint32_t(red) << 16 |
               std::uint32_t(spare) << 24;
    }
    friend bool operator==(const ABaseColor& a, const ABaseColor& b) { return a.Value() == b.Value(); }
    friend bool operator<(const ABaseColor& a, const ABaseColor& b) { return a.Value() < b.Value(); }
};
static_assert(sizeof(ABaseColor) == 4, "a pixel is four bytes");

struct AColorRGB {
    double blue;
    double green;
    double red;

    AColorRGB() = default;
    constexpr AColorRGB(double b, double g, double r) : blue(b), green(g), red(r) {}
    explicit AColorRGB(const ABaseColor& p) : blue(p.blue), green(p.green), red(p.red) {}
};

struct AColorCMY {
    double cyan;
    double magenta;
    double yellow;

    AColorCMY() = default;
    constexpr AColorCMY(double c, double m, double y) : cyan(c), magenta(m), yellow(y) {}
    explicit AColorCMY(const ABaseColor& p) : cyan(255 - p.red), magenta(255 - p.green), yellow(255 - p.blue) {}
};

struct AColorGray {
    double gray;

    AColorGray() = default;
    constexpr explicit AColorGray(double g) : gray(g) {}
    // The products are added in extended precision and the sum rounded to a double.
    explicit AColorGray(const ABaseColor& p)
        : gray(static_cast<double>(static_cast<long double>(0.2989) * p.red +
                                   static_cast<long double>(0.5866) * p.green +
                                   static_cast<long double>(0.1145) * p.blue))
    {
    }
};

struct AColorYIQ {
    double y;
    double i;
    double q;

    AColorYIQ() = default;
    constexpr AColorYIQ(double y_, double i_, double q_) : y(y_), i(i_), q(q_) {}
    explicit AColorYIQ(const ABaseColor& p)
    {
        const double R = p.red, G = p.green, B = p.blue;
        y = 0.2989 * R + 0.5866 * G + 0.1145 * B;
        i = 0.596 * R - 0.275 * G - 0.321 * B;
        q = 0.2065 * R - 0.4969 * G + 0.2904 * B;
    }

    // Ranges of the chroma components over the RGB cube, set once by InitColorRanges.
    static double IMax, IMin, ICenter, QMax, QMin, QCenter;
};

struct AColorYCrCb {
    double y;
    double cr;
    double cb;

    AColorYCrCb() = default;
    constexpr AColorYCrCb(double y_, double cr_, double cb_) : y(y_), cr(cr_), cb(cb_) {}
    explicit AColorYCrCb(const ABaseColor& p)
    {
        const double R = p.red, G = p.green, B = p.blue;
        y = 0.2989125901599017 * R + 0.5866133434880535 * G + 0.1144740663520448 * B;
        cr = 0.49999102113828153 * R - 0.41835212058768617 * G - 0.08163890055059535 * B;
        cb = -0.16878181262557976 * R - 0.33123283087975924 * G + 0.500014643505339 * B;
    }

    static double CrMax, CrMin, CrCenter, CbMax, CbMin, CbCenter;
};

// The RGB cube turned so that its grey diagonal is the first axis.
struct AColorHLS {
    double lightness;
    double chroma1;
    double chroma2;

    AColorHLS() = default;
    constexpr AColorHLS(double l, double c1, double c2) : lightness(l), chroma1(c1), chroma2(c2) {}
    explicit AColorHLS(const ABaseColor& p)
        : lightness((p.blue + p.red + p.green) * ColorConstant::InvSqrt3),
          chroma1((2 * p.blue - p.red - p.green) * ColorConstant::InvSqrt6),
          chroma2((p.red - p.green) * ColorConstant::InvSqrt2)
    {
    }
    explicit AColorHLS(const AColorRGB& c) { fromChannels(c.blue, c.green, c.red); }
    explicit AColorHLS(const AColorCMY& c) { fromChannels(255 - c.yellow, 255 - c.magenta, 255 - c.cyan); }
    explicit AColorHLS(const AColorGray& c) { fromChannels(c.gray, c.gray, c.gray); }
    explicit AColorHLS(const AColorYIQ& c)
    {
        double b = c.y - 1.1265490888597285 * c.i + 1.8039867165152452 * c.q;
        double r = c.y + 0.9493609547598665 * c.i + 0.6551131765768499 * c.q;
        double g = c.y - 0.26384950341507873 * c.i - 0.6859355736785137 * c.q;
        fromChannels(b, g, r);
    }
    explicit AColorHLS(const AColorYCrCb& c)
    {
        double b = c.y + 1.771 * c.cb;
        double r = c.y + 1.4022 * c.cr;
        double g = c.y - 0.7145 * c.cr - 0.3456 * c.cb;
        fromChannels(b, g, r);
    }

private:
    void fromChannels(double b, double g, double r)
    {
        lightness = (b + r + g) * ColorConstant::InvSqrt3;
        chroma1 = (2 * b - r - g) * ColorConstant::InvSqrt6;
        chroma2 = (r - g) * ColorConstant::InvSqrt2;
    }
};

namespace ColorDetail {
// A channel value to a byte: below 0 gives 0, 255 or more gives 255, otherwise floor(v + 0.5). A value
// that is not a number gives 0, so no non-finite value reaches the integer conversion.
inline std::uint8_t ChannelByte(double v)
{
    if (!(v >= 0))
        return 0;
    if (v >= 255)
        return 255;
    return static_cast<std::uint8_t>(static_cast<int>(v + 0.5)); // v + 0.5 > 0: truncation is floor
}
} // namespace ColorDetail

inline ABaseColor::ABaseColor(const AColorHLS& hls) : spare(0)
{
    using namespace ColorConstant;
    const double L = hls.lightness, c1 = hls.chroma1, c2 = hls.chroma2;
    if (!(L > 0)) {
        blue = green = red = 0;
        return;
    }
    if (!(L < MaxLightness)) {
        blue = green = red = 255;
        return;
    }
    const double m = L * InvSqrt3;
    const double u = c1 * InvSqrt6;
    const double v = c2 * InvSqrt2;
    double ob = 2 * u, orr = v - u, og = -u - v;
    double k = 0;
    if (!(c1 == 0 && c2 == 0)) {
        const double p = c1 * InvSqrt2;
        const double w = c2 * InvSqrt2 * Sqrt3;
        const double s = w - p, t = -w - p, r = 2 * p;
        const double up = MaxLightness - L, down = 0 - L;
        // A share within its room cannot exceed 1 (division is monotonic), so the quotients only matter
        // when a channel reaches past a face; this skips the divisions for colours inside the cube.
        if (!((down <= s) & (s <= up) & (down <= t) & (t <= up) & (down <= r) & (r <= up))) {
            const double qs = s / (s >= 0 ? up : down);
            const double qt = t / (t >= 0 ? up : down);
            const double qr = r / (r >= 0 ? up : down);
            if (qs > k)
                k = qs;
            if (qt > k)
                k = qt;
            if (qr > k)
                k = qr;
        }
    }
    if (k > 1) {
        const double f = 1 / k;
        ob *= f;
        orr *= f;
        og *= f;
    }
    blue = ColorDetail::ChannelByte(m + ob);
    green = ColorDetail::ChannelByte(m + og);
    red = ColorDetail::ChannelByte(m + orr);
}

inline ABaseColor::ABaseColor(const AColorRGB& c) : ABaseColor(AColorHLS(c)) {}
inline ABaseColor::ABaseColor(const AColorCMY& c) : ABaseColor(AColorHLS(c)) {}
inline ABaseColor::ABaseColor(const AColorGray& c) : ABaseColor(AColorHLS(c)) {}
inline ABaseColor::ABaseColor(const AColorYIQ& c) : ABaseColor(AColorHLS(c)) {}
inline ABaseColor::ABaseColor(const AColorYCrCb& c) : ABaseColor(AColorHLS(c)) {}

// Fills the static I, Q, Cr and Cb ranges from the corners of the RGB cube. Runs once at start-up (and
// before main, so that no run can see unset ranges).
void InitColorRanges();
