#include "picture/Negaposi.h"

void ConvertNegaPosi(PMemBitmap source, PMemBitmap destination)
{
    NegaPosiConversion operation;
    RaiseIfStopped(ExecuteBlockOperation1(source, destination, operation));
}
