// The toolkit's byte streams: an abstract stream, a read-only file stream over a POSIX descriptor and a
// growable memory stream. The file stream is what the picture reader opens; the memory stream carries
// encoded JPEG data before it is written to a file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

namespace Classes {

enum TSeekOrigin { soBeginning = 0, soCurrent = 1, soEnd = 2 };

// File open modes of the toolkit (only reading is used by the system).
constexpr unsigned short fmOpenRead = 0x0000;
constexpr unsigned short fmShareDenyWrite = 0x0020;

// A file stream that could not be opened (missing, no access, not a regular file).
class EFOpenError : public std::exception {};
// A read or write of a stream that failed.
class EStreamError : public std::exception {};

class TStream {
public:
    virtual ~TStream() = default;
    // Reads up to count bytes; returns the number read (0 at the end).
    virtual std::size_t Read(void* buffer, std::size_t count) = 0;
    // Writes count bytes; returns the number written.
    virtual std::size_t Write(const void* buffer, std::size_t count) = 0;
    // Moves the position; returns the new position.
    virtual std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) = 0;

    std::int64_t Position() { return Seek(0, soCurrent); }
    std::int64_t Size();
    // Reads exactly count bytes or throws EStreamError.
    void ReadBuffer(void* buffer, std::size_t count);
    // Writes exactly count bytes or throws EStreamError.
    void WriteBuffer(const void* buffer, std::size_t count);
    // Reads everything from the position to the end.
    std::vector<std::uint8_t> ReadRest();
};

class TFileStream : public TStream {
public:
    // Opens the file at a POSIX path. With fmShareDenyWrite a shared lock, where the stream can have one, keeps
    // this program's own exclusive writers out while the stream lives; a lock someone else holds never stops
    // the open. Anything but a regular file is refused like a missing one.
    TFileStream(const std::string& path, unsigned short mode);
    TFileStream(const TFileStream&) = delete;
    TFileStream& operator=(const TFileStream&) = delete;
    ~TFileStream() override;

    std::size_t Read(void* buffer, std::size_t count) override;
    std::size_t Write(const void* buffer, std::size_t count) override;
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;

private:
    int fd_ = -1;
};

class TMemoryStream : public TStream {
public:
    std::size_t Read(void* buffer, std::size_t count) override;
    std::size_t Write(const void* buffer, std::size_t count) override;
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;

    const std::uint8_t* Memory() const { return data_.data(); }
    std::size_t DataSize() const { return data_.size(); }
    void Clear();

private:
    std::vector<std::uint8_t> data_;
    std::size_t position_ = 0;
};

} // namespace Classes
