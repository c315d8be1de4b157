// The picture window's geometry commands: cropping to the selection, the display size, turning and
// mirroring, resizing and the change of colour mode.
#include "ui/picture/PainterForm.h"

#include "lib/Messagebox.h"
#include "filters/Resizegraphics.h"
#include "filters/Rotategraphics.h"
#include "picture/Convertgraphics.h"
#include "picture/Extractgraphics.h"
#include "picture/Waitcursor.h"
#include "ui/services/Messagetext.h"

namespace {

// The smallest side of a picture that the picture store accepts.
constexpr int kMinimumSide = 8;

} // namespace

bool TFormPainter::Trim()
{
    return RunCommand(miTrimTitle, [this] {
        // The region as the view holds it, whether or not its frame is on screen.
        const RECT r = FramePainter->Region;
        const int width = r.right - r.left;
        const int height = r.bottom - r.top;
        if (width < kMinimumSide || height < kMinimumSide) {
            ShowCommandMessage(miTrimTitle, miTooSmall, mkWarning);
            return false;
        }
        return ApplyOperation(
            [&](PMemBitmap source, PMemBitmap destination) {
                ExtractGraphics(source, destination, r.left, r.top, width, height);
            },
            Picture->colorMode, false);
    });
}

bool TFormPainter::ChangeDisplaySize(std::uint8_t size)
{
    return RunCommand(
        miDisplaySizeTitle,
        [this, size] {
            if (size == FramePainter->Zoom)
                return true;
            TWaitCursor wait;
            PMemBitmap source = CurrentBitmap();
            ProbeCommandStep(ACommandStep::Operation);
            ChangeView([&] {
                FramePainter->SetPictureZoom(source, static_cast<DisplaySize>(size), true);
                ProbeCommandStep(ACommandStep::Show);
            });
            RefreshStatus();
            return true;
        },
        {}, false);
}

bool TFormPainter::RotateReverse(std::uint8_t code)
{
    return RunPictureCommand(miRotateTitle, false, [code](PMemBitmap source, PMemBitmap destination) {
        RotateGraphics(source, destination, static_cast<char>(code));
    });
}

bool TFormPainter::Resize(std::int32_t width, std::int32_t height)
{
    return RunCommand(miResizeTitle, [this, width, height] {
        if (width == Picture->width && height == Picture->height)
            return true;
        if (width < kMinimumSide || height < kMinimumSide) {
            ShowCommandMessage(miResizeTitle, miTooSmall, mkWarning);
            return false;
        }
        // The palette modes are stretched, which makes no colour outside their palette.
        const bool highQuality = IsFullOrGrey(Picture->colorMode);
        return ApplyOperation(
            [=](PMemBitmap source, PMemBitmap destination) {
                if (highQuality)
                    ResizeGraphics(source, destination, width, height);
                else
                    ResizeGraphicsFast(source, destination, width, height);
            },
            Picture->colorMode, false);
    });
}

bool TFormPainter::ChangeColorMode(std::uint8_t mode)
{
    return RunCommand(
        miColorModeTitle,
        [this, mode] {
            if (mode == Picture->colorMode)
                return true;
            const TColorMode from = Picture->colorMode;
            return ApplyOperation(
                [=](PMemBitmap source, PMemBitmap destination) { ConvertGraphics(source, from, destination, mode); },
                mode, true);
        },
        // A conversion the picture store cannot make is this command's own warning.
        {.format = miUnknownFormat});
}
