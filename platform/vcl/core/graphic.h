// Base of every picture object the toolkit layer knows: bitmaps, JPEG pictures, metafiles.
#pragma once

namespace Classes {
class TStream;
}

namespace Graphics {

class TBitmap;

class TGraphic {
public:
    virtual ~TGraphic() = default;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    bool Empty() const { return Width() <= 0 || Height() <= 0; }

    // Reads the picture from the stream's position to its end. Data of the wrong kind or damaged data
    // throws _TK::ALogicError; memory failures are std::bad_alloc.
    virtual void LoadFromStream(Classes::TStream& stream) = 0;
    // Paints the picture at its natural size with its top-left corner at (0, 0) of target, clipped to the
    // target, as 32-bit pixels with spare 0.
    virtual void Draw(TBitmap& target) const = 0;
    // Takes the picture's content from a bitmap (a kind that cannot throws _TK::ALogicError).
    virtual void Assign(const TBitmap& source) = 0;
};

} // namespace Graphics
