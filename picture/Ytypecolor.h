// The luminance-and-chroma adjustment shared by the YIQ and the YCrCb twins: a gamma, a factor about 127.5
// and a shift on the luminance, a factor about the centre of its range and a shift on each chroma component.
// The twins differ only in their colour class, named by YTypeSpace.
#pragma once

#include "picture/Blockoperation.h"
#include "picture/Histogram.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

template <class C>
struct YTypeSpace;

template <>
struct YTypeSpace<AColorYIQ> {
    static double& First(AColorYIQ& c) { return c.i; }
    static double& Second(AColorYIQ& c) { return c.q; }
    static double First(const AColorYIQ& c) { return c.i; }
    static double Second(const AColorYIQ& c) { return c.q; }
    static double FirstCenter() { return AColorYIQ::ICenter; }
    static double SecondCenter() { return AColorYIQ::QCenter; }
    static double FirstMin() { return AColorYIQ::IMin; }
    static double FirstMax() { return AColorYIQ::IMax; }
    static double SecondMin() { return AColorYIQ::QMin; }
    static double SecondMax() { return AColorYIQ::QMax; }
};

template <>
struct YTypeSpace<AColorYCrCb> {
    static double& First(AColorYCrCb& c) { return c.cr; }
    static double& Second(AColorYCrCb& c) { return c.cb; }
    static double First(const AColorYCrCb& c) { return c.cr; }
    static double Second(const AColorYCrCb& c) { return c.cb; }
    static double FirstCenter() { return AColorYCrCb::CrCenter; }
    static double SecondCenter() { return AColorYCrCb::CbCenter; }
    static double FirstMin() { return AColorYCrCb::CrMin; }
    static double FirstMax() { return AColorYCrCb::CrMax; }
    static double SecondMin() { return AColorYCrCb::CbMin; }
    static double SecondMax() { return AColorYCrCb::CbMax; }
};

namespace YTypeDetail {

// The adjusted pixel depends on the three components alone, and a photograph repeats its colours many
// times, so a run remembers its results under the exact bits of the components: one pow and one gamut
// clip per distinct colour instead of per pixel. A slot holds the last colour that hashed to it; every
// slot starts out holding a true answer (the one for three zeros), so a slot whose key matches is right.
struct alignas(32) MemoEntry {
    std::uint64_t key[3];
    ABaseColor pixel;
    std::uint32_t bins; // the preview variant's three bins of pixel, ten bits each
};

// 2^15 slots (1 MiB): most repeats of a photograph's colours are caught and the slots stay near the core.
inline constexpr unsigned kMemoBits = 15;
// A copy working one band of rows beside others holds 2^13 slots (256 KiB), so that the memos of the
// threads add little to the pictures' own memory.
inline constexpr unsigned kBandMemoBits = 13;

struct MemoKey {
    std::uint64_t bits[3];
    std::size_t slot;
};

inline std::uint64_t Bits(double v)
{
    std::uint64_t u;
    std::memcpy(&u, &v, sizeof u);
    return u;
}

inline MemoKey KeyOf(double a, double b, double c, unsigned memoBits)
{
    MemoKey k{{Bits(a), Bits(b), Bits(c)}, 0};
    const std::uint64_t h =
        (k.bits[0] ^ k.bits[1] * 0xC2B2AE3D27D4EB4Full ^ k.bits[2] * 0x165667B19E3779F9ull) * 0x9E3779B97F4A7C15ull;
    k.slot = static_cast<std::size_t>(h >> (64 - memoBits));
    return k;
}

inline bool Holds(const MemoEntry& e, const MemoKey& k)
{
    return ((e.key[0] ^ k.bits[0]) | (e.key[1] ^ k.bits[1]) | (e.key[2] ^ k.bits[2])) == 0;
}

inline void Fill(MemoEntry& e, const MemoKey& k, ABaseColor pixel, std::uint32_t bins)
{
    e.key[0] = k.bits[0];
    e.key[1] = k.bits[1];
    e.key[2] = k.bits[2];
    e.pixel = pixel;
    e.bins = bins;
}

} // namespace YTypeDetail

template <class C>
class TProcConvertYType : public TBlockOperation1<C> {
    using Space = YTypeSpace<C>;

public:
    // The memo is the object's own: each band works with a copy.
    static constexpr ABandUse kBandUse = ABandUse::Copied;

    TProcConvertYType(double gamma_, const C& scale_, const C& shift)
        : gamma(gamma_), scale(scale_), memoBits(YTypeDetail::kMemoBits),
          memo(new YTypeDetail::MemoEntry[std::size_t(1) << memoBits])
    {
        offset.y = shift.y + 127.5;
        Space::First(offset) = Space::First(shift) + Space::FirstCenter();
        Space::Second(offset) = Space::Second(shift) + Space::SecondCenter();
        firstCenter = Space::FirstCenter();
        secondCenter = Space::SecondCenter();
        ClearMemo();
    }

    // The same adjustment with a memo of its own, empty and of the band size.
    TProcConvertYType(const TProcConvertYType& other)
        : TBlockOperation1<C>(other), gamma(other.gamma), scale(other.scale), offset(other.offset),
          memoBits(YTypeDetail::kBandMemoBits), memo(new YTypeDetail::MemoEntry[std::size_t(1) << memoBits]),
          firstCenter(other.firstCenter),
          secondCenter(other.secondCenter)
    {
        ClearMemo();
    }

