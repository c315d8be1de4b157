/*
 * Holds a table of 26 drive letters mapped to POSIX folders and translates paths both ways with
 * it. The table is loaded from GLIMMERPRESS_DRIVES on the first DriveRoot call or on
 * ReloadDriveTable, always under its mutex. Both translators normalise paths by text with
 * Components, so links are never consulted. On failure they set the thread's last error and leave
 * the output untouched.
 */
#include "platform/win32/drives.h"

#include "platform/win32/codec.h"
#include "platform/win32/wintypes.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <unistd.h>
#include <vector>

namespace w32 {
namespace {

// Splits a POSIX path into components, resolving "." and ".." by text; ".." at the top is dropped.
std::vector<std::string> Components(std::string_view path, char separator)
{
    std::vector<std::string> parts;
    size_t i = 0;
    // The "<=" lets the text after the last separator count as a part; "/a//b/../c" splits into
    // "", "a", "", "b", "..", "c" and leaves {"a", "c"}.
    while (i <= path.size()) {
        size_t j = path.find(separator, i);
        if (j == std::string_view::npos)
            j = path.size();
        const std::string_view part = path.substr(i, j - i);
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.emplace_back(part);
        }
        i = j + 1;
    }
    return parts;
}

std::string Join(const std::vector<std::string>& parts)
{
    std::string out;
    for (const std::string& p : parts)
        out.append("/").append(p);
    // No parts means the root.
    return out.empty() ? "/" : out;
}

struct DriveTable {
    std::mutex lock;
    bool loaded = false;
    std::array<std::string, 26> roots; // "" = not mapped

    void Load()
    {
        // Cleared first, so a reload forgets letters no longer listed; Z: stays "/" unless an
        // entry replaces or removes it.
        roots = {};
        roots['Z' - 'A'] = std::string(1, '/');
        const char* env = std::getenv("GLIMMERPRESS_DRIVES");
        std::string_view entries = env ? env : "";
        while (!entries.empty()) {
            size_t end = entries.find(';');
            std::string_view entry = entries.substr(0, end);
            entries = end == std::string_view::npos ? std::string_view() : entries.substr(end + 1);
            if (entry.size() < 2 || entry[1] != '=')
                continue;
            const char letter = entry[0];
            int index = -1;
            if (letter >= 'A' && letter <= 'Z')
                index = letter - 'A';
            else if (letter >= 'a' && letter <= 'z')
                index = letter - 'a';
            const std::string_view folder = entry.substr(2);
            // A later entry for the same letter replaces an earlier one.
            if (index < 0 || (!folder.empty() && folder[0] != '/'))
                continue; // malformed entries are ignored
            // For example "T=/tmp//x/." stores "/tmp/x", and "C=/" stores "/".
            roots[size_t(index)] = folder.empty() ? std::string() : Join(Components(folder, '/'));
        }
        loaded = true;
    }
};

DriveTable& Table()
{
    static DriveTable table;
    return table;
}

bool Fail(DWORD error)
{
    SetLastError(error);
    return false;
}

bool Representable(std::string_view component)
{
    for (unsigned char c : component) {
        if (c < 0x20 || c == 0x7F)
            return false;
        switch (c) {
        case '\\': case ':': case '*': case '?': case '"': case '<': case '>': case '|':
            return false;
        default:
            break;
        }
    }
    return true;
}

} // namespace

std::string DriveRoot(char letter)
{
    int index = -1;
    if (letter >= 'A' && letter <= 'Z')
        index = letter - 'A';
    else if (letter >= 'a' && letter <= 'z')
        index = letter - 'a';
    if (index < 0)
        return std::string();
    DriveTable& t = Table();
    // Every lookup takes the lock, so a reload never interleaves with a read.
    std::lock_guard<std::mutex> guard(t.lock);
    if (!t.loaded)
        t.Load();
    return t.roots[size_t(index)];
}

