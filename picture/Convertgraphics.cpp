/*
 * Converts a picture between colour modes through a table of actions indexed by source mode and
 * target column. ConvertGraphics checks both modes, picks the action and runs it from source into
 * destination. ConvertToColor256 counts the colours first and copies the picture when there are
 * few, reducing it with error diffusion otherwise.
 */
#include "picture/Convertgraphics.h"

#include "platform/win32/exceptions.h"
#include "picture/Errordispersion.h"
#include "picture/Grayconvert.h"

namespace {

using TAction = void (*)(PMemBitmap, PMemBitmap);

void Copy(PMemBitmap source, PMemBitmap destination)
{
    // Adapts AssignMemBitmap to the table's action signature.
    AssignMemBitmap(source, destination);
}

// Rows: source modes 1 to 8; columns: target modes 1, 2, 3 and 7.
const TAction kTable[8][4] = {
    {Copy, ConvertToColor256, ConvertToGray256, ConvertToGray2}, // 1 full colour
    {Copy, Copy, ConvertToGray256, ConvertToGray2},              // 2 256 colours
    {Copy, Copy, Copy, ConvertToGray2},                          // 3 256 grey levels
    {Copy, Copy, ConvertToGray256, ConvertToGray2},              // 4 16 colours
    {Copy, Copy, Copy, ConvertToGray2},                          // 5 16 grey levels
    {Copy, Copy, ConvertToGray256, ConvertToGray256},            // 6 2 colours
    {Copy, Copy, Copy, Copy},                                    // 7 2 grey levels
    {Copy, ConvertToColor256, ConvertToGray256, ConvertToGray2}, // 8 unknown
};

} // namespace

void ConvertGraphics(PMemBitmap source, TColorMode sourceMode, PMemBitmap destination, TColorMode targetMode)
{
    // Read as signed, a byte above 127 turns negative and fails the check: 200 becomes -56.
    const int from = static_cast<signed char>(sourceMode);
    if (from < mdFullColor || from > mdUnknown)
        throw _TK::ALogicError();
    int column;
    // Only these four target modes have a column.
    switch (targetMode) {
    case mdFullColor: column = 0; break;
    case md256Colors: column = 1; break;
    case md256Greys: column = 2; break;
    case md2Greys: column = 3; break;
    default: throw _TK::ALogicError();
    }
    // Modes start at 1, rows at 0.
    kTable[from - 1][column](source, destination);
}

void ConvertToColor256(PMemBitmap source, PMemBitmap destination)
{
    ColorDistribution distribution;
    ExecuteSearchOperation1(source, distribution);
    if (distribution.Count() <= 256) {
        AssignMemBitmap(source, destination);
        return;
    }
    // The distribution is consumed: the constructor takes its colours as candidates and clears the
    // hash.
    ErrorDispersion operation(distribution, 256);
    RaiseIfStopped(ExecuteErrorDispersion(source, destination, operation));
}
