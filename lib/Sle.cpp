/*
 * Packs and unpacks SLE blocks. SleCompress writes LzssEncode's payload after the 12-byte header,
 * or stores the bytes instead when encoding gives up. SleReadHeader and SleDecompress check and
 * undo that layout, SleDecompress through LzssDecode. The encoder files every input position, in
 * order, in the finder kept by SleHistory, and resets it first. Both coders ask the progress
 * callback when their count of consumed bytes is a multiple of 1024, and once more on success.
 */
#include "lib/Sle.h"

#include "platform/win32/exceptions.h"

#include <cstring>

namespace {

// Stores v low byte first whatever the machine's order, so the header's layout does not depend on
// the machine.
void PutU32(unsigned char* p, std::uint32_t v)
{
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
    p[2] = static_cast<unsigned char>(v >> 16);
    p[3] = static_cast<unsigned char>(v >> 24);
}

std::uint32_t GetU32(const unsigned char* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

constexpr unsigned char Magic[3] = {0x53, 0x4C, 0x45};
// Lengths 3 to 18 fit a match code's low four bits as length - 3, that is 0 to 15.
constexpr std::uint32_t MaxMatch = 18;
constexpr std::uint32_t MinMatch = 3;

} // namespace

unsigned char SleDefaultProgress(std::uint32_t, std::uint32_t)
{
    return 0;
}

THistory& SleHistory()
{
    static THistory history;
    return history;
}

// Keeps the payload no longer than size: each write checks the room first, and a shortfall returns
// 0. SleCompress can therefore place it after the header in a buffer of size + 12.
std::uint32_t LzssEncode(const unsigned char* input, std::uint32_t size, unsigned char* output,
                         SleProgressFunc progress)
{
    if (!progress)
        progress = SleDefaultProgress;
    // The first call makes the finder; later calls reset it so that positions of an earlier input
    // are forgotten.
    THistory& history = SleHistory();
    if (history)
        history->Reset();
    else
        history = THistory(new _TK::TSleCompare);
    _TK::TSleCompare& finder = *history;
    finder.SetInput(input, input + size);

    std::uint32_t position = 0;
    std::uint32_t written = 0;
    std::uint32_t flagAt = 0;  // the reserved byte of the open group
    unsigned items = 8;        // items of the open group; 8 means no group is open
    unsigned char flags = 0;
    bool open = false;
    while (position < size) {
        // A match can step over a multiple of 1024, so the callback is not asked at each one.
        if ((position & 1023) == 0) {
            unsigned char answer = progress(position, written);
            if (answer == 1)
                return 0;
            if (answer != 0)
                return SleLzssAborted;
        }
        // A full group's flag byte is filled in before the next group reserves its own byte ahead
        // of its eight items.
        if (items == 8) {
            if (open)
                output[flagAt] = flags;
            if (written >= size)
                return 0;
            flagAt = written++;
            open = true;
            items = 0;
            flags = 0;
        }
        std::uint32_t left = size - position;
        std::uint32_t maximum = left < MaxMatch ? left : MaxMatch;
        std::uint32_t length;
        const unsigned char* match = finder.FindMatch(input + position, maximum, length);
        if (length < MinMatch) {
            if (written >= size)
                return 0;
            output[written++] = input[position];
            ++position;
        } else {
            if (size - written < 2)
                return 0;
            // Bit i of the flag byte marks item i of the group as a match.
            flags |= static_cast<unsigned char>(1u << items);
            std::uint32_t distance = std::uint32_t(input + position - match);
            // Example: distance 5 and length 7 give code (4 << 4) | 4 = 0x44, written low byte
            // first as 0x44 0x00. Distances up to 4096 fit the upper twelve bits.
            std::uint32_t code = (distance - 1) << 4 | (length - MinMatch);
            output[written++] = static_cast<unsigned char>(code);
            output[written++] = static_cast<unsigned char>(code >> 8);
            // FindMatch filed the match's first position; its other positions are filed here
            // without a search, since the finder needs each position filed once and in order.
            finder.Insert(input + position + 1, length - 1);
            position += length;
        }
        ++items;
    }
    if (open)
        output[flagAt] = flags;
    progress(size, written);
    return written;
}

std::uint32_t LzssDecode(const unsigned char* payload, std::uint32_t size, SleProgressFunc progress,
                         unsigned char* output, std::uint32_t capacity)
{
    if (!progress)
        progress = SleDefaultProgress;
    if (size == 0) {
        progress(0, 0);
        return 0;
    }
    std::uint32_t consumed = 0;
    std::uint32_t produced = 0;
    unsigned flags = 0;
    unsigned items = 8;
    while (consumed < size) {
        if ((consumed & 1023) == 0 && progress(consumed, produced) == 2)
            return 0;
        if (items == 8) {
            flags = payload[consumed++];
            items = 0;
        }
        if (flags & (1u << items)) {
            if (size - consumed < 2)
                return 0;
            std::uint32_t code = std::uint32_t(payload[consumed]) | std::uint32_t(payload[consumed + 1]) << 8;
            consumed += 2;
            std::uint32_t distance = (code >> 4) + 1;
            std::uint32_t length = (code & 15) + MinMatch;
            // A match reaching before the first byte of the output can only be damage.
            if (distance > produced || length > capacity - produced)
                return 0;
            unsigned char* to = output + produced;
            const unsigned char* from = to - distance;
            // When distance is under length, source and target overlap and bytes are copied one by
            // one so freshly produced bytes are copied again: distance 1, length 5 repeats the
            // last byte five times.
            if (distance >= length) {
                std::memcpy(to, from, length);
            } else {
                for (std::uint32_t k = 0; k < length; ++k)
                    to[k] = from[k];
            }
            produced += length;
        } else {
            // A flag byte with nothing after it announces a literal that is missing.
            if (consumed == size || produced == capacity)
                return 0;
            output[produced++] = payload[consumed++];
        }
        ++items;
    }
    // A set flag bit beyond the last item announced a match that is missing.
    if (items < 8 && (flags >> items) != 0)
        return 0;
    progress(size, produced);
    return produced;
}

bool SleCompress(const unsigned char* input, std::uint32_t size, unsigned char* output,
                 std::uint32_t& blockSize, SleProgressFunc progress)
{
    // Method 0 stores the input as is; inputs of three bytes or fewer are always stored.
    unsigned char method = 0;
    std::uint32_t payload = size;
    if (size > 3) {
        // The encoder writes straight into the payload area; its result never exceeds size, so it
        // fits there.
        std::uint32_t packed = LzssEncode(input, size, output + SleHeaderSize, progress);
        if (packed == SleLzssAborted)
            return false;
        if (packed != 0) {
            method = 1;
            payload = packed;
        }
    }
    if (method == 0 && size != 0)
        std::memcpy(output + SleHeaderSize, input, size);
    // Header: total length at 0, magic at 4, method at 7, unpacked size at 8.
    PutU32(output, payload + SleHeaderSize);
    std::memcpy(output + 4, Magic, 3);
    output[7] = method;
    PutU32(output + 8, size);
    blockSize = payload + SleHeaderSize;
    return true;
}

bool SleReadHeader(const unsigned char* block, std::uint32_t blockSize, std::uint32_t& unpackedSize)
{
    if (blockSize < SleHeaderSize)
        return false;
    if (GetU32(block) != blockSize)
        return false;
    if (std::memcmp(block + 4, Magic, 3) != 0)
        return false;
    unpackedSize = GetU32(block + 8);
    switch (block[7]) {
    case 0:
        // Added in 64 bits so an unpacked size near 2^32 cannot wrap around and pass.
        return std::uint64_t(unpackedSize) + SleHeaderSize == blockSize;
    case 1:
        return true;
    default:
        return false;
    }
}

bool SleDecompress(const unsigned char* block, std::uint32_t blockSize, unsigned char* output,
                   SleProgressFunc progress)
{
    if (blockSize < SleHeaderSize)
        throw _TK::ADomainError();
    std::uint32_t unpacked = GetU32(block + 8);
    if (block[7] == 0) {
        // The header check should have caught a short block; never read past it all the same.
        if (std::uint64_t(unpacked) + SleHeaderSize > blockSize)
            return false;
        if (unpacked != 0)
            std::memcpy(output, block + SleHeaderSize, unpacked);
        return true;
    }
    // The unpacked size from the header bounds the output, so damaged data stops at the buffer's
    // end.
    std::uint32_t produced = LzssDecode(block + SleHeaderSize, blockSize - SleHeaderSize, progress, output, unpacked);
    if (produced == 0)
        return false;
    return produced == unpacked;
}