void ReloadDriveTable()
{
    DriveTable& t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    t.Load();
}

bool WindowsToPosix(std::string_view windowsPath, std::string& posixPath)
{
    // A letter and colon are required, so "abc" or "\abc" fail here.
    if (windowsPath.size() < 2 || windowsPath[1] != ':')
        return Fail(ERROR_PATH_NOT_FOUND);
    const std::string root = DriveRoot(windowsPath[0]);
    if (root.empty())
        return Fail(ERROR_PATH_NOT_FOUND);
    std::string rest;
    // A NUL inside the view is refused, since such text could not reach a POSIX call whole.
    if (windowsPath.find('\0') != std::string_view::npos || !Cp932ToUtf8(windowsPath.substr(2), rest))
        return Fail(ERROR_INVALID_NAME);
    // After conversion every "\" is a real separator: a 5C trail byte became part of its character.
    for (char& c : rest)
        if (c == '\\')
            c = '/';
    const std::vector<std::string> parts = Components(rest, '/');
    // A root of "/" starts empty so the result does not begin with "//". With T: as "/tmp/x",
    // "T:..\y" keeps only {"y"} and gives "/tmp/x/y".
    std::string out = root == "/" ? std::string() : root;
    for (const std::string& p : parts)
        out.append("/").append(p);
    posixPath = out.empty() ? "/" : out;
    return true;
}

bool PosixToWindows(std::string_view posixPath, std::string& windowsPath)
{
    if (posixPath.empty() || posixPath.find('\0') != std::string_view::npos)
        return Fail(ERROR_INVALID_NAME);
    std::string absolute;
    if (posixPath[0] != '/') {
        // Starts with 4096 bytes and doubles while getcwd reports ERANGE; any other failure is
        // ERROR_PATH_NOT_FOUND.
        std::vector<char> cwd(4096);
        while (!getcwd(cwd.data(), cwd.size())) {
            if (errno != ERANGE)
                return Fail(ERROR_PATH_NOT_FOUND);
            cwd.resize(cwd.size() * 2);
        }
        absolute = std::string(cwd.data()) + "/";
    }
    absolute += posixPath;
    const std::vector<std::string> parts = Components(absolute, '/');

    // The drive whose folder is the longest leading run of components (the lowest letter on a tie).
    int best = -1;
    size_t bestDepth = 0;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const std::string root = DriveRoot(letter);
        if (root.empty())
            continue;
        const std::vector<std::string> rootParts = Components(root, '/');
        // Skips roots deeper than the path, and roots no deeper than the best so far, so on a tie
        // the earlier letter stays. With Z: as "/" and T: as "/tmp/x", "/tmp/x/y" first matches Z:
        // at depth 0, then T: wins at depth 2, giving "T:\y".
        if (rootParts.size() > parts.size() || (best >= 0 && rootParts.size() <= bestDepth))
            continue;
        bool prefix = true;
        for (size_t k = 0; k < rootParts.size() && prefix; ++k)
            prefix = rootParts[k] == parts[k];
        if (prefix) {
            best = letter - 'A';
            bestDepth = rootParts.size();
        }
    }
    if (best < 0)
        return Fail(ERROR_PATH_NOT_FOUND);

    std::string out(1, char('A' + best));
    out += ':';
    // The path is the drive's folder itself, written "X:\".
    if (bestDepth == parts.size())
        out += '\\';
    for (size_t k = bestDepth; k < parts.size(); ++k) {
        std::string cp932;
        // Each component is checked and converted alone, so no separator enters the conversion.
        if (!Representable(parts[k]) || !Utf8ToCp932(parts[k], cp932))
            return Fail(ERROR_INVALID_NAME);
        out += '\\';
        out += cp932;
    }
    // The limit is counted in CP932 bytes, after conversion.
    if (out.size() > kMaxWindowsPath)
        return Fail(ERROR_INVALID_NAME);
    windowsPath = std::move(out);
    return true;
}

} // namespace w32
