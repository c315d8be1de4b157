#include "picture/Grayconvert.h"

void ConvertToGray256(PMemBitmap source, PMemBitmap destination)
{
    // The operation on the pixel itself, which computes the level without extended precision.
    ConvertGray256Pixel operation;
    RaiseIfStopped(ExecuteBlockOperation1(source, destination, operation));
}

void ConvertToGray2(PMemBitmap source, PMemBitmap destination)
{
    ConvertGray2 operation;
    RaiseIfStopped(ExecuteBlockOperation3(source, destination, operation));
}
