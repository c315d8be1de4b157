/*
 * Produces, once, the Windows-style command line text that GetCommandLineA returns. The text is
 * built from main's arguments when InitCommandLine runs first, and from /proc/self/cmdline
 * otherwise. Build quotes the program's own path, then adds each argument that PosixToWindows
 * accepts. The rest are reported on stderr and, when non-empty, kept in gDropped, which each Build
 * clears so it matches the latest text.
 */
#include "platform/win32/cmdline.h"

#include "platform/win32/drives.h"
#include "platform/win32/module.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

// GetCommandLineA hands out a pointer into this string, which stays valid only until the text is
// built again.
std::optional<std::string> gCommandLine;
std::vector<std::string> gDropped;

std::string Build(const std::vector<std::string>& args)
{
    gDropped.clear();
    char module[MAX_PATH] = {};
    const DWORD n = GetModuleFileNameA(nullptr, module, MAX_PATH);
    std::string text = "\"";
    // A path too long for a file name would not be recognised, and so not removed, by the parser:
    // it stands as an empty quoted text instead, which the parser drops.
    if (n > 0 && n <= w32::kMaxWindowsPath)
        text += module;
    text += '"';
    // Starts at 1 because argv[0] is replaced by the module path above; with Z: as "/", the
    // argument "/tmp/a b" adds a blank and "Z:\tmp\a b" in quotes.
    for (size_t i = 1; i < args.size(); ++i) {
        std::string name;
        if (args[i].empty() || !w32::PosixToWindows(args[i], name)) {
            std::fprintf(stderr, "glimmerpress: the argument \"%s\" has no drive-letter form and is ignored\n",
                         args[i].c_str());
            // An empty argument is reported but not kept in the dropped list.
            if (!args[i].empty())
                gDropped.push_back(args[i]);
            continue;
        }
        text += ' ';
        if (name.find(' ') != std::string::npos)
            text += '"' + name + '"';
        else
            text += name;
    }
    return text;
}

// Splits the file's text at each NUL; the NUL ending the last argument adds no empty entry, since
// the loop stops at the end. An unreadable file gives no arguments, so Build yields just the
// quoted module path.
std::vector<std::string> ProcArguments()
{
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> args;
    size_t start = 0;
    while (start < all.size()) {
        size_t end = all.find('\0', start);
        if (end == std::string::npos)
            end = all.size();
        args.push_back(all.substr(start, end - start));
        start = end + 1;
    }
    return args;
}

} // namespace

void w32::InitCommandLine(int argc, char** argv)
{
    std::vector<std::string> args;
    for (int i = 0; i < argc; ++i)
        args.emplace_back(argv[i] ? argv[i] : "");
    gCommandLine = Build(args);
}

const std::vector<std::string>& w32::DroppedArguments()
{
    // Called only for its side effect, so that the dropped list comes from the same Build that
    // made the text.
    GetCommandLineA();
    return gDropped;
}

LPSTR GetCommandLineA()
{
    if (!gCommandLine)
        gCommandLine = Build(ProcArguments());
    return gCommandLine->data();
}
