// File names: _TK::ABasicFileName (AFileName = <259,92,46,0>), a Shift-JIS path that normalises itself
// on construction (one leading "\" kept from a run, trailing "\" dropped, at most 258 bytes, else the
// empty name), its split and join operations, ComparePathNames and the list AFileNames whose Sort()
// orders paths component by component. Separator searches step over double-byte characters.
#pragma once

#include "lib/Containers.h"
#include "lib/Mstring.h"
#include "platform/win32/wintypes.h"

#include <cstddef>

namespace _TK {

// Limit: text of Limit bytes or more gives the empty name. Separator and ExtensionMark are byte values
// ("\" and "."); the fourth argument has no effect.
template <size_t Limit, char Separator, char ExtensionMark, int Reserved>
class ABasicFileName {
public:
    ABasicFileName() = default;
    ABasicFileName(const char* text);
    ABasicFileName(const AMString& text);
    ABasicFileName(const char* text, size_t count);
    ABasicFileName(const ABasicFileName&) = default; // copies without normalising again
    ABasicFileName(ABasicFileName&&) noexcept = default;
    ABasicFileName& operator=(const ABasicFileName&) = default;
    ABasicFileName& operator=(ABasicFileName&&) noexcept = default;
    ~ABasicFileName() = default;

    const AMString& Text() const noexcept { return text_; }
    const char* CStr() const noexcept { return text_.CStr(); }
    size_t Length() const noexcept { return text_.Length(); }
    bool Empty() const noexcept { return text_.Length() == 0; }

    // The module's full path in Windows form (module 0: the program); the empty name on failure.
    static ABasicFileName ModuleFileName(HMODULE module);
    // The folder part of ModuleFileName; the empty name on failure.
    static ABasicFileName ModuleDirectory(HMODULE module);

    ABasicFileName Head() const;
    ABasicFileName Tail() const;
    ABasicFileName Directory() const;
    ABasicFileName Name() const;

    // Joins a folder with a relative name whose leading "." and ".." components are consumed.
    static ABasicFileName Combine(const ABasicFileName& folder, const ABasicFileName& relative);

    // Same length and equal without ASCII case (double-byte characters byte for byte).
    bool operator==(const ABasicFileName& other) const;

private:
    void Normalise(const char* text, size_t count);

    AMString text_;
};

} // namespace _TK

using AFileName = _TK::ABasicFileName<259, 92, 46, 0>;
using AFileNames = _TK::_CLi<AFileName>;

// Negative, 0 or positive. A folder's own files sort before the contents of its subfolders and a
// folder's path before the paths inside it; otherwise components order by CompareNoCaseN.
int ComparePathNames(const AFileName& a, const AFileName& b);

namespace _TK {
// AFileNames::Sort() orders by ComparePathNames.
template <>
struct ListCompare<AFileName> {
    int operator()(const AFileName& a, const AFileName& b) const { return ::ComparePathNames(a, b); }
};
} // namespace _TK
