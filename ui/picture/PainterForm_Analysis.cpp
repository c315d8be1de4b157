// The picture window's analysis commands (the colour count and the colour statistics, which change
// nothing) and its side of colour matching (the picture's colours moved to a reference's statistics).
#include "ui/picture/PainterForm.h"

#include "picture/Colormatching.h"

namespace {

// MessageText indexes of the commands' titles.
constexpr int kAnalysisTitle = 25;
constexpr int kMatchType1Title = 26;
constexpr int kMatchType2Title = 27;

} // namespace

bool TFormPainter::GetColorDistribution(ColorDistribution& distribution)
{
    return RunCommand(kAnalysisTitle, [&] {
        PMemBitmap source = CurrentBitmap();
        ExecuteSearchOperation1(source, distribution);
        ProbeCommandStep(ACommandStep::Operation);
        return true;
    });
}

bool TFormPainter::GetColorStatistics(ColorStatistics& statistics)
{
    return RunCommand(kAnalysisTitle, [&] {
        PMemBitmap source = CurrentBitmap();
        ComputeColorStatistics(source, statistics);
        ProbeCommandStep(ACommandStep::Operation);
        return true;
    });
}

// Every colour mode is matched: the main window offers the commands for full-colour pictures only.
bool TFormPainter::MatchColorType1(const ColorStatistics& reference)
{
    return RunPictureCommand(kMatchType1Title, true, [&reference](PMemBitmap source, PMemBitmap destination) {
        MatchColorByChannel(source, reference, destination);
    });
}

bool TFormPainter::MatchColorType2(const ColorStatistics& reference)
{
    return RunPictureCommand(kMatchType2Title, true, [&reference](PMemBitmap source, PMemBitmap destination) {
        MatchColorByAxis(source, reference, destination);
    });
}
