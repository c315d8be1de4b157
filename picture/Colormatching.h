// Colour matching: the colours of a picture are moved so that their statistics equal a reference's,
// channel by channel (type 1) or along the principal axes (type 2). Both end in one affine transform
// per pixel, whose result passes the gamut clip.
#pragma once

#include "picture/Colorstatistics.h"

// p -> matrix2 * (scale (*) (matrix1 * (p + offset1))) + offset2, on the vector (red, green, blue);
// element (i, j) of a matrix multiplies component j into component i.
class ProcTransformRGB final : public TBlockOperation1<AColorRGB> {
public:
    ProcTransformRGB(const AColorRGB& offset1, const RMatrix& matrix1, const AColorRGB& scale,
                     const RMatrix& matrix2, const AColorRGB& offset2);

    ABaseColor Convert(const AColorRGB& p) override
    {
        const double vr = p.red + offset1.red, vg = p.green + offset1.green, vb = p.blue + offset1.blue;
        const double* a = matrix1.data;
        double u0 = a[0] * vr + a[1] * vg + a[2] * vb;
        double u1 = a[3] * vr + a[4] * vg + a[5] * vb;
        double u2 = a[6] * vr + a[7] * vg + a[8] * vb;
        u0 *= scale.red;
        u1 *= scale.green;
        u2 *= scale.blue;
        const double* b = matrix2.data;
        const double w0 = b[0] * u0 + b[1] * u1 + b[2] * u2;
        const double w1 = b[3] * u0 + b[4] * u1 + b[5] * u2;
        const double w2 = b[6] * u0 + b[7] * u1 + b[8] * u2;
        return ABaseColor(AColorRGB(w2 + offset2.blue, w1 + offset2.green, w0 + offset2.red));
    }

    AColorRGB offset1;
    RMatrix matrix1;
    AColorRGB scale;
    RMatrix matrix2;
    AColorRGB offset2;
};

// Per channel: scale * (p + shiftBefore - 127.5) + shiftAfter + 127.5. Raises std::bad_alloc when the run
// stops for want of memory.
void TransformRGBScale(PMemBitmap source, PMemBitmap destination, const AColorRGB& shiftBefore,
                       const AColorRGB& scale, const AColorRGB& shiftAfter);

// matrix2 * (scale (*) (matrix1 * (p + shiftBefore - 127.5))) + shiftAfter + 127.5.
void TransformRGB(PMemBitmap source, PMemBitmap destination, const AColorRGB& shiftBefore,
                  const RMatrix& matrix1, const AColorRGB& scale, const RMatrix& matrix2,
                  const AColorRGB& shiftAfter);

// Type 1: mean and standard deviation of every channel made equal to the reference's.
void MatchColorByChannel(PMemBitmap source, const ColorStatistics& reference, PMemBitmap destination);

// Type 2: the picture's principal axes paired with the reference's, turned onto them and stretched by the
// ratio of the spreads.
void MatchColorByAxis(PMemBitmap source, const ColorStatistics& reference, PMemBitmap destination);

// result(i, j) = matrix(j, i); result must be cols x rows of matrix. (The matrix class cannot be
// returned by value: it owns its array and has no copy.)
void TransposeMatrix(const RMatrix& matrix, RMatrix& result);

// The factor that turns a spread into another: sqrt(target / source), or 0 where the quotient is not a
// positive number (a zero, rounded-negative or undefined spread).
double SpreadScale(double target, double source);
