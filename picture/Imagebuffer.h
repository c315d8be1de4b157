// Picture states: AImageBuffer holds one picture, either as a shared 32-bit bitmap or, by the process-wide
// memory mode, in a swap file of its own ("KRD": a 13-byte header, then the pixels raw or as one SLE block
// of red, green and blue delta planes). A state never changes after construction, apart from the colour
// mode refreshed from its swap file.
#pragma once

#include "lib/Containers.h"
#include "lib/Filename.h"
#include "lib/Files.h"
#include "picture/Adib.h"
#include "picture/Colormode.h"

#include <cstdint>
#include <exception>

// How picture states hold their pixels, set once at start before the first state exists: 1 raw swap
// files, 2 compressed swap files, 0 and every other value in memory.
extern int TMemoryMode;

// Sets TMemoryMode, and with it the pixel allocator's reuse of released picture memory: on in memory mode,
// where speed was chosen over memory, off in the swap modes.
void SetMemoryMode(int mode);

// A failure of the picture store's own memory management (its swap files). No text of its own.
class AKrdError : public std::exception {};

class AImageBuffer {
public:
    // In memory mode the state shares the bitmap; in the swap modes it writes the bitmap and the colour
    // mode to a new temporary file and keeps no bitmap. std::bad_alloc passes on; any other failure is
    // AKrdError. A failed construction leaves no file behind.
    AImageBuffer(const PMemBitmap& source, std::uint8_t mode);
    ~AImageBuffer();
    AImageBuffer(const AImageBuffer&) = delete;
    AImageBuffer& operator=(const AImageBuffer&) = delete;

    // In memory mode the held bitmap itself (the same object at every call). In the swap modes a new
    // bitmap read from the swap file at every call, which also refreshes colorMode; std::bad_alloc
    // passes on, any other failure is AKrdError and leaves the state as it was.
    PMemBitmap GetBitmap();

    std::int32_t width;
    std::int32_t height;
    PMemBitmap bitmap;       // empty in the swap modes
    std::uint8_t colorMode;  // a TColorMode code
    AFileName swapFileName;  // empty in memory mode

private:
    void RemoveSwapFile() noexcept;
};

using PImageBuffer = _TK::ASharedPtr<AImageBuffer>;

// Whether a colour mode is full colour or 256 grey levels: the modes whose pixels filters and tone changes
// may compute freely, where a palette mode would gain colours outside its palette.
inline bool IsFullOrGrey(std::uint8_t colorMode)
{
    return colorMode == mdFullColor || colorMode == md256Greys;
}

// The length of the fixed header of a swap file.
constexpr std::uint32_t KrdHeaderSize = 13;

// Writes a swap file, raw (13 + 4 x width x height bytes) or compressed, through a file already open for
// writing, and closes it. _TK::AIOError when the file is not open for writing or cannot be sized or
// written.
void WriteKrdFile(_TK::AFilePtr& file, const PMemBitmap& source, std::uint8_t mode, bool compressed);

// Reads a swap file into the bitmap (sized to the stored width and height) and stores its colour mode
// through mode. _TK::AIOError when the file cannot be read whole; _TK::ALogicError for a file that is
// not a sound swap file (bad magic or mode byte, sizes out of range, a raw length other than the
// stored size, a compressed block that is damaged or does not hold exactly three planes).
void ReadKrdFile(const AFileName& name, PMemBitmap& destination, std::uint8_t* mode);

// The system's temporary folder, without a final "\"; empty when it cannot be had.
AFileName GetTempDirectory();

// A new empty file with a unique name made from the prefix in folder (the temporary folder when folder
// is empty), created with mkstemp and readable by its owner only: its full name, empty on failure. The
// folder must be ours or root's, and carry the sticky bit if others may write into it.
AFileName CreateTempFileName(const AFileName& folder, const char* prefix);

// The same, with the new file left open in file for reading and writing (closed on failure), so that it
// is written through the handle that made it and never reopened by its name.
AFileName CreateTempFile(const AFileName& folder, const char* prefix, _TK::AFilePtr& file);
