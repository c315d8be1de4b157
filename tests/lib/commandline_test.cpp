#include "lib/Commandline.h"

#include "platform/win32/drives.h"
#include "platform/win32/module.h"
#include "platform/win32/process_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using _TK::ACommandLine;

namespace {

std::vector<std::string> Names(const ACommandLine& c)
{
    AFileNames names;
    const uint32_t n = c.GetFileNames(names);
    std::vector<std::string> out;
    for (const AFileName& name : names)
        out.emplace_back(name.CStr(), name.Length());
    EXPECT_EQ(n, out.size());
    return out;
}

// Elements as "<kind>text" pieces, for example "3C:\a.bmp" "2 ".
std::vector<std::string> Elements(const ACommandLine& c)
{
    std::vector<std::string> out;
    for (const _TK::TCommandElement& e : c.Elements())
        out.push_back(std::to_string(int(e.kind)) + std::string(e.text.CStr(), e.text.Length()));
    return out;
}

class CommandLine : public ::testing::Test {
protected:
    void SetUp() override { w32::OverrideModuleFileName("C:\\Tools\\editor.exe"); } // 19 bytes
    void TearDown() override { w32::OverrideModuleFileName(nullptr); }
};

using V = std::vector<std::string>;

TEST_F(CommandLine, ElementsAndNames)
{
    struct Case {
        const char* text;
        V elements; // empty: not checked
        V names;
    } cases[] = {
        {R"("C:\Tools\editor.exe" C:\pic\a.bmp D:\b.jpg)", {R"(3C:\pic\a.bmp)", "2 ", R"(3D:\b.jpg)"},
         {R"(C:\pic\a.bmp)", R"(D:\b.jpg)"}},
        {R"("C:\Tools\editor.exe" "D:\my pics\a b.jpg")", {R"(4D:\my pics\a b.jpg)"}, {R"(D:\my pics\a b.jpg)"}},
        {R"(C:\Tools\editor.exe D:\my pics\a.jpg)", {R"(3D:\my)", "2 ", R"(3pics\a.jpg)"}, {R"(D:\my pics\a.jpg)"}},
        {R"("C:\Tools\editor.exe" C:\"my pics"\a.jpg)", {R"(3C:\)", "4my pics", R"(3\a.jpg)"}, {R"(C:\my pics\a.jpg)"}},
        {R"(C:\Tools\editor.exe readme)", {"3readme"}, {}},
        {R"(C:\Tools\editor.exe foo C:\a.bmp)", {}, {"foo", R"(C:\a.bmp)"}},
        {R"(C:\Tools\editor.exe C:\a.bmpD:\b.bmp)", {}, {R"(C:\a.bmp)", R"(D:\b.bmp)"}},
        {R"(C:\Tools\editor.exe  C:\a.bmp)", {R"(3C:\a.bmp)"}, {R"(C:\a.bmp)"}},
        {R"("C:\Tools\editor.exe" "" C:\a.bmp)", {"2 ", R"(3C:\a.bmp)"}, {R"(C:\a.bmp)"}},
        {R"("C:\Tools\editor.exe"C:\a.bmp)", {R"(3C:\a.bmp)"}, {R"(C:\a.bmp)"}},
        {R"(editor C:\a.bmp)", {}, {}}, // 6 + 1 + 8 bytes stay below the program path's 19
        {R"(C:\Tools\editor.exe C:\a?b.jpg)", {}, {R"(C:\a)", "b.jpg"}}, // "?" ends a name as well
        {"C:\\Tools\\editor.exe C:\\\x95\x5c.jpg", {}, {"C:\\\x95\x5c.jpg"}}, // trail byte 5C kept
        {"", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ACommandLine line(c.text);
        if (!c.elements.empty()) {
            EXPECT_EQ(Elements(line), c.elements);
        }
        EXPECT_EQ(Names(line), c.names);
        EXPECT_STREQ(line.ProgramPath().CStr(), "C:\\Tools\\editor.exe");
    }
}

TEST_F(CommandLine, AByteNoRuleAcceptsEmptiesEverything)
{
    const char* texts[] = {
        "\"C:\\Tools\\editor.exe\"\tC:\\a.bmp", // a tab instead of a blank
        "\"C:\\Tools\\editor.exe\" \"C:\\a.bmp", // a quote never closed
        "C:\\Tools\\editor.exe C:\\a\x01.bmp",
        "C:\\Tools\\editor.exe C:\\a\x7f.bmp",
        "C:\\Tools\\editor.exe C:\\a\x80.bmp",
        "C:\\Tools\\editor.exe C:\\a\xa0.bmp",
        "C:\\Tools\\editor.exe C:\\a\xf0\x40.bmp",
        "C:\\Tools\\editor.exe C:\\a\x81 .bmp", // a lead byte without its trail byte
        "C:\\Tools\\editor.exe C:\\a\x81",
        "C:\\Tools\\editor.exe \"C:\\a\x81\"",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        ACommandLine line(text);
        EXPECT_TRUE(line.Elements().empty());
        EXPECT_TRUE(Names(line).empty());
    }
}

TEST_F(CommandLine, AnOverLongPieceGivesAnEmptyNameThatIsStillCounted)
{
    const std::string text = "C:\\Tools\\editor.exe C:\\" + std::string(300, 'a') + " D:\\b.jpg";
    EXPECT_EQ(Names(ACommandLine(text.c_str())), (V{"", "D:\\b.jpg"}));
}

// The probe program is started with real argv; the layer turns them into drive-letter names.
TEST(CommandLineStart, ShellNamesReachTheProgramAsDriveLetterNames)
{
    char tmpl[] = "/tmp/gp-start-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    const fs::path dir = tmpl;
    fs::create_directory(dir / "sub");
    const std::string out = (dir / "out.txt").string();

    const std::string sub = (dir / "sub").string();
    const auto outputs = [&](posix_spawn_file_actions_t& actions) {
        posix_spawn_file_actions_addchdir_np(&actions, sub.c_str());
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    };
    const pid_t pid =
        testproc::Start({GP_CMDLINE_PROBE, "a.jpg", "../my pics/b c.jpg", "\xe5\x86\x99\xe7\x9c\x9f.jpg", "x\ty.jpg"},
                        {{"GLIMMERPRESS_DRIVES", std::string("T=") + tmpl}}, outputs);
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    std::string printed;
    if (FILE* f = std::fopen(out.c_str(), "rb")) {
        char buf[1024];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
            printed.append(buf, n);
        std::fclose(f);
    }
    fs::remove_all(dir);
    // In command-line order; the name with a tab was left out by the layer.
    EXPECT_EQ(printed, "T:\\sub\\a.jpg\n"
                       "T:\\my pics\\b c.jpg\n"
                       "T:\\sub\\\x8e\xca\x90\x5e.jpg\n");
}

} // namespace
