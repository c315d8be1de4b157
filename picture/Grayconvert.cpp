#include "picture/Grayconvert.h"

void ConvertToGray256(PMemBitmap source, PMemBitmap destination)
{
    ConvertGray256 operation;
    RaiseIfStopped(ExecuteBlockOperation1(source, destination, operation));
}

void ConvertToGray2(PMemBitmap source, PMemBitmap destination)
{
    ConvertGray2 operation;
    RaiseIfStopped(ExecuteBlockOperation3(source, destination, operation));
}
