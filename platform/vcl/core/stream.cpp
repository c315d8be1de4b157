/*
 * Implements the streams. The base class builds Size, exact reads and writes and reading to the
 * end on the three virtual calls Read, Write and Seek. The file stream owns a read-only POSIX
 * descriptor and closes it on destruction. The memory stream keeps a byte vector and a position
 * that may lie past its end.
 */
#include "platform/vcl/core/stream.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

namespace Classes {

std::int64_t TStream::Size()
{
    // Finds the end by seeking there, then puts the position back where it was.
    std::int64_t here = Seek(0, soCurrent);
    std::int64_t end = Seek(0, soEnd);
    Seek(here, soBeginning);
    return end;
}

void TStream::ReadBuffer(void* buffer, std::size_t count)
{
    auto* p = static_cast<std::uint8_t*>(buffer);
    while (count > 0) {
        std::size_t n = Read(p, count);
        // Read returning 0 before count bytes arrived means the data ended early.
        if (n == 0)
            throw EStreamError();
        p += n;
        count -= n;
    }
}

void TStream::WriteBuffer(const void* buffer, std::size_t count)
{
    // The whole count must go in one Write call. TFileStream::Write returns 0, so this throws on a
    // file stream whenever count is above 0.
    if (Write(buffer, count) != count)
        throw EStreamError();
}

std::vector<std::uint8_t> TStream::ReadRest()
{
    std::int64_t here = Position();
    std::int64_t size = Size();
    std::vector<std::uint8_t> out;
    if (size > here) {
        // Sizes above half the address range are refused as bad_alloc before resize is tried.
        if (static_cast<std::uint64_t>(size - here) > std::numeric_limits<std::size_t>::max() / 2)
            throw std::bad_alloc();
        out.resize(static_cast<std::size_t>(size - here));
        std::size_t got = 0;
        while (got < out.size()) {
            std::size_t n = Read(out.data() + got, out.size() - got);
            if (n == 0)
                break;
            got += n;
        }
        out.resize(got); // the file may have shrunk meanwhile
    }
    return out;
}

TFileStream::TFileStream(const std::string& path, unsigned short mode)
{
    // Only the read-only access mode, the low two bits 0, is accepted.
    if (path.empty() || (mode & 3) != fmOpenRead)
        throw EFOpenError();
    // O_NONBLOCK keeps the open from waiting on a FIFO or device. It is cleared below once the
    // file is known to be regular.
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd_ < 0)
        throw EFOpenError();
    struct stat st;
    bool ok = ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode);
    // The shared lock keeps this program's own exclusive writers out while the stream lives. Any account that
    // can read the file can lock it too, so a lock refused decides nothing: the stream reads the file it
    // opened (a save puts a new file at the name rather than writing into this one).
    if (ok && (mode & fmShareDenyWrite))
        (void)::flock(fd_, LOCK_SH | LOCK_NB);
    if (ok) {
        int flags = ::fcntl(fd_, F_GETFL);
        ok = flags >= 0 && ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK) == 0;
    }
    // Every failed check closes the descriptor here, because the destructor does not run when a
    // constructor throws.
    if (!ok) {
        ::close(fd_);
        fd_ = -1;
        throw EFOpenError();
    }
}

TFileStream::~TFileStream()
{
    if (fd_ >= 0)
        ::close(fd_);
}

std::size_t TFileStream::Read(void* buffer, std::size_t count)
{
    for (;;) {
        ssize_t n = ::read(fd_, buffer, count);
        if (n >= 0)
            return static_cast<std::size_t>(n);
        // A read interrupted by a signal is retried; other errors throw.
        if (errno != EINTR)
            throw EStreamError();
    }
}

std::size_t TFileStream::Write(const void*, std::size_t)
{
    return 0; // opened for reading only
}

std::int64_t TFileStream::Seek(std::int64_t offset, TSeekOrigin origin)
{
    int whence = origin == soBeginning ? SEEK_SET : origin == soCurrent ? SEEK_CUR : SEEK_END;
    off_t r = ::lseek(fd_, static_cast<off_t>(offset), whence);
    if (r < 0)
        throw EStreamError();
    return r;
}

std::size_t TMemoryStream::Read(void* buffer, std::size_t count)
{
    // After a Seek past the end, reading there gives 0.
    if (position_ >= data_.size())
        return 0;
    std::size_t n = std::min(count, data_.size() - position_);
    std::memcpy(buffer, data_.data() + position_, n);
    position_ += n;
    return n;
}

std::size_t TMemoryStream::Write(const void* buffer, std::size_t count)
{
    if (count == 0)
        return 0;
    // Writing past the end grows the vector, and resize zero-fills any gap between the old end and
    // the position.
    if (position_ + count > data_.size())
        data_.resize(position_ + count);
    std::memcpy(data_.data() + position_, buffer, count);
    position_ += count;
    return count;
}

std::int64_t TMemoryStream::Seek(std::int64_t offset, TSeekOrigin origin)
{
    std::int64_t base = origin == soBeginning ? 0
                        : origin == soCurrent ? static_cast<std::int64_t>(position_)
                                              : static_cast<std::int64_t>(data_.size());
    std::int64_t to = base + offset;
    // Targets past the end are allowed: with 10 bytes, Seek(-4, soEnd) gives 6 and Seek(5, soEnd)
    // gives 15.
    if (to < 0)
        throw EStreamError();
    position_ = static_cast<std::size_t>(to);
    return to;
}

void TMemoryStream::Clear()
{
    data_.clear();
    position_ = 0;
}

} // namespace Classes
