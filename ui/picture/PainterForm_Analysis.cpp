// The picture window's analysis commands (the colour count and the colour statistics, which change
// nothing) and its side of colour matching (the picture's colours moved to a reference's statistics).
#include "ui/picture/PainterForm.h"

#include "picture/Colormatching.h"
#include "ui/services/Messagetext.h"

bool TFormPainter::GetColorDistribution(ColorDistribution& distribution)
{
    return RunCommand(miAnalysisTitle, [&] {
        PMemBitmap source = CurrentBitmap();
        ExecuteSearchOperation1(source, distribution);
        ProbeCommandStep(ACommandStep::Operation);
        return true;
    });
}

bool TFormPainter::GetColorStatistics(ColorStatistics& statistics)
{
    return RunCommand(miAnalysisTitle, [&] {
        PMemBitmap source = CurrentBitmap();
        ComputeColorStatistics(source, statistics);
        ProbeCommandStep(ACommandStep::Operation);
        return true;
    });
}

// Every colour mode is matched: the main window offers the commands for full-colour pictures only.
bool TFormPainter::MatchColorType1(const ColorStatistics& reference)
{
    return RunPictureCommand(miColorMatch1Title, true, [&reference](PMemBitmap source, PMemBitmap destination) {
        MatchColorByChannel(source, reference, destination);
    });
}

bool TFormPainter::MatchColorType2(const ColorStatistics& reference)
{
    return RunPictureCommand(miColorMatch2Title, true, [&reference](PMemBitmap source, PMemBitmap destination) {
        MatchColorByAxis(source, reference, destination);
    });
}
