// A tiny program for the command-line tests: it starts as the real program does, from argv, and
// prints each file name that the command line gives, one per line, as Shift-JIS bytes.
#include "lib/Commandline.h"
#include "platform/win32/cmdline.h"

#include <cstdio>

int main(int argc, char** argv)
{
    w32::InitCommandLine(argc, argv);
    _TK::ACommandLine commandLine;
    AFileNames names;
    commandLine.GetFileNames(names);
    for (const AFileName& name : names)
        std::printf("%s\n", name.CStr());
    return 0;
}
