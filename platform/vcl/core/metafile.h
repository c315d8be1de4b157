// The toolkit's metafile, reduced to what the system does with one: read an enhanced (".emf") or a
// Windows (".wmf") metafile's header for its size. Its records are never played.
#pragma once

#include "platform/vcl/core/graphic.h"

namespace Graphics {

class TMetafile : public TGraphic {
public:
    int Width() const override { return width_; }
    int Height() const override { return height_; }
    bool Enhanced() const { return enhanced_; }

    // Reads the header: an enhanced metafile (header record with its signature; size from its device
    // bounds) or a Windows metafile (placeable header, size from its bounds at 96 pixels per inch; a plain
    // header gives no size). Anything else: _TK::ALogicError.
    void LoadFromStream(Classes::TStream& stream) override;
    // Playing records is not supported: the target is left as it is.
    void Draw(TBitmap& target) const override;
    // A metafile cannot take a bitmap's content: _TK::ALogicError.
    void Assign(const TBitmap& source) override;

private:
    int width_ = 0;
    int height_ = 0;
    bool enhanced_ = true;
};

} // namespace Graphics
