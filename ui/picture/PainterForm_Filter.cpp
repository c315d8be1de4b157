// The picture window's filter commands: sharpen and soften (also at the edges only), edge-preserving
// smoothing, precise noise removal and nega-posi, each one undoable step over the whole picture.
#include "ui/picture/PainterForm.h"

#include "filters/Noisereduction.h"
#include "filters/Sharpsoft.h"
#include "filters/Sobelsmoothing.h"
#include "picture/Negaposi.h"

namespace {

// MessageText indexes of the commands' titles.
constexpr int kSharpTitle = 18;
constexpr int kSharpEdgeTitle = 19;
constexpr int kSmoothTitle = 20;
constexpr int kSmoothEdgeTitle = 21;
constexpr int kNoiseClear1Title = 22;
constexpr int kNoiseClear2Title = 23;
constexpr int kNegaPosiTitle = 24;

// The filters work on full-colour and 256-grey pictures only.
bool Filterable(const PImageBuffer& picture)
{
    return picture && IsFullOrGrey(picture->colorMode);
}

} // namespace

bool TFormPainter::Sharp(double strength)
{
    return Filterable(Picture) &&
           RunPictureCommand(kSharpTitle, true, [strength](PMemBitmap source, PMemBitmap destination) {
               ProcessSharp(source, destination, strength);
           });
}

bool TFormPainter::SharpEdge()
{
    return Filterable(Picture) && RunPictureCommand(kSharpEdgeTitle, true, ProcessSharpEdge);
}

bool TFormPainter::Smooth(double strength)
{
    return Filterable(Picture) &&
           RunPictureCommand(kSmoothTitle, true, [strength](PMemBitmap source, PMemBitmap destination) {
               ProcessSoft(source, destination, strength);
           });
}

bool TFormPainter::SmoothEdge()
{
    return Filterable(Picture) && RunPictureCommand(kSmoothEdgeTitle, true, ProcessSoftEdge);
}

bool TFormPainter::NoiseClear1()
{
    return Filterable(Picture) && RunPictureCommand(kNoiseClear1Title, true, SobelSmooth);
}

bool TFormPainter::NoiseClear2()
{
    return Filterable(Picture) && RunPictureCommand(kNoiseClear2Title, true, ReduceNoise);
}

bool TFormPainter::NegaPosi()
{
    return Filterable(Picture) && RunPictureCommand(kNegaPosiTitle, true, ConvertNegaPosi);
}
