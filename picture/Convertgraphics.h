// Conversion between colour modes. A picture is always held as 32-bit pixels; the mode is a label beside
// it, so converting rewrites the pixels to fit the target mode (or copies them), and the caller records
// the result under the target mode.
#pragma once

#include "picture/Adib.h"
#include "picture/Loadgraphics.h"

// Chooses the action by the pair of modes (a copy, the reduction to 256 colours, 256 grey levels or 2 grey
// levels) and runs it from source into destination. A source mode outside 1 to 8 (the byte taken as
// signed) or a target mode other than 1, 2, 3 and 7 raises _TK::ALogicError before anything is written.
void ConvertGraphics(PMemBitmap source, TColorMode sourceMode, PMemBitmap destination, TColorMode targetMode);

// A picture with at most 256 distinct 32-bit values is copied; otherwise 256 samples of its own colours
// are chosen and the picture is reduced to them with error diffusion. A count or a pass stopped for want
// of memory raises std::bad_alloc.
void ConvertToColor256(PMemBitmap source, PMemBitmap destination);
