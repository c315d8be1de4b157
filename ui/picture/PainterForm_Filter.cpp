// The picture window's filter commands: sharpen and soften (also at the edges only), edge-preserving
// smoothing, precise noise removal and nega-posi, each one undoable step over the whole picture.
#include "ui/picture/PainterForm.h"

#include "filters/Noisereduction.h"
#include "filters/Sharpsoft.h"
#include "filters/Sobelsmoothing.h"
#include "picture/Negaposi.h"
#include "ui/services/Messagetext.h"

namespace {

// The filters work on full-colour and 256-grey pictures only.
bool Filterable(const PImageBuffer& picture)
{
    return picture && IsFullOrGrey(picture->colorMode);
}

} // namespace

bool TFormPainter::Sharp(double strength)
{
    return Filterable(Picture) &&
           RunPictureCommand(miSharpTitle, true, [strength](PMemBitmap source, PMemBitmap destination) {
               ProcessSharp(source, destination, strength);
           });
}

bool TFormPainter::SharpEdge()
{
    return Filterable(Picture) && RunPictureCommand(miSharpEdgeTitle, true, ProcessSharpEdge);
}

bool TFormPainter::Smooth(double strength)
{
    return Filterable(Picture) &&
           RunPictureCommand(miSmoothTitle, true, [strength](PMemBitmap source, PMemBitmap destination) {
               ProcessSoft(source, destination, strength);
           });
}

bool TFormPainter::SmoothEdge()
{
    return Filterable(Picture) && RunPictureCommand(miSmoothEdgeTitle, true, ProcessSoftEdge);
}

bool TFormPainter::NoiseClear1()
{
    return Filterable(Picture) && RunPictureCommand(miNoiseClear1Title, true, SobelSmooth);
}

bool TFormPainter::NoiseClear2()
{
    return Filterable(Picture) && RunPictureCommand(miNoiseClear2Title, true, ReduceNoise);
}

bool TFormPainter::NegaPosi()
{
    return Filterable(Picture) && RunPictureCommand(miNegaPosiTitle, true, ConvertNegaPosi);
}
