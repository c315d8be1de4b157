// GetCommandLineA: the command line the program's parser expects, made from argv.
//
// The text is the program's own path in Windows form in double quotes, then for each argument a
// blank and the argument as an absolute Windows-form name (quoted when it holds a blank). An argument
// without a Windows form (see w32::PosixToWindows) is left out, with a line on stderr.
#pragma once

#include "platform/win32/wintypes.h"

#include <string>
#include <vector>

LPSTR GetCommandLineA();

namespace w32 {
// Called by the entry point with main's arguments, before the first GetCommandLineA. Without it the
// arguments are read from /proc/self/cmdline.
void InitCommandLine(int argc, char** argv);
// The arguments left out of the command line, as given, in their order (the program reports them).
const std::vector<std::string>& DroppedArguments();
} // namespace w32
