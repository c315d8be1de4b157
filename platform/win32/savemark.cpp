#include "platform/win32/savemark.h"

#include "platform/win32/decimal.h"

namespace w32 {

namespace {

// Reads one listed file: "kind:number:size:seconds:nanoseconds", or an earlier version's number alone.
// The parts are written as signed numbers: a file number past their range is written negative, and read
// back to the same number.
bool ReadListed(std::string_view entry, AOwnFile& own)
{
    own.numberOnly = entry.find(':') == std::string_view::npos;
    if (own.numberOnly) {
        own.kind = kReplaced;
        return ReadDecimal(entry, own.ino);
    }
    if (entry.size() < 2 || (entry[0] != kTemporary && entry[0] != kReplaced) || entry[1] != ':')
        return false;
    own.kind = entry[0];
    long long parts[4];
    std::string_view rest = entry.substr(2);
    for (std::size_t part = 0; part < 4; ++part) {
        const std::size_t end = part < 3 ? rest.find(':') : rest.size();
        if (end == std::string_view::npos || !ReadDecimal(rest.substr(0, end), parts[part]))
            return false;
        rest.remove_prefix(part < 3 ? end + 1 : end);
    }
    own.ino = static_cast<ino_t>(parts[0]);
    own.size = static_cast<off_t>(parts[1]);
    own.modified = {static_cast<time_t>(parts[2]), static_cast<long>(parts[3])};
    return true;
}

} // namespace

std::string MarkValue(const std::string& leaf, const std::vector<AOwnFile>* mayGo)
{
    std::string value = leaf;
    value += '\0';
    if (!mayGo)
        return value + '*';
    for (const AOwnFile& own : *mayGo) {
        value += own.kind;
        for (long long part : {static_cast<long long>(own.ino), static_cast<long long>(own.size),
                               static_cast<long long>(own.modified.tv_sec), static_cast<long long>(own.modified.tv_nsec)})
            value += ':' + std::to_string(part);
        value += ' ';
    }
    return value;
}

AMark ParseMark(std::string_view value, const std::string& leaf)
{
    AMark mark;
    const std::size_t end = value.find('\0');
    mark.other = value.substr(0, end) != leaf;
    mark.ours = !mark.other;
    if (end == std::string_view::npos) {
        mark.earlier = true;
        return mark;
    }
    if (mark.other)
        return mark;
    std::string_view rest = value.substr(end + 1);
    mark.anything = rest == "*";
    while (!mark.anything && !rest.empty()) {
        const std::size_t space = rest.find(' ');
        AOwnFile own;
        if (!ReadListed(rest.substr(0, space), own))
            return AMark();
        mark.mayGo.push_back(own);
        rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
    }
    return mark;
}

} // namespace w32
