/*
 * Matches a picture's colours to a reference's statistics with one affine transform run over every
 * pixel. MatchColorByChannel and MatchColorByAxis compute the picture's own statistics and derive
 * a shift, a per-axis scale and, by axis, two matrices. They pass these to TransformRGB, which
 * centres the shifts on 127.5. TransformRGB then wraps ProcTransformRGB in TRememberedTransform so
 * that a colour already in the table costs only a look-up. TransformRGBScale is the case with
 * identity matrices.
 */
#include "picture/Colormatching.h"

#include <cmath>
#include <cstdint>

namespace {

void CopyMatrix(const RMatrix& from, RMatrix& to)
{
    // to keeps its own array and must already be sized like from, as the 3 x 3 members built in
    // the constructor are.
    CopyDoubles(to.data, from.data, from.end);
}

AColorRGB Shifted(const AColorRGB& c, double by)
{
    // The same amount goes onto each of the three channels.
    return AColorRGB(c.blue + by, c.green + by, c.red + by);
}

// An AColorRGB from a vector in the order red, green, blue.
AColorRGB FromVector(double red, double green, double blue)
{
    // AColorRGB's constructor takes blue first, so the arguments are reversed.
    return AColorRGB(blue, green, red);
}

// The transform of a pixel depends on its three channels alone, and a photograph repeats its colours
// nearby: results are remembered in a direct-mapped table keyed by the channels, so that a repeated colour
// costs a look-up. A hit returns exactly what the transform returned for that colour.
class TRememberedTransform final : public TBlockOperation1<ABaseColor> {
public:
    // The transform is held by reference and must outlive this object. Every slot starts with
    // kEmpty, so its first look-up misses.
    explicit TRememberedTransform(ProcTransformRGB& transform)
        : transform_(transform), slots_(std::size_t(1) << kBits, TSlot{kEmpty, ABaseColor(0, 0, 0)})
    {
    }

    ABaseColor Convert(const ABaseColor& pixel) override
    {
        // Only the low 24 bits count, so pixels differing only in the top byte share one result.
        const std::uint32_t key = pixel.Value() & 0x00FFFFFFu;
        // Multiplicative hash: the product wraps mod 2^32 and its top 16 bits index the table; key
        // 1 gives 2654435761 >> 16 = 40503.
        TSlot& slot = slots_[(key * 2654435761u) >> (32 - kBits)];
        // A miss overwrites the slot, so two colours hashing alike evict each other. kEmpty lies
        // above every 24-bit key and never matches one.
        if (slot.key != key) {
            // The qualified call runs ProcTransformRGB's own Convert directly, without virtual
            // dispatch.
            slot.result = transform_.ProcTransformRGB::Convert(AColorRGB(pixel));
            slot.key = key;
        }
        return slot.result;
    }

private:
    static constexpr unsigned kBits = 16;
    static constexpr std::uint32_t kEmpty = 0xFFFFFFFFu; // no colour's key
    struct TSlot {
        std::uint32_t key;
        ABaseColor result;
    };
    ProcTransformRGB& transform_;
    _TK::_CVec<TSlot, _TK::_CAl<TSlot>> slots_;
};

} // namespace

// The matrices are built 3 x 3 and then filled, because RMatrix has no copy.
ProcTransformRGB::ProcTransformRGB(const AColorRGB& offset1_, const RMatrix& matrix1_, const AColorRGB& scale_,
                                   const RMatrix& matrix2_, const AColorRGB& offset2_)
    : offset1(offset1_), matrix1(3, 3), scale(scale_), matrix2(3, 3), offset2(offset2_)
{
    CopyMatrix(matrix1_, matrix1);
    CopyMatrix(matrix2_, matrix2);
}

void TransformRGB(PMemBitmap source, PMemBitmap destination, const AColorRGB& shiftBefore,
                  const RMatrix& matrix1, const AColorRGB& scale, const RMatrix& matrix2,
                  const AColorRGB& shiftAfter)
{
    // The -127.5 and +127.5 make scale and matrices act around the cube's centre. With scale 2,
    // identity matrices and zero shifts, channel 200 becomes 2 * (200 - 127.5) + 127.5 = 272.5.
    ProcTransformRGB operation(Shifted(shiftBefore, -127.5), matrix1, scale, matrix2, Shifted(shiftAfter, 127.5));
    // Borrows operation; both live only for this call.
    TRememberedTransform remembered(operation);
    RaiseIfStopped(ExecuteBlockOperation1(source, destination, remembered));
}

