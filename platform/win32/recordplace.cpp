#include "platform/win32/recordplace.h"
#include "platform/win32/decimal.h"
#include "platform/win32/fileattributes.h"
#include "platform/win32/saverecord.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <vector>

namespace w32 {

namespace {

// Within a record's 4000 bytes, beside the longest text a save writes.
constexpr std::size_t kLongestPlace = 2048;

// Whether the folder a record's place names is gone.
bool Gone(std::string_view place)
{
    const std::size_t space = place.find(' ');
    if (space == std::string_view::npos || space + 1 >= place.size() || place[space + 1] != '/')
        return false;
    dev_t device = 0;
    if (!ReadDecimal(place.substr(0, space), device))
        return false;
    std::string path(place.substr(space + 1));
    struct stat st;
    for (bool first = true; !path.empty(); first = false) {
        if (::lstat(path.c_str(), &st) == 0)
            return !first && st.st_dev == device;
        if (errno != ENOENT && errno != ENOTDIR)
            return false;
        path.resize(path.rfind('/'));
    }
    return false;
}

} // namespace

std::string RecordPlace(int folder, const std::string& path, const std::string& name)
{
    struct stat st;
    if (folder < 0 || ::fstat(folder, &st) != 0)
        return {};
    std::string where = path;
    if (where.empty()) {
        char read[kLongestPlace];
        const ssize_t n = ::readlink(AFdPath(folder).text, read, sizeof read);
        if (n > 0 && read[0] == '/')
            where.assign(read, static_cast<std::size_t>(n));
    }
    if (where.empty() || where.size() + name.size() + 32 > kLongestPlace)
        return {};
    return std::to_string(st.st_dev) + ' ' + where + '/' + name + '\0';
}

void RemoveOrphanRecords(int records, const std::string& own)
{
    // Read from the descriptor held, without a stream of its own: every record a save keeps costs this.
    std::vector<std::string> names;
    alignas(dirent64) char buffer[4096];
    ssize_t n = ::lseek(records, 0, SEEK_SET) == 0 ? ::getdents64(records, buffer, sizeof buffer) : -1;
    for (; n > 0; n = ::getdents64(records, buffer, sizeof buffer))
        for (ssize_t at = 0; at < n;) {
            const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
            at += entry->d_reclen;
            if ((entry->d_type == DT_REG || entry->d_type == DT_UNKNOWN) && entry->d_name[0] != '.' &&
                entry->d_name != own)
                names.emplace_back(entry->d_name);
        }
    for (const std::string& name : names) {
        std::string text;
        AFd held;
        if (!ASaveRecord::ReadStale(name, text, held))
            continue;
        // The place follows the text as a record holds it: the text's length in decimal, a line break, the text.
        char place[kLongestPlace];
        const off_t at = static_cast<off_t>(std::to_string(text.size()).size() + 1 + text.size());
        const ssize_t got = ::pread(held.Get(), place, sizeof place, at);
        const std::string_view after(place, got > 0 ? static_cast<std::size_t>(got) : 0);
        const std::size_t zero = after.find('\0');
        if (zero != std::string_view::npos && Gone(after.substr(0, zero)))
            ASaveRecord::RemoveStale(name, held);
    }
}

} // namespace w32
