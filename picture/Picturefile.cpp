#include "picture/Picturefile.h"

#include "platform/win32/drives.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string_view>

std::string PicturePath(const APictureFileName& name)
{
    std::string path;
    if (!w32::WindowsToPosix(std::string_view(name.CStr(), name.Length()), path))
        path.clear();
    return path;
}

APictureFileWriter::~APictureFileWriter()
{
    file_.Discard();
}

bool APictureFileWriter::Failed()
{
    error_ = errno;
    file_.Discard();
    errno = error_;
    return false;
}

bool APictureFileWriter::Open(const APictureFileName& name)
{
    readOnly_ = false;
    std::string target = PicturePath(name);
    if (target.empty() || target.back() == '/') {
        errno = ENOENT;
        return Failed();
    }
    if (!file_.Find(target))
        return Failed();
    // An existing target must not have the read-only flag (the owner's write bit, which counts for root
    // too). Nothing else holds a save back: a reader keeps the old file to its end.
    if (const struct stat* st = file_.Existing(); st && !(st->st_mode & S_IWUSR)) {
        readOnly_ = true;
        errno = EACCES;
        return Failed();
    }
    return file_.Begin(0666) || Failed();
}

bool APictureFileWriter::Reserve(std::uint64_t size)
{
    const int fd = file_.Descriptor();
    if (fd < 0 || size > static_cast<std::uint64_t>(INT64_MAX)) {
        errno = fd < 0 ? EBADF : EFBIG;
        return Failed();
    }
    if (size == 0)
        return true;
    int r = ::posix_fallocate(fd, 0, static_cast<off_t>(size));
    if (r == EOPNOTSUPP || r == EINVAL)
        r = ::ftruncate(fd, static_cast<off_t>(size)) == 0 ? 0 : errno;
    errno = r;
    return r == 0 || Failed();
}

bool APictureFileWriter::Write(const void* data, std::size_t count)
{
    return file_.Write(data, count) || Failed();
}

bool APictureFileWriter::Commit()
{
    // The written length is the file's length, whatever was reserved.
    const int fd = file_.Descriptor();
    const off_t end = fd < 0 ? -1 : ::lseek(fd, 0, SEEK_CUR);
    if (fd < 0)
        errno = EBADF;
    return (end >= 0 && ::ftruncate(fd, end) == 0 && file_.Commit(true)) || Failed();
}

void APictureFileWriter::ThrowFailure() const
{
    using ARefusal = w32::AFileReplacement::ARefusal;
    using E = EPictureSaveRefused;
    if (readOnly_)
        throw E(E::readOnly);
    switch (file_.Refusal()) {
    case ARefusal::foreignLink: throw E(E::foreignLink);
    case ARefusal::notAFile: throw E(E::notAFile);
    case ARefusal::accessList: throw E(E::accessList);
    case ARefusal::changed:
        if (!file_.KeptAside().empty())
            throw E(file_.NewFileAtName() ? E::keptSaved : E::kept, file_.KeptAside());
        throw E(E::changed);
    case ARefusal::othersFile: throw E(E::othersFile);
    case ARefusal::none: break;
    }
    switch (error_) {
    case ENOSPC: case EDQUOT: case EFBIG: throw E(E::noSpace);
    case EACCES: case EPERM: case EROFS: throw E(E::noPermission);
    case ENOENT: case ENOTDIR: throw E(E::noFolder);
    case ELOOP: throw E(E::linkLoop);
    default: throw _TK::AIOError();
    }
}

void SavePictureFile(const APictureFileName& name, const void* data, std::size_t count)
{
    APictureFileWriter w;
    if (!w.Open(name) || !w.Reserve(count) || !w.Write(data, count) || !w.Commit())
        w.ThrowFailure();
}
