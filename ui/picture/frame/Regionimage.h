// The view frame's image control: the picture as the image control shows it, with the selection's
// outline painted over it from the one rectangle it holds. The outline is never inverted into place and
// out again, so a former outline cannot stay behind; moving it repaints only its old and new lines.
#pragma once

#include "platform/vcl/qt/image.h"

#include <QRegion>

#include <optional>

class ARegionImage : public Vcl::TImage {
public:
    explicit ARegionImage(QWidget* parent) : Vcl::TImage(parent) {}

    // The outline (the focus rectangle's inverting dotted lines) in displayed pixels, right and bottom
    // exclusive, or none. A change marks the old and the new lines for repainting.
    void SetOutline(const std::optional<RECT>& outline);
    const std::optional<RECT>& Outline() const { return outline_; }
    // Repaints at once what the outline's changes marked, and nothing else of the picture.
    void Update();

    // The shown pixels of an area with the outline over them, as painted (and as Rendered gives them).
    void RenderInto(const QRect& area, QImage& image) const override;

private:
    std::optional<RECT> outline_;
    QRegion pending_;
};
