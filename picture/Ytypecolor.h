// The luminance-and-chroma adjustment shared by the YIQ and the YCrCb twins: a gamma, a factor about 127.5
// and a shift on the luminance, a factor about the centre of its range and a shift on each chroma component.
// The twins differ only in their colour class, named by YTypeSpace.
#pragma once

#include "picture/Blockoperation.h"
#include "picture/Histogram.h"

#include <cmath>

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

template <class C>
class TProcConvertYType : public TBlockOperation1<C> {
    using Space = YTypeSpace<C>;

public:
    TProcConvertYType(double gamma_, const C& scale_, const C& shift) : gamma(gamma_), scale(scale_)
    {
        offset.y = shift.y + 127.5;
        Space::First(offset) = Space::First(shift) + Space::FirstCenter();
        Space::Second(offset) = Space::Second(shift) + Space::SecondCenter();
        firstCenter = Space::FirstCenter();
        secondCenter = Space::SecondCenter();
    }

    ABaseColor Convert(const C& color) override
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

private:
    double firstCenter;
    double secondCenter;
};

// The preview variant over a plain operation class Base of colour class C: also counts the result's
// luminance and both chroma components, each measured from the minimum of its range.
template <class Base, class C>
class TProcConvertYTypeEx : public Base {
    using Space = YTypeSpace<C>;

public:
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
    }

    ABaseColor Convert(const C& color) override
    {
        const ABaseColor p = Base::Convert(color);
        const C result(p);
        ++(*histogramY)[BinIndex(result.y * binScaleY + 0.5, histogramY->size())];
        ++(*histogram1)[BinIndex((Space::First(result) - firstMin) * binScale1 + 0.5, histogram1->size())];
        ++(*histogram2)[BinIndex((Space::Second(result) - secondMin) * binScale2 + 0.5, histogram2->size())];
        return p;
    }

protected:
    AHistogram* histogramY;
    AHistogram* histogram1;
    AHistogram* histogram2;
    double binScaleY;
    double binScale1;
    double binScale2;

private:
    double firstMin;
    double secondMin;
};
