/*
 * Wraps libjpeg for TJPEGImage. Loading checks only the header and keeps the compressed bytes;
 * Draw decodes those bytes on every call; Compress encodes a kept bitmap copy into new bytes. Each
 * library session runs in a helper with a setjmp frame, and the library's fatal errors come back
 * to it through longjmp into ErrorJump. The helper then destroys the library object and returns a
 * plain result, which the members turn into _TK::ALogicError, std::bad_alloc or EJPEG. Draw uses
 * the compressed bytes when any are held, and the bitmap copy otherwise.
 */
#include "platform/vcl/core/jpeg.h"

#include "platform/win32/exceptions.h"
#include "platform/vcl/core/stream.h"

#include <cstdio> // jpeglib.h needs FILE
#include <jpeglib.h>
#include <jerror.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <new>

namespace Graphics {

namespace {

// libjpeg's fatal errors come back here through longjmp; no C++ object with a destructor may live in a
// frame between setjmp and the library call that fails.
struct ErrorJump {
    // Must stay the first member: errorExit casts the library's error-manager pointer back to the
    // whole ErrorJump.
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

void errorExit(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<ErrorJump*>(info->err)->jump, 1);
}

// Gives up on data that the library would go on with (too many scans, no progress, sizes that changed).
void damaged(j_common_ptr info)
{
    // Clears the code so that decodeRows counts this stop as damaged data, never as lack of
    // memory, whatever code was set before.
    info->err->msg_code = JMSG_NOMESSAGE;
    errorExit(info);
}

void silentOutput(j_common_ptr) {}

// Warnings (corrupt data the decoder can step over) are counted and otherwise ignored.
void emitMessage(j_common_ptr info, int level)
{
    // Negative levels are warnings; trace messages (positive levels) are dropped.
    if (level < 0)
        ++info->err->num_warnings;
}

void limitScans(j_common_ptr info)
{
    // The library calls this monitor as it works. Once the input scan number passes kMaxScans,
    // decoding is abandoned as damaged.
    if (info->is_decompressor) {
        auto* d = reinterpret_cast<j_decompress_ptr>(info);
        if (d->input_scan_number > TJPEGImage::kMaxScans)
            damaged(info);
    }
}

void installErrors(ErrorJump& err)
{
    jpeg_std_error(&err.pub);
    // Replaces the default handler, which ends the process, with the jump back into the caller's
    // frame.
    err.pub.error_exit = errorExit;
    err.pub.output_message = silentOutput;
    err.pub.emit_message = emitMessage;
}

// Given to the decoder's memory manager as its limit (1 GiB); decodeRows reports the library's
// memory stops as outOfMemory.
constexpr long kMaxDecoderMemory = 1L << 30;

struct HeaderInfo {
    unsigned width, height;
    int components;
    J_COLOR_SPACE space;
    int precision;
};

bool readHeader(const std::uint8_t* data, std::size_t size, HeaderInfo* out)
{
    jpeg_decompress_struct info;
    ErrorJump err;
    installErrors(err);
    info.err = &err.pub;
    // Returns nonzero only after a longjmp from a library failure; info is then destroyed before
    // false is returned.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    out->width = info.image_width;
    out->height = info.image_height;
    out->components = info.num_components;
    out->space = info.jpeg_color_space;
    out->precision = info.data_precision;
    jpeg_destroy_decompress(&info);
    return true;
}

struct DecodeOptions {
    bool gray;
    bool fast;
    unsigned denom;
};

enum class DecodeResult { done, damaged, outOfMemory };

// Decodes into rows (at least output_height of them, each wide enough for output_width 32-bit pixels).
// The library's reasons for giving up tell a lack of memory (its allocations, or more than the decoder
// may use) from data it cannot decode.
DecodeResult decodeRows(const std::uint8_t* data, std::size_t size, std::uint8_t* const* rows, unsigned rowCount,
                unsigned rowPixels, const DecodeOptions* opt)
{
    jpeg_decompress_struct info;
    ErrorJump err;
    jpeg_progress_mgr progress;
    installErrors(err);
    info.err = &err.pub;
    if (setjmp(err.jump)) {
        // Only the two memory codes become outOfMemory. Every other stop, including those raised
        // by damaged, becomes damaged.
        const int code = err.pub.msg_code;
        jpeg_destroy_decompress(&info);
        return code == JERR_OUT_OF_MEMORY || code == JERR_NO_BACKING_STORE ? DecodeResult::outOfMemory
                                                                           : DecodeResult::damaged;
    }
    jpeg_create_decompress(&info);
    info.mem->max_memory_to_use = kMaxDecoderMemory;
    progress.progress_monitor = limitScans;
    info.progress = &progress;
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    // The result is not checked: LoadFromStream already read this header once, and a failure here
    // jumps back like any other.
    jpeg_read_header(&info, TRUE);
    info.scale_num = 1;
    // Scales by 1/denom; the library's output size rounds up, which is the size Draw allocated its
    // rows for.
    info.scale_denom = opt->denom;
    info.dct_method = opt->fast ? JDCT_IFAST : JDCT_ISLOW;
    info.do_fancy_upsampling = opt->fast ? FALSE : TRUE;
    // The library's own estimate of the coefficients a damaged progressive file lacks (it leaves blocks whose
    // coefficients all arrived alone): such a file comes out as the library's tools and other readers show it.
    info.do_block_smoothing = TRUE;
    info.out_color_space = opt->gray ? JCS_GRAYSCALE : JCS_EXT_BGRX;
    jpeg_start_decompress(&info);
    // Rows that are too few or too short for the output are refused before anything is written.
    if (info.output_height > rowCount || info.output_width > rowPixels)
        damaged(reinterpret_cast<j_common_ptr>(&info));
    while (info.output_scanline < info.output_height) {
        unsigned first = info.output_scanline;
        JSAMPROW batch[16];
        // At most 16 rows per call, each pointing into the caller's rows: at row 40 of 45, the
        // call asks for 5.
        unsigned want = info.output_height - first < 16 ? info.output_height - first : 16;
        for (unsigned i = 0; i < want; ++i)
            batch[i] = rows[first + i];
        unsigned got = jpeg_read_scanlines(&info, batch, want);
        for (unsigned i = 0; i < got; ++i) {
            std::uint8_t* row = rows[first + i];
            if (opt->gray) {
                // Expand the grey bytes in place, from the right so that nothing is overwritten unread.
                for (unsigned x = info.output_width; x-- > 0;) {
                    std::uint32_t v = row[x];
                    std::uint32_t px = v | v << 8 | v << 16;
                    std::memcpy(row + 4 * std::size_t(x), &px, 4);
                }
            } else {
                // Overwrites whatever filler the library wrote, so the spare byte is 0 as the
                // toolkit's drawing expects.
                for (unsigned x = 0; x < info.output_width; ++x)
                    row[4 * std::size_t(x) + 3] = 0;
            }
        }
        // A call that returns no row would otherwise loop forever.
        if (got == 0)
            damaged(reinterpret_cast<j_common_ptr>(&info));
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return DecodeResult::done;
}

struct EncodeOptions {
    int quality;
    bool gray;
    bool progressive;
};

bool encodeRows(std::uint8_t* const* rows, unsigned width, unsigned height, const EncodeOptions* opt,
                unsigned char** out, unsigned long* outSize)
{
    jpeg_compress_struct info;
    ErrorJump err;
    installErrors(err);
    info.err = &err.pub;
    *out = nullptr;
    *outSize = 0;
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&info);
        // jpeg_mem_dest's buffer is malloc'ed and belongs to the caller, so it is freed here when
        // encoding stops midway.
        std::free(*out);
        *out = nullptr;
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, out, outSize);
    info.image_width = width;
    info.image_height = height;
    info.input_components = 4;
    info.in_color_space = JCS_EXT_BGRX;
    // Must follow in_color_space, from which the defaults are derived. Grey output, quality and
    // progression come after, in that order, because the progression script depends on the
    // component count.
    jpeg_set_defaults(&info);
    if (opt->gray)
        jpeg_set_colorspace(&info, JCS_GRAYSCALE);
    jpeg_set_quality(&info, opt->quality, TRUE);
    if (opt->progressive)
        jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = rows[info.next_scanline];
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

TJPEGImage::EncodeFailureHook encodeFailureHook = nullptr;

} // namespace

TJPEGImage::~TJPEGImage() = default;

void TJPEGImage::SetEncodeFailureHook(EncodeFailureHook hook)
{
    encodeFailureHook = hook;
}

void TJPEGImage::LoadFromStream(Classes::TStream& stream)
{
    std::vector<std::uint8_t> bytes = stream.ReadRest();
    HeaderInfo h{};
    // An empty stream, a non-JPEG and a header the library rejects all throw the same error.
    if (bytes.empty() || !readHeader(bytes.data(), bytes.size(), &h))
        throw _TK::ALogicError();
    bool gray = h.components == 1 && h.space == JCS_GRAYSCALE;
    bool colour = h.components == 3 && (h.space == JCS_YCbCr || h.space == JCS_RGB);
    if (h.precision != 8 || !(gray || colour) || h.width == 0 || h.height == 0
        || std::uint64_t(h.width) * h.height > PixelLimit())
        throw _TK::ALogicError();
    // The picture changes only after every check has passed, so a failed load keeps the previous
    // content.
    data_ = std::move(bytes);
    source_.reset();
    width_ = static_cast<int>(h.width);
    height_ = static_cast<int>(h.height);
    grayData_ = gray;
}

void TJPEGImage::Draw(TBitmap& target) const
{
    // With no compressed bytes, the assigned bitmap is drawn if there is one; otherwise nothing is
    // drawn.
    if (data_.empty()) {
        if (source_)
            source_->Draw(target);
        return;
    }
    DecodeOptions opt{grayscale_, performance_ == jpBestSpeed,
                      scale_ == jsHalf ? 2u : scale_ == jsQuarter ? 4u : scale_ == jsEighth ? 8u : 1u};
    // Rounds up as the library does: width 1001 at jsQuarter gives (1001 + 3) / 4 = 251 pixels.
    unsigned w = (static_cast<unsigned>(width_) + opt.denom - 1) / opt.denom;
    unsigned h = (static_cast<unsigned>(height_) + opt.denom - 1) / opt.denom;
    // Straight into the target's rows when it holds the whole picture, else through a scratch bitmap.
    TBitmap scratch;
    TBitmap* into = &target;
    if (target.Width() < static_cast<int>(w) || target.Height() < static_cast<int>(h)) {
        scratch.SetSize(static_cast<int>(w), static_cast<int>(h));
        into = &scratch;
    }
    std::vector<std::uint8_t*> rows(h);
    for (unsigned y = 0; y < h; ++y)
        rows[y] = static_cast<std::uint8_t*>(into->ScanLine(static_cast<int>(y)));
    // The row width passed is that of the bitmap actually written, the target or the scratch.
    switch (decodeRows(data_.data(), data_.size(), rows.data(), h, static_cast<unsigned>(into->Width()), &opt)) {
    case DecodeResult::done:
        break;
    case DecodeResult::damaged:
        throw _TK::ALogicError();
    case DecodeResult::outOfMemory:
        throw std::bad_alloc();
    }
    // The scratch is copied only after a complete decode, and its Draw clips it to the target.
    if (into == &scratch)
        scratch.Draw(target);
}

void TJPEGImage::Assign(const TBitmap& source)
{
    // The copy is made before any member changes, so a failing copy leaves the picture as it was.
    auto copy = std::make_unique<TBitmap>();
    copy->Assign(source);
    source_ = std::move(copy);
    data_.clear();
    width_ = source.Width();
    height_ = source.Height();
    grayData_ = false;
}

void TJPEGImage::Compress()
{
    // Cleared first, so every failure below leaves no data behind.
    data_.clear();
    if (!source_ || source_->Empty())
        throw EJPEG();
    if (encodeFailureHook && encodeFailureHook(quality_))
        throw EJPEG();
    std::vector<std::uint8_t*> rows(static_cast<std::size_t>(source_->Height()));
    for (int y = 0; y < source_->Height(); ++y)
        rows[static_cast<std::size_t>(y)] = static_cast<std::uint8_t*>(source_->ScanLine(y));
    // Clamps quality to 1..100: 0 becomes 1, and 150 becomes 100.
    EncodeOptions opt{quality_ < 1 ? 1 : quality_ > 100 ? 100 : quality_, grayscale_, progressiveEncoding_};
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    if (!encodeRows(rows.data(), static_cast<unsigned>(source_->Width()), static_cast<unsigned>(source_->Height()),
                    &opt, &out, &outSize))
        throw EJPEG();
    // Frees the library's buffer even when copying it into data_ throws.
    try {
        data_.assign(out, out + outSize);
    } catch (...) {
        std::free(out);
        throw;
    }
    std::free(out);
    grayData_ = grayscale_;
}

void TJPEGImage::SaveToStream(Classes::TStream& stream)
{
    // When nothing is held at all, Compress throws EJPEG before anything is written.
    if (data_.empty())
        Compress();
    stream.WriteBuffer(data_.data(), data_.size());
}

} // namespace Graphics
