// The registry calls the library uses, over our own store: one text file per root.
//
// HKEY_CURRENT_USER lives in $XDG_CONFIG_HOME/glimmerpress/user.reg (or ~/.config/...),
// HKEY_LOCAL_MACHINE in machine.reg beside it; GLIMMERPRESS_REGISTRY names another folder for both.
// Key and value names compare without ASCII case (double-byte characters byte for byte) and keep the
// spelling they were created with; values keep their type and their exact bytes. The file is read
// when first needed and again only when another process replaced it. Changes are taken in memory at
// once and written in batches: when the last open handle that leads to a changed key closes (a change
// that no open handle leads to at once), at the latest at WriteSettings, which the GUI layer calls at each
// turn of its event loop, and when the program ends normally. A batch is written under an flock on a lock
// file beside the store, made again on what the file holds then (so that what other processes wrote
// meanwhile stays), to a temporary file that then replaces the store with its mode and owner (a store kept
// as a symbolic link: the file it leads to, so that the link stays). A batch that cannot be written (a
// read-only folder, a folder that would have to be made in a folder not the running account's own, as in
// another account's home when run with its HOME, a full disk, a text beyond the 16 MiB that is ever read,
// no memory left) is said once on stderr, this run's settings are kept in memory, and the batch is tried
// again with the next batch, at the event loop's turn once a pause has passed (a second after the first
// failure, doubled at each failure in a row up to 64 seconds; the GUI layer wakes the loop for it) and when
// the program ends. A value that another process wrote meanwhile is not undone by this run's older change of
// it, unless that process set it back to the very value the change replaced between two reads of this run:
// the file keeps no history of a name, so that cannot be told from a name left alone. Writing a batch never throws, so a close or the program's end
// never fails for it. Paths and names are bounded as in the store we stand in for: 512 levels of keys, 255
// characters a key name, 16,383 a value name.
// A store that is refused (not a regular file, larger than we ever write, unparsable, beyond those
// bounds, a link that leads nowhere or in a loop) is renamed aside under the first free name of
// "user.reg.damaged", "user.reg.damaged.2", ... and the root starts empty; it is opened without waiting,
// so a FIFO in its place holds nothing up. A refused store that cannot be renamed aside stays where it is
// and the root refuses every change meanwhile. A store that cannot be read just now (no descriptor or
// memory left, an I/O error, no permission) stays where it is untouched: at the run's first look the run has
// the defaults, its changes in memory only, and says so once; when another process replaced a store this run
// had read, the settings read before stay and the next call reads again. A change is made whole or, when
// memory runs out, not at all.
#pragma once

#include "platform/win32/wintypes.h"

#include <chrono>
#include <optional>

using PHKEY = HKEY*;

// Predefined roots (never closed). An opened key is a handle of the layer; 0 is none.
inline constexpr HKEY HKEY_CURRENT_USER = 0x80000001u;
inline constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002u;

// Results of the registry calls beyond the shared error codes.
inline constexpr DWORD ERROR_BAD_PATHNAME = 161;
inline constexpr DWORD ERROR_REGISTRY_IO_FAILED = 1016;
inline constexpr DWORD ERROR_KEY_DELETED = 1018;

inline constexpr DWORD REG_NONE = 0;
inline constexpr DWORD REG_SZ = 1;
inline constexpr DWORD REG_BINARY = 3;
inline constexpr DWORD REG_DWORD = 4;

inline constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
inline constexpr DWORD REG_CREATED_NEW_KEY = 1;
inline constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// Access masks are accepted and not enforced: the store belongs to the user.
inline constexpr DWORD KEY_READ = 0x20019;
inline constexpr DWORD KEY_WRITE = 0x20006;
inline constexpr DWORD KEY_ALL_ACCESS = 0xF003F;

// Opens an existing key below `key` (an empty or null sub-key opens `key` itself). A path beyond the
// bounds gives ERROR_BAD_PATHNAME, here and wherever a sub-key is named.
LONG RegOpenKeyExA(HKEY key, const char* subKey, DWORD options, DWORD access, PHKEY result);

// Opens or creates a key and every missing parent. `keyClass`, `security` are ignored.
LONG RegCreateKeyExA(HKEY key, const char* subKey, DWORD reserved, char* keyClass, DWORD options,
                     DWORD access, void* security, PHKEY result, DWORD* disposition);

// Reads a value. With `data` null only the size is told. A buffer smaller than the value gives
// ERROR_MORE_DATA with the needed size in *size and leaves the buffer untouched.
LONG RegQueryValueExA(HKEY key, const char* valueName, DWORD* reserved, DWORD* type, BYTE* data,
                      DWORD* size);

// Stores exactly `size` bytes of `data` (a string is kept with or without its zero, as given). A name
// beyond the bound gives ERROR_INVALID_PARAMETER.
LONG RegSetValueExA(HKEY key, const char* valueName, DWORD reserved, DWORD type, const BYTE* data,
                    DWORD size);

// Deletes a key without sub-keys (a key with sub-keys gives ERROR_ACCESS_DENIED).
LONG RegDeleteKeyA(HKEY key, const char* subKey);

LONG RegDeleteValueA(HKEY key, const char* valueName);

LONG RegCloseKey(HKEY key);

namespace w32 {

// Whether a settings file set aside is told on stderr (on by default). Off for a tool that feeds the store
// damaged files by the thousand (the fuzz target).
void SetStoreNotices(bool on);

// Writes every change that waits to be written. The GUI layer calls it at each turn of its event loop; a batch
// that failed is tried again there only once its pause has passed.
void WriteSettings();

// When WriteSettings next tries a batch that failed: the GUI layer wakes its event loop then, so that an idle
// program writes it too. None when no failed batch waits.
std::optional<std::chrono::steady_clock::time_point> SettingsRetryAt();

} // namespace w32
