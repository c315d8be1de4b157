// Any command-line text: parsing and the file-name split must end without a fault.
#include "lib/Commandline.h"
#include "platform/win32/module.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool once = (w32::OverrideModuleFileName("C:\\Tools\\editor.exe"), true);
    (void)once;
    std::string text(reinterpret_cast<const char*>(data), size); // the zero byte ends it
    _TK::ACommandLine line(text.c_str());
    AFileNames names;
    line.GetFileNames(names);
    return 0;
}
