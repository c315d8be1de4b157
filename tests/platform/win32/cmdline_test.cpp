/*
 * Checks how InitCommandLine turns process arguments into a Windows-style command line. A fresh
 * folder becomes drive T, the module name is overridden and the current folder moves into its sub
 * folder, so relative arguments resolve there; each step is undone at the end.
 */
#include "platform/win32/cmdline.h"
#include "platform/win32/drives.h"
#include "platform/win32/module.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

TEST(CommandLineText, ArgumentsBecomeAbsoluteDriveLetterNames)
{
    char tmpl[] = "/tmp/gp-cmd-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    const fs::path dir = tmpl;
    fs::create_directory(dir / "sub");
    ::setenv("GLIMMERPRESS_DRIVES", (std::string("T=") + tmpl).c_str(), 1);
    // Rereads the variable so T is mapped before any argument is converted.
    w32::ReloadDriveTable();
    w32::OverrideModuleFileName("T:\\bin\\glimmerpress");
    const fs::path before = fs::current_path();
    fs::current_path(dir / "sub");

    const std::string absolute = (dir / "abs.bmp").string();
    const char* argv[] = {
        "./glimmerpress",
        "a.jpg",
        "../my pics/b c.jpg",
        "\xe5\x86\x99\xe7\x9c\x9f.jpg", // 写真.jpg
        "tab\tname.jpg",                // a control byte: left out
        "what?.jpg",                    // "?" would end a name: left out
        "",
        absolute.c_str(),
    };
    w32::InitCommandLine(int(std::size(argv)), const_cast<char**>(argv));
    // The program name is quoted, a.jpg gains the sub folder, the name with spaces is quoted, and
    // the empty argument leaves nothing behind.
    EXPECT_STREQ(GetCommandLineA(), "\"T:\\bin\\glimmerpress\" T:\\sub\\a.jpg \"T:\\my pics\\b c.jpg\" "
                                    "T:\\sub\\\x8e\xca\x90\x5e.jpg T:\\abs.bmp");
    EXPECT_EQ(w32::DroppedArguments(), (std::vector<std::string>{"tab\tname.jpg", "what?.jpg"}));

    fs::current_path(before);
    w32::OverrideModuleFileName(nullptr);
    ::unsetenv("GLIMMERPRESS_DRIVES");
    w32::ReloadDriveTable();
    fs::remove_all(dir);
}

} // namespace
