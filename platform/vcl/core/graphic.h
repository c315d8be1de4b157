// Base of every picture object the toolkit layer knows: bitmaps, JPEG pictures, metafiles.
#pragma once

namespace Graphics {

class TGraphic {
public:
    virtual ~TGraphic() = default;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    bool Empty() const { return Width() <= 0 || Height() <= 0; }
};

} // namespace Graphics