    ABaseColor Convert(const C& color) override
    {
        const YTypeDetail::MemoKey k =
            YTypeDetail::KeyOf(color.y, Space::First(color), Space::Second(color), memoBits);
        YTypeDetail::MemoEntry& e = memo[k.slot];
        if (YTypeDetail::Holds(e, k))
            return e.pixel;
        const ABaseColor p = Compute(color);
        YTypeDetail::Fill(e, k, p, 0);
        return p;
    }

    // The adjustment itself, step by step.
    ABaseColor Compute(const C& color) const
    {
        double y;
        if (gamma == 0)
            y = 255;
        else if (gamma == 1)
            y = color.y;
        else
            y = 255 * std::pow(color.y * (1.0 / 255), gamma);
        C result;
        result.y = (y - 127.5) * scale.y + offset.y;
        Space::First(result) = (Space::First(color) - firstCenter) * Space::First(scale) + Space::First(offset);
        Space::Second(result) = (Space::Second(color) - secondCenter) * Space::Second(scale) + Space::Second(offset);
        return ABaseColor(result);
    }

protected:
    double gamma;
    C scale;
    C offset;

    unsigned memoBits;
    std::unique_ptr<YTypeDetail::MemoEntry[]> memo;

private:
    // Every entry holds the colour 0, 0, 0 and its result.
    void ClearMemo()
    {
        const YTypeDetail::MemoKey zero = YTypeDetail::KeyOf(0, 0, 0, memoBits);
        const ABaseColor p = Compute(C(0, 0, 0));
        for (std::size_t k = 0; k < (std::size_t(1) << memoBits); ++k)
            YTypeDetail::Fill(memo[k], zero, p, 0);
    }

    double firstCenter;
    double secondCenter;
};

// The preview variant over a plain operation class Base of colour class C: also counts the result's
// luminance and both chroma components, each measured from the minimum of its range.
template <class Base, class C>
class TProcConvertYTypeEx : public Base {
    using Space = YTypeSpace<C>;

public:
    static constexpr ABandUse kBandUse = ABandUse::None; // the histograms are shared

    TProcConvertYTypeEx(double gamma, const C& scale, const C& shift, AHistogram& histogramY_,
                        AHistogram& histogram1_, AHistogram& histogram2_)
        : Base(gamma, scale, shift), histogramY(&histogramY_), histogram1(&histogram1_), histogram2(&histogram2_)
    {
        PrepareHistogram(histogramY_);
        PrepareHistogram(histogram1_);
        PrepareHistogram(histogram2_);
        binScaleY = double(histogramY_.size() - 1) * (1.0 / 255);
        binScale1 = double(histogram1_.size() - 1) / (Space::FirstMax() - Space::FirstMin());
        binScale2 = double(histogram2_.size() - 1) / (Space::SecondMax() - Space::SecondMin());
        firstMin = Space::FirstMin();
        secondMin = Space::SecondMin();
        // The memo also keeps each pixel's bins where every histogram has at most 1024 of them.
        packed = histogramY_.size() <= 1024 && histogram1_.size() <= 1024 && histogram2_.size() <= 1024;
        if (packed) {
            const std::uint32_t bins = Bins(this->memo[0].pixel);
            for (std::size_t k = 0; k < (std::size_t(1) << this->memoBits); ++k)
                this->memo[k].bins = bins;
        }
    }

    ABaseColor Convert(const C& color) override
    {
        if (!packed) {
            const ABaseColor p = Base::Convert(color);
            const C result(p);
            ++(*histogramY)[BinIndex(result.y * binScaleY + 0.5, histogramY->size())];
            ++(*histogram1)[BinIndex((Space::First(result) - firstMin) * binScale1 + 0.5, histogram1->size())];
            ++(*histogram2)[BinIndex((Space::Second(result) - secondMin) * binScale2 + 0.5, histogram2->size())];
            return p;
        }
        const YTypeDetail::MemoKey k =
            YTypeDetail::KeyOf(color.y, Space::First(color), Space::Second(color), this->memoBits);
        YTypeDetail::MemoEntry& e = this->memo[k.slot];
        if (!YTypeDetail::Holds(e, k)) {
            const ABaseColor p = Base::Compute(color);
            YTypeDetail::Fill(e, k, p, Bins(p));
        }
        const std::uint32_t bins = e.bins;
        ++(*histogramY)[bins & 1023];
        ++(*histogram1)[bins >> 10 & 1023];
        ++(*histogram2)[bins >> 20];
        return e.pixel;
    }

protected:
    AHistogram* histogramY;
    AHistogram* histogram1;
    AHistogram* histogram2;
    double binScaleY;
    double binScale1;
    double binScale2;

private:
    // The three bins of pixel p, ten bits each (Y lowest).
    std::uint32_t Bins(ABaseColor p) const
    {
        const C result(p);
        const std::size_t y = BinIndex(result.y * binScaleY + 0.5, histogramY->size());
        const std::size_t first = BinIndex((Space::First(result) - firstMin) * binScale1 + 0.5, histogram1->size());
        const std::size_t second = BinIndex((Space::Second(result) - secondMin) * binScale2 + 0.5, histogram2->size());
        return static_cast<std::uint32_t>(y | first << 10 | second << 20);
    }

    double firstMin;
    double secondMin;
    bool packed;
};
