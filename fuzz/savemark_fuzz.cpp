// A save's mark or record, any bytes, as another account that may write the folder or a spoilt disk leaves
// it: the input is read as a folder's mark and as a record in the user's state folder. Reading never
// throws nor passes a number's range; a record gives only the text its length covers; a mark that lists
// files lists them as written again.
#include "platform/win32/fd.h"
#include "platform/win32/savemark.h"
#include "platform/win32/saverecord.h"
#include "tests/support/program_temp_dir.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const std::string kLeaf = "p.bmp";
const std::string kLetters = "AAAAAAAAAAAA";
std::string record; // its path

bool SameFiles(const std::vector<w32::AOwnFile>& a, const std::vector<w32::AOwnFile>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].kind != b[i].kind || a[i].ino != b[i].ino || a[i].size != b[i].size ||
            a[i].modified.tv_sec != b[i].modified.tv_sec || a[i].modified.tv_nsec != b[i].modified.tv_nsec)
            return false;
    return true;
}

void CheckMark(std::string_view value)
{
    const w32::AMark mark = w32::ParseMark(value, kLeaf);
    if (mark.ours && mark.other)
        std::abort();
    if (!mark.ours || mark.anything || mark.earlier)
        return;
    // Written as a save writes it (an earlier version's number alone becomes a listing of its own).
    const std::string again = w32::MarkValue(kLeaf, &mark.mayGo);
    const w32::AMark reread = w32::ParseMark(again, kLeaf);
    if (!reread.ours || reread.anything || !SameFiles(reread.mayGo, mark.mayGo))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The records lie in a state folder of the run's own, removed when the run ends.
    const std::string& folder = ProgramTempDir("gp-fuzz-savemark");
    if (folder.empty())
        std::abort();
    std::filesystem::create_directories(folder + "/glimmerpress/saves");
    ::chmod((folder + "/glimmerpress").c_str(), 0700);
    ::chmod((folder + "/glimmerpress/saves").c_str(), 0700);
    ::setenv("XDG_STATE_HOME", folder.c_str(), 1);
    record = folder + "/glimmerpress/saves/" + kLetters;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    CheckMark(input);
    // Made anew: a file cut short and written again is flushed to disk as it closes on ext4.
    ::unlink(record.c_str());
    const w32::AFd file(::open(record.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (!file || ::write(file.Get(), input.data(), input.size()) != static_cast<ssize_t>(input.size()))
        std::abort();
    std::string text;
    w32::AFd held;
    if (!w32::ASaveRecord::ReadStale(kLetters, text, held))
        return 0;
    const std::size_t start = input.find('\n') + 1;
    if (start == 0 || input.substr(start, text.size()) != text)
        std::abort();
    CheckMark(text);
    return 0;
}
