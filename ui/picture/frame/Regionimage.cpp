/*
 * Holds one optional outline rectangle and paints it over the picture on every render. SetOutline
 * collects the lines that change into a pending region, and Update repaints exactly those lines at
 * once.
 */
#include "ui/picture/frame/Regionimage.h"


namespace {

// The outline lines of a region frame, none when no frame is shown.
QRegion OptionalOutline(const std::optional<RECT>& outline)
{
    if (!outline)
        return {};
    return Vcl::TImage::OutlineLines(*outline);
}

bool SameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

} // namespace

void ARegionImage::SetOutline(const std::optional<RECT>& outline)
{
    // An unchanged outline, including none staying none, marks nothing for repainting.
    if (outline_.has_value() == outline.has_value() && (!outline || SameRect(*outline_, *outline)))
        return;
    // Old and new lines together, clipped to the control, so that moving the outline erases the
    // old one and draws the new.
    const QRegion lines = (OptionalOutline(outline_) + OptionalOutline(outline)) & rect();
    outline_ = outline;
    pending_ += lines;
    update(lines);
}

void ARegionImage::Update()
{
    const QRegion lines = pending_;
    pending_ = QRegion();
    if (!lines.isEmpty())
        repaint(lines);
}

void ARegionImage::RenderInto(const QRect& area, QImage& image) const
{
    Vcl::TImage::RenderInto(area, image);
    if (outline_ && !image.isNull()) {
        // The inversion is clipped to the shown picture, so it cannot run past the image's pixels.
        const QRect r = area & QRect(0, 0, Shown().Width(), Shown().Height());
        Graphics::InvertFocusRect(image.bits(), image.bytesPerLine(), r.left(), r.top(), r.width(), r.height(),
                                  *outline_);
    }
}
