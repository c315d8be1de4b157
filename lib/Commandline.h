// The command line as typed elements, and the file names found in it by their drive letters.
#pragma once

#include "lib/Containers.h"
#include "lib/Filename.h"
#include "lib/Mstring.h"

#include <cstdint>

namespace _TK {

enum TCommandToken : unsigned char {
    ctNone = 0,   // a byte that no rule accepts where it stands
    ctEnd = 1,    // the terminating zero byte
    ctBlanks = 2, // one or more 0x20
    ctWord = 3,
    ctQuoted = 4, // a double-quoted text; its element keeps the text without the quotes
};

struct TCommandElement {
    TCommandToken kind;
    AMString text;
};

class ACommandLine {
public:
    // The process's command line (GetCommandLineA).
    ACommandLine();
    // A zero-terminated Shift-JIS text.
    explicit ACommandLine(const char* text);

    // Empties `names`, appends the file names of the command line and returns their number.
    uint32_t GetFileNames(AFileNames& names) const;

    const AFileName& ProgramPath() const { return programPath_; }
    const _CLi<TCommandElement>& Elements() const { return elements_; }

private:
    void Parse(const char* text);
    void CleanUp();

    AFileName programPath_;
    _CLi<TCommandElement> elements_;
};

} // namespace _TK
