/*
 * Converts text between CP932 and UTF-8 through iconv, accepting a result only when converting it
 * back yields the input exactly and the CP932 side passes IsWalkableCp932. Each direction has one
 * Converter per thread, created on first use, so no iconv descriptor is shared between threads.
 * Run resets its descriptor's state at the start of every call, so a call that failed midway does
 * not affect the next.
 */
#include "platform/win32/codec.h"

#include <cerrno>
#include <iconv.h>

namespace w32 {
namespace {

// One iconv descriptor per direction and thread, opened on first use.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter()
    {
        if (cd_ != reinterpret_cast<iconv_t>(-1))
            iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Strict conversion: false on any invalid or unmappable input.
    bool Run(std::string_view in, std::string& out)
    {
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            return false;
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        out.clear();
        char* src = const_cast<char*>(in.data());
        size_t srcLeft = in.size();
        char buf[1024];
        for (;;) {
            char* dst = buf;
            size_t dstLeft = sizeof buf;
            // Once the input is used up (at once for empty input), the call with no input writes
            // out any pending shift sequence.
            const size_t r = srcLeft ? iconv(cd_, &src, &srcLeft, &dst, &dstLeft)
                                     : iconv(cd_, nullptr, nullptr, &dst, &dstLeft);
            out.append(buf, size_t(dst - buf));
            if (r == size_t(-1)) {
                // E2BIG only means buf is full; what was written has already been appended, and
                // the loop continues with an empty buffer.
                if (errno == E2BIG)
                    continue;
                return false;
            }
            if (r != 0)
                return false; // irreversible (approximated) conversions count as failures
            if (srcLeft == 0) {
                // Flush the shift state once more and finish.
                dst = buf;
                dstLeft = sizeof buf;
                if (iconv(cd_, nullptr, nullptr, &dst, &dstLeft) == size_t(-1))
                    return false;
                out.append(buf, size_t(dst - buf));
                return true;
            }
        }
    }

private:
    iconv_t cd_;
};

Converter& ToUtf8()
{
    thread_local Converter c("UTF-8", "CP932");
    return c;
}

Converter& FromUtf8()
{
    thread_local Converter c("CP932", "UTF-8");
    return c;
}

} // namespace

bool IsWalkableCp932(std::string_view s)
{
    for (size_t i = 0; i < s.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80 || (c >= 0xA1 && c <= 0xDF))
            continue;
        const bool lead = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xEF);
        // A lead byte in the last position has no trail byte, so the text fails.
        if (!lead || i + 1 >= s.size())
            return false;
        const unsigned char t = static_cast<unsigned char>(s[++i]);
        if (t < 0x40 || t == 0x7F || t > 0xFC)
            return false;
    }
    return true;
}

bool Cp932ToUtf8(std::string_view cp932, std::string& utf8)
{
    if (!IsWalkableCp932(cp932))
        return false;
    std::string out, back;
    // utf8 is assigned only after every check passes, so on failure it keeps its old value.
    if (!ToUtf8().Run(cp932, out) || !FromUtf8().Run(out, back) || back != cp932)
        return false;
    utf8 = std::move(out);
    return true;
}

bool Utf8ToCp932(std::string_view utf8, std::string& cp932)
{
    std::string out, back;
    // The walk is checked on the CP932 produced, since UTF-8 input may convert to lead bytes
    // outside 81-9F and E0-EF.
    if (!FromUtf8().Run(utf8, out) || !IsWalkableCp932(out) || !ToUtf8().Run(out, back) || back != utf8)
        return false;
    cp932 = std::move(out);
    return true;
}

} // namespace w32