void TransformRGBScale(PMemBitmap source, PMemBitmap destination, const AColorRGB& shiftBefore,
                       const AColorRGB& scale, const AColorRGB& shiftAfter)
{
    // With identity on both sides, only the per-channel scale changes the colour.
    RMatrix identity(3, 3);
    identity.SetIdentity();
    TransformRGB(source, destination, shiftBefore, identity, scale, identity, shiftAfter);
}

void TransposeMatrix(const RMatrix& matrix, RMatrix& result)
{
    result.Transpose(matrix);
}

double SpreadScale(double target, double source)
{
    // A channel with no spread gets scale 0, so it collapses to the value of the after shift.
    if (source == 0)
        return 0;
    const double q = target / source;
    // Target 400 and source 100 give q = 4 and a factor of 2; a NaN q also fails q > 0 and gives
    // 0.
    return q > 0 ? std::sqrt(q) : 0;
}

void MatchColorByChannel(PMemBitmap source, const ColorStatistics& reference, PMemBitmap destination)
{
    ColorStatistics own;
    ComputeColorStatistics(source, own);
    double before[3], scale[3], after[3];
    for (std::uint32_t k = 0; k < 3; ++k) {
        // Before and after together map c to scale * (c - own mean) + reference mean. With own
        // mean 100, reference mean 150 and variances 100 and 400, c = 110 gives 2 * 10 + 150 =
        // 170.
        before[k] = 127.5 - own.mean[k];
        // The diagonal holds the variances, so the factor is the ratio of standard deviations.
        scale[k] = SpreadScale(reference.covariance(k, k), own.covariance(k, k));
        after[k] = reference.mean[k] - 127.5;
    }
    TransformRGBScale(source, destination, FromVector(before[0], before[1], before[2]),
                      FromVector(scale[0], scale[1], scale[2]), FromVector(after[0], after[1], after[2]));
}

void MatchColorByAxis(PMemBitmap source, const ColorStatistics& reference, PMemBitmap destination)
{
    ColorStatistics own;
    ComputeColorStatistics(source, own);
    // Local copies let the pairing swap and flip axes without changing own.
    double lambda[3] = {own.eigenvalues[0], own.eigenvalues[1], own.eigenvalues[2]};
    RMatrix axes(3, 3);
    CopyMatrix(own.eigenvectors, axes);

    // Pair every reference axis with the closest of the axes not yet paired, pointing the same way.
    for (std::uint32_t i = 0; i < 3; ++i) {
        std::uint32_t choice = i;
        // Greedy pairing: column i is compared against columns i to 2 by absolute dot product, and
        // ties keep the earlier column.
        double best = reference.eigenvectors.DotColumns(i, axes, i);
        for (std::uint32_t j = i + 1; j < 3; ++j) {
            const double d = reference.eigenvectors.DotColumns(i, axes, j);
            if (std::fabs(d) > std::fabs(best)) {
                best = d;
                choice = j;
            }
        }
        if (choice != i) {
            // The eigenvalue moves with its column, so lambda[k] stays with column k.
            SwapDouble(lambda[i], lambda[choice]);
            axes.SwapColumn(i, axes, choice);
        }
        // best is the dot product with the column now at i; a negative one flips that column to
        // point like the reference axis.
        if (best < 0)
            axes.ScaleColumn(i, -1.0);
    }

    RMatrix first(3, 3);
    // After transposing, row k of first dots the centred colour with paired axis k, giving its
    // coordinate along that axis.
    TransposeMatrix(axes, first);
    const AColorRGB before = FromVector(127.5 - own.mean[0], 127.5 - own.mean[1], 127.5 - own.mean[2]);
    // Axis k is stretched by the spread ratio of reference axis k to its paired own axis.
    const AColorRGB scale = FromVector(SpreadScale(reference.eigenvalues[0], lambda[0]),
                                       SpreadScale(reference.eigenvalues[1], lambda[1]),
                                       SpreadScale(reference.eigenvalues[2], lambda[2]));
    const AColorRGB after = FromVector(reference.mean[0] - 127.5, reference.mean[1] - 127.5, reference.mean[2] - 127.5);
    // Coordinates are scaled, then mapped back along the reference's axes by
    // reference.eigenvectors, then moved to the reference mean.
    TransformRGB(source, destination, before, first, scale, reference.eigenvectors, after);
}
