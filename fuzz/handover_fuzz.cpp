// The receiving side of the hand-over over blocks that another process of the user could have
// written: the input's first four bytes are the block's size field, the rest its data; a sender holds
// the block and offers its data. Reading must never pass the block or crash.
#include "lib/SharedMem.h"
#include "tests/support/program_temp_dir.h"
#include "ui/services/Interproc.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The runtime folder lies in a folder of the run's own, removed when the run ends.
    const std::string& folder = ProgramTempDir("gp-fuzz-handover");
    if (folder.empty())
        std::abort();
    setenv("GLIMMERPRESS_RUNTIME_DIR", (folder + "/run").c_str(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4 || size > 70000)
        return 0;
    const HWND window = 0x5A5A;
    char name[260];
    _TK::ASharedMem<unsigned char>::BlockName(window, name);
    using Block = _TK::ASharedMem<unsigned char>;
    size_t dataBytes = size - 4;
    HKOBJECT mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                          static_cast<DWORD>(Block::headerSize + dataBytes), name);
    if (!mapping)
        std::abort();
    auto* view = static_cast<unsigned char*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0));
    _TK::ASharedBlockHeader header{1, 0, Block::OfferWord(1, Block::offered)};
    std::memcpy(&header.size, data, 4);
    std::memcpy(view, &header, sizeof header);
    if (dataBytes)
        std::memcpy(view + Block::headerSize, data + 4, dataBytes);
    AFileName received = ReceiveFileName(window);
    if (received.Length() >= 259)
        std::abort();
    UnmapViewOfFile(view);
    CloseHandle(mapping);
    return 0;
}
