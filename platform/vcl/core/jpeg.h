// The toolkit's JPEG picture over libjpeg. Loading keeps the compressed bytes and reads only the header
// (size, components); drawing decodes straight into the target's 32-bit rows. Assigning a bitmap keeps a
// copy of it, which Compress encodes at the compression quality.
#pragma once

#include "platform/vcl/core/bitmap.h"
#include "platform/vcl/core/graphic.h"

#include <cstdint>
#include <exception>
#include <memory>
#include <vector>

namespace Graphics {

enum TJPEGPerformance { jpBestQuality, jpBestSpeed };
enum TJPEGScale { jsFullSize, jsHalf, jsQuarter, jsEighth };

// Encoding of the assigned bitmap failed.
class EJPEG : public std::exception {};

class TJPEGImage : public TGraphic {
public:
    // Progressive files with more scans than this are refused, so that a hostile file cannot keep the
    // decoder busy for minutes.
    static constexpr int kMaxScans = 100;

    TJPEGImage() = default;
    ~TJPEGImage() override;

    int Width() const override { return width_; }
    int Height() const override { return height_; }

    // Decoding options. ProgressiveDisplay and Smoothing tell how the passes of a progressive picture would be
    // shown while it loads; Draw shows none, and decodes the finished picture the same way whatever they say.
    bool Grayscale() const { return grayscale_; }
    void SetGrayscale(bool on) { grayscale_ = on; }
    TJPEGPerformance Performance() const { return performance_; }
    void SetPerformance(TJPEGPerformance p) { performance_ = p; }
    bool ProgressiveDisplay() const { return progressiveDisplay_; }
    void SetProgressiveDisplay(bool on) { progressiveDisplay_ = on; }
    TJPEGScale Scale() const { return scale_; }
    void SetScale(TJPEGScale s) { scale_ = s; }
    bool Smoothing() const { return smoothing_; }
    void SetSmoothing(bool on) { smoothing_ = on; }

    // Encoding options.
    int CompressionQuality() const { return quality_; }
    void SetCompressionQuality(int q) { quality_ = q; }
    bool ProgressiveEncoding() const { return progressiveEncoding_; }
    void SetProgressiveEncoding(bool on) { progressiveEncoding_ = on; }

    // True when the data holds a single grey component (after loading or encoding with grey output).
    bool GrayData() const { return grayData_; }

    // Keeps the bytes and reads the header. Not a JPEG, damaged header, 12-bit samples, CMYK or YCCK data,
    // or more pixels than PixelLimit(): _TK::ALogicError.
    void LoadFromStream(Classes::TStream& stream) override;
    // Decodes at full size (or at the chosen scale); rows get spare 0. Damaged data that the decoder steps over
    // comes out as the library's own tools give it: a progressive file that lost scans gets the library's
    // estimate of the missing coefficients. Data the decoder gives up on: _TK::ALogicError (the rows drawn so
    // far stay); no memory: std::bad_alloc.
    void Draw(TBitmap& target) const override;
    // Keeps a copy of the bitmap for the next Compress; drops earlier data.
    void Assign(const TBitmap& source) override;
    // Encodes the assigned bitmap at CompressionQuality (colour, or one grey component when Grayscale is
    // set; progressive when ProgressiveEncoding is set). Failure: EJPEG, the earlier data dropped.
    void Compress();
    // Writes the JPEG data (compressing first when only a bitmap is held). Failure: EJPEG or EStreamError.
    void SaveToStream(Classes::TStream& stream);
    const std::vector<std::uint8_t>& Data() const { return data_; }

    // For tests: a hook asked before each encoding; when it returns true, that encoding fails.
    using EncodeFailureHook = bool (*)(int quality);
    static void SetEncodeFailureHook(EncodeFailureHook hook);

private:
    std::vector<std::uint8_t> data_;
    std::unique_ptr<TBitmap> source_;
    int width_ = 0;
    int height_ = 0;
    bool grayData_ = false;
    bool grayscale_ = false;
    TJPEGPerformance performance_ = jpBestQuality;
    bool progressiveDisplay_ = false;
    TJPEGScale scale_ = jsFullSize;
    bool smoothing_ = true;
    int quality_ = 90;
    bool progressiveEncoding_ = false;
};

} // namespace Graphics
