// Outside bytes as an SLE block: the header check, then the decoder into exactly the room the header
// asks for. Blocks that claim more than a stream of this length can produce are passed over, as a
// reader would refuse to allocate for them.
#include "lib/Sle.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 0xFFFFFFFFu)
        return 0;
    const auto blockSize = static_cast<std::uint32_t>(size);
    std::uint32_t unpacked = 0;
    if (!SleReadHeader(data, blockSize, unpacked))
        return 0;
    // Every two payload bytes give at most 18 output bytes.
    if (std::uint64_t(unpacked) > 9ull * blockSize + 64)
        return 0;
    std::unique_ptr<unsigned char[]> out(new unsigned char[unpacked ? unpacked : 1]);
    if (SleDecompress(data, blockSize, out.get())) {
        // A block that decodes must come back the same through the coder.
        std::unique_ptr<unsigned char[]> again(new unsigned char[std::size_t(unpacked) + 12]);
        std::uint32_t packed = 0;
        SleCompress(out.get(), unpacked, again.get(), packed);
        std::unique_ptr<unsigned char[]> back(new unsigned char[unpacked ? unpacked : 1]);
        if (!SleDecompress(again.get(), packed, back.get()) || std::memcmp(back.get(), out.get(), unpacked) != 0)
            __builtin_trap();
    }
    return 0;
}
