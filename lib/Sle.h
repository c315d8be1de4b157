// SLE blocks: a 12-byte header (total size, the magic "SLE", the method, the unpacked size) followed
// by the bytes themselves (method 0) or by an LZSS stream with a 4096-byte window and matches of 3 to
// 18 bytes (method 1). All functions work over buffers owned by the caller.
#pragma once

#include "lib/Containers.h"
#include "lib/SleCompare.h"

#include <cstdint>

// Progress of a coder: input bytes consumed and output bytes written so far. The answer 0 goes on;
// 1 makes the encoder store the block unpacked (the decoder goes on); 2 aborts either.
typedef unsigned char (*SleProgressFunc)(std::uint32_t consumed, std::uint32_t written);

// Always answers 0; used wherever no callback is given.
unsigned char SleDefaultProgress(std::uint32_t consumed, std::uint32_t written);

// The holder of the program-wide match finder: empty until the first compression, then reused by
// every later one and released when the program ends. Compression runs on one thread only.
typedef _TK::ASharedPtr<_TK::TSleCompare> THistory;
THistory& SleHistory();

constexpr std::uint32_t SleHeaderSize = 12;
constexpr std::uint32_t SleLzssAborted = 0xFFFFFFFFu;

// Packs size bytes into one block at output, which must have room for size + 12 bytes; blockSize gets
// the block's length. False only when the callback aborted (nothing usable is in output then).
bool SleCompress(const unsigned char* input, std::uint32_t size, unsigned char* output,
                 std::uint32_t& blockSize, SleProgressFunc progress = nullptr);

// True when the header of the block is sound; unpackedSize then tells how much room SleDecompress needs.
bool SleReadHeader(const unsigned char* block, std::uint32_t blockSize, std::uint32_t& unpackedSize);

// Unpacks a block that SleReadHeader accepted into output (room for the unpacked size). True when
// exactly the unpacked size came out. A block shorter than its header raises _TK::ADomainError.
bool SleDecompress(const unsigned char* block, std::uint32_t blockSize, unsigned char* output,
                   SleProgressFunc progress = nullptr);

// The LZSS payload of size bytes, at most size bytes long: its length, 0 when it would be longer or
// the callback answered 1, SleLzssAborted when the callback aborted.
std::uint32_t LzssEncode(const unsigned char* input, std::uint32_t size, unsigned char* output,
                         SleProgressFunc progress = nullptr);

// Decodes a payload into at most capacity bytes: the number produced, 0 for damaged data or an abort.
std::uint32_t LzssDecode(const unsigned char* payload, std::uint32_t size, SleProgressFunc progress,
                         unsigned char* output, std::uint32_t capacity);
