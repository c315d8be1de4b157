// The drive table and the translation of paths between the program's Windows form (drive letter and
// colon, "\" separators, at most 258 bytes, Shift-JIS) and POSIX paths (UTF-8).
//
// By default Z: is the root "/" and no other letter is mapped. GLIMMERPRESS_DRIVES ("T=/tmp/x;C=/srv")
// adds or replaces letters; an entry with an empty folder ("Z=") removes a letter.
#pragma once

#include <string>
#include <string_view>

namespace w32 {

// The longest Windows-form path the program handles, in bytes.
constexpr size_t kMaxWindowsPath = 258;

// The folder a drive letter (either case) stands for, or "" when the letter is not mapped.
std::string DriveRoot(char letter);

// Reads GLIMMERPRESS_DRIVES again (the table is otherwise read once, on first use).
void ReloadDriveTable();

// Windows form to POSIX. The path must start with a mapped drive letter and a colon; "X:" and "X:\"
// are the drive's root and "X:abc" is taken as "X:\abc". "." and ".." are resolved by text (".." stops
// at the drive's root), so the result never leaves the drive's folder. False, with the thread's last
// error set (ERROR_PATH_NOT_FOUND or ERROR_INVALID_NAME), when the path cannot be translated.
bool WindowsToPosix(std::string_view windowsPath, std::string& posixPath);

// POSIX to Windows form: made absolute against the current folder without resolving links, "." and
// ".." resolved by text, then expressed under the drive with the longest matching folder. False when
// no drive holds the path or the name is unrepresentable: a component holding "\", ":", "*", "?", '"',
// "<", ">", "|" or a control byte, a component that does not convert, or a result over 258 bytes.
bool PosixToWindows(std::string_view posixPath, std::string& windowsPath);

} // namespace w32
