// Counts what saves get wrong in the cases where the system itself fails or another program acts during a
// save: a file put at the name that cannot go back, a folder planted where no marks prove anything, a
// file system of one owner, a kill before the save's folder is marked, FUSE and no /proc, a name that goes
// during the save, an overlay of two file systems, a kill at each system call of a save followed by the
// same user's next save, a freed number given to a file put in a killed save's folder, another account's
// file left in a killed save's folder, root saving with another account's HOME, a record whose folder went
// by hand. Built by scripts/save-faults against any version of the platform layer (it uses only
// the calls every version has); the faults come from renameat2 and fsetxattr defined here, which the
// layer linked into this program calls instead of the C library's. Run as root: it mounts file systems
// and acts as the accounts 1001 and 1002.
#include "platform/win32/filereplacement.h"
#include "killed_at_call.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using w32::AFileReplacement;
using AStep = AFileReplacement::AStep;

// Faults.
int exchangeCount = 0, failExchangeAt = 0, failExchangeErrno = 0;
std::function<void()> beforeExchange2;
bool killAtMark = false;
int markErrno = 0;

extern "C" int renameat2(int a, const char* b, int c, const char* d, unsigned flags)
{
    using F = int (*)(int, const char*, int, const char*, unsigned);
    static F real = reinterpret_cast<F>(dlsym(RTLD_NEXT, "renameat2"));
    if (flags & RENAME_EXCHANGE) {
        ++exchangeCount;
        if (exchangeCount == 2 && beforeExchange2)
            beforeExchange2();
        if (exchangeCount == failExchangeAt) {
            errno = failExchangeErrno;
            return -1;
        }
    }
    return real(a, b, c, d, flags);
}

extern "C" int fsetxattr(int fd, const char* name, const void* value, size_t size, int flags)
{
    using F = int (*)(int, const char*, const void*, size_t, int);
    static F real = reinterpret_cast<F>(dlsym(RTLD_NEXT, "fsetxattr"));
    if (std::strcmp(name, "user.glimmerpress.temporary") == 0) {
        if (killAtMark)
            ::raise(SIGKILL);
        if (markErrno) {
            errno = markErrno;
            return -1;
        }
    }
    return real(fd, name, value, size, flags);
}

void Put(const std::string& p, const std::string& t) { std::ofstream(p, std::ios::binary) << t; }
std::string Text(const std::string& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
bool Replace(const std::string& path, const std::string& text)
{
    AFileReplacement r;
    return r.Begin(path, 0666) && r.Write(text.data(), text.size()) && r.Commit(true);
}
bool AnyHolds(const std::string& dir, const std::string& text)
{
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file() && Text(e.path()) == text)
            return true;
    return false;
}
int Entries(const std::string& dir)
{
    int n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir))
        ++n;
    return n;
}
int Child(const std::function<int()>& body)
{
    const pid_t pid = fork();
    if (pid == 0)
        _exit(body());
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
int As(uid_t uid, const std::function<int()>& body)
{
    return Child([&] {
        if (setgroups(0, nullptr) || setresgid(uid, uid, uid) || setresuid(uid, uid, uid))
            return 99;
        return body();
    });
}
int Run(const std::string& cmd) { return std::system((cmd + " >/dev/null 2>&1").c_str()); }
// Each account's private state folder, where a save may keep records, under base.
std::string states;
void UseOwnState() { setenv("XDG_STATE_HOME", (states + "/" + std::to_string(geteuid())).c_str(), 1); }
// Whether a file directly in dir (not in a folder in it) holds text.
bool BesideHolds(const std::string& dir, const std::string& text)
{
    for (const auto& e : fs::directory_iterator(dir))
        if (e.is_regular_file() && Text(e.path()) == text)
            return true;
    return false;
}
void Row(const char* name, int tries, int wrong) { std::printf("%-58s %5d %5d\n", name, tries, wrong); }

std::string stepTarget;
AStep removeAt;

// Once the save has named its temporary, the other program's file beside the picture takes the picture's
// name (the save's exchange then swaps that file out, and must put it back).
void OthersFileTakesTheNameOnceNamed(const std::string& picture)
{
    stepTarget = picture;
    AFileReplacement::RunAtEachStep([](AStep s) {
        if (s == AStep::Named)
            rename((stepTarget.substr(0, stepTarget.size() - 5) + "other").c_str(), stepTarget.c_str());
    });
}

// A save of the picture during which the other program's file takes its name, killed just before the
// exchange that would put that file back. For a child process: it ends there.
void SaveKilledBeforeTheExchangeBack(const std::string& picture)
{
    OthersFileTakesTheNameOnceNamed(picture);
    exchangeCount = 0;
    beforeExchange2 = [] { raise(SIGKILL); };
    Replace(picture, "new");
}

// A save of the picture as "new" in a child process, killed as it reaches `step`.
AStep killAt;
void SaveKilledAt(AStep step, const std::string& picture)
{
    killAt = step;
    Child([&] {
        AFileReplacement::RunAtEachStep([](AStep s) {
            if (s == killAt)
                raise(SIGKILL);
        });
        Replace(picture, "new");
        return 0;
    });
}

// A fresh folder with the picture (0600) and another program's file beside it (0644).
void Lay(const std::string& d, const std::string& p, const std::string& other)
{
    fs::remove_all(d);
    fs::create_directories(d);
    Put(p, "old");
    chmod(p.c_str(), 0600);
    Put(other, "theirs");
    chmod(other.c_str(), 0644);
}

int main(int argc, char** argv)
{
    const std::string base = argc > 1 ? argv[1] : "/tmp/sv/scen";
    fs::remove_all(base);
    fs::create_directories(base);
    chmod(base.c_str(), 0755);
    const std::string d = base + "/d", p = d + "/p.bmp", other = d + "/other";
    states = base + "/states";
    fs::create_directories(states);
    chmod(states.c_str(), 0755);
    for (uid_t user : {0u, 1001u, 1002u}) {
        const std::string state = states + "/" + std::to_string(user);
        fs::create_directories(state);
        if (chown(state.c_str(), user, user) != 0 || chmod(state.c_str(), 0700) != 0)
            return 1;
    }
    UseOwnState();
    std::printf("%-58s %5s %5s\n", "case", "tries", "wrong");

    // 1. The displaced file cannot go back: the exchange back fails (EIO) / a third file fills the name.
    for (int variant = 0; variant < 2; ++variant) {
        int wrong = 0, tries = 0;
        for (int i = 0; i < 10; ++i, ++tries) {
            Lay(d, p, other);
            AFileReplacement::UseUnnamedTemporaries(i % 2 == 0);
            OthersFileTakesTheNameOnceNamed(p);
            exchangeCount = 0;
            if (variant == 0) {
                failExchangeAt = 2;
                failExchangeErrno = EIO;
            } else {
                failExchangeAt = 0;
                beforeExchange2 = [&] {
                    rename(p.c_str(), (d + "/moved").c_str());
                    Put(p, "third");
                };
            }
            Replace(p, "new");
            failExchangeAt = 0;
            beforeExchange2 = nullptr;
            AFileReplacement::RunAtEachStep(nullptr);
            const bool lost = !AnyHolds(d, variant == 0 ? "theirs" : "third") ||
                              (variant == 1 && !AnyHolds(d, "theirs"));
            wrong += lost;
        }
        Row(variant == 0 ? "1 exchange back fails (EIO): other's file lost"
                         : "1 third file fills the name: a file lost",
            tries, wrong);
    }
    // 1b. Killed before the exchange back: the next save removes the other's file.
    {
        int wrong = 0, tries = 0;
        for (int i = 0; i < 10; ++i, ++tries) {
            Lay(d, p, other);
            AFileReplacement::UseUnnamedTemporaries(i % 2 == 0);
            Child([&] {
                SaveKilledBeforeTheExchangeBack(p);
                return 0;
            });
            Replace(p, "next");
            wrong += !AnyHolds(d, "theirs");
        }
        Row("1 killed before the exchange back, next save: file lost", tries, wrong);
    }
    // 2. ramfs: a root folder with data renamed into the save folders' spelling; root's save.
    {
        const std::string r = base + "/ram";
        fs::create_directories(r);
        int wrong = 0, tries = 0;
        if (Run("mount -t ramfs ramfs " + r) == 0) {
            for (int i = 0; i < 10; ++i, ++tries) {
                Put(r + "/p", "old");
                const std::string planted = r + "/p.~glimmerpress-AAAAAAAAAAAA";
                fs::create_directories(planted);
                Put(planted + "/file", "root's data");
                AFileReplacement::UseUnnamedTemporaries(i % 2 == 0);
                Replace(r + "/p", "new");
                wrong += !AnyHolds(r, "root's data");
                fs::remove_all(planted);
            }
            Run("umount " + r);
        }
        Row("2 ramfs: planted folder with root's file, root saves: lost", tries, wrong);
    }
    // 3. exfat mounted uid=1002 umask=0: saves by root and 1001 (new and over a file).
    {
        const std::string e = base + "/ex", img = base + "/ex.img";
        fs::create_directories(e);
        int failed = 0, left = 0, tries = 0;
        if (Run("truncate -s 64M " + img + " && mkfs.exfat " + img) == 0 &&
            Run("mount -t exfat-fuse -o loop,uid=1002,gid=1002,umask=0 " + img + " " + e) == 0) {
            for (int i = 0; i < 8; ++i, ++tries) {
                const uid_t saver = i % 2 ? 1001 : 0;
                if (i % 4 < 2)
                    unlink((e + "/p").c_str());
                failed += As(saver, [&] { return Replace(e + "/p", "x") ? 0 : 1; }) != 0;
            }
            left = Entries(e) - 1;
            Run("umount " + e);
        }
        Row("3 exfat uid=1002: saves by root and 1001 failed", tries, failed);
        Row("3 exfat uid=1002: folders left behind after them", tries, left);
    }
    // 4. Killed between making the folder and marking it / the mark fails: folders left after the next save.
    for (int variant = 0; variant < 2; ++variant) {
        int wrong = 0, tries = 0;
        for (int i = 0; i < 10; ++i, ++tries) {
            fs::remove_all(d);
            fs::create_directories(d);
            Put(p, "old");
            AFileReplacement::UseUnnamedTemporaries(i % 2 == 0);
            if (variant == 0)
                Child([&] {
                    killAtMark = true;
                    Replace(p, "killed");
                    return 0;
                });
            else
                Child([&] {
                    markErrno = ENOSPC;
                    AFileReplacement::RunAtEachStep([](AStep s) {
                        if (s == AStep::Named)
                            raise(SIGKILL);
                    });
                    Replace(p, "unmarked");
                    return 0;
                });
            Replace(p, "next");
            wrong += Entries(d) != 1;
        }
        Row(variant == 0 ? "4 killed before the mark: folder left after next save"
                         : "4 mark fails (ENOSPC), killed later: folder left after next",
            tries, wrong);
    }
    // 5. bindfs: three saves at once by 1002, 30 each; and saves without /proc.
    {
        const std::string src = base + "/bsrc", b = base + "/bind";
        fs::create_directories(src);
        fs::create_directories(b);
        if (chown(src.c_str(), 1002, 1002) != 0)
            return 1;
        int failed = 0, tries = 0;
        if (Run("bindfs " + src + " " + b) == 0) {
            As(1002, [&] { return Replace(b + "/p", "first") ? 0 : 1; });
            std::vector<pid_t> pids;
            for (int k = 0; k < 3; ++k) {
                const pid_t pid = fork();
                if (pid == 0) {
                    if (setgroups(0, nullptr) || setresgid(1002, 1002, 1002) || setresuid(1002, 1002, 1002))
                        _exit(30);
                    int f = 0;
                    for (int i = 0; i < 30; ++i)
                        f += !Replace(b + "/p", "raced");
                    _exit(f);
                }
                pids.push_back(pid);
            }
            for (pid_t pid : pids) {
                int status = 0;
                waitpid(pid, &status, 0);
                failed += WIFEXITED(status) ? WEXITSTATUS(status) : 30;
                tries += 30;
            }
            Run("umount " + b);
        }
        Row("5 bindfs: three saves at once, failed", tries, failed);
        int noProc = 0;
        fs::remove_all(d);
        fs::create_directories(d);
        Put(p, "old");
        if (chown(d.c_str(), 1002, 1002) != 0 || chown(p.c_str(), 1002, 1002) != 0)
            return 1;
        for (uid_t saver : {uid_t(0), uid_t(1002)})
            noProc += Child([&] {
                if (unshare(CLONE_NEWNS) || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) ||
                    umount2("/proc", MNT_DETACH))
                    return 0; // no namespace here: not counted
                if (setgroups(0, nullptr) || setresgid(saver, saver, saver) || setresuid(saver, saver, saver))
                    return 1;
                return Replace(p, "new") ? 0 : 1;
            }) != 0;
        Row("5 without /proc: save over a file (root, owner) failed", 2, noProc);
    }
    // 6. The name removed at each step (exchange or not, named or unnamed): refused, or new file with
    // the gone file's mode (0600).
    {
        int refused = 0, oldMode = 0, tries = 0;
        stepTarget = p;
        for (bool exchanges : {true, false})
            for (bool unnamed : {true, false})
                for (AStep step : {AStep::Created, AStep::Synced, AStep::Prepared, AStep::Named}) {
                    ++tries;
                    fs::remove_all(d);
                    fs::create_directories(d);
                    Put(p, "old");
                    chmod(p.c_str(), 0600);
                    removeAt = step;
                    AFileReplacement::UseExchanges(exchanges);
                    AFileReplacement::UseUnnamedTemporaries(unnamed);
                    AFileReplacement::RunAtEachStep([](AStep s) {
                        if (s == removeAt)
                            unlink(stepTarget.c_str());
                    });
                    const bool ok = Replace(p, "new");
                    AFileReplacement::RunAtEachStep(nullptr);
                    struct stat st {};
                    refused += !ok;
                    oldMode += ok && stat(p.c_str(), &st) == 0 && (st.st_mode & 0777) == 0600;
                }
        AFileReplacement::UseExchanges(true);
        Row("6 name removed at a step: refused", tries, refused);
        Row("6 name removed at a step: new file has the gone file's mode", tries, oldMode);
    }
    // 7. An overlay whose lower layer is on this disk and upper one on a tmpfs: three saves of a file, and
    // the folders left after them.
    {
        const std::string o = base + "/ov", lower = o + "-lower", upper = o + "-upper";
        for (const std::string& f : {o, lower, upper})
            fs::create_directories(f);
        int left = 0, tries = 0;
        if (Run("mount -t tmpfs tmpfs " + upper) == 0) {
            fs::create_directories(upper + "/data");
            fs::create_directories(upper + "/work");
            if (Run("mount -t overlay overlay -o lowerdir=" + lower + ",upperdir=" + upper + "/data,workdir=" + upper +
                    "/work " + o) == 0) {
                for (; tries < 3; ++tries)
                    Replace(o + "/p.bmp", "save " + std::to_string(tries));
                left = Entries(o) - 1;
                Run("umount " + o);
            }
            Run("umount " + upper);
        }
        Row("7 overlay (ext4 below, tmpfs above): folders after 3 saves", tries, left);
    }
    // 8. A kill at each system call of a save, then one more save by the same account, on ramfs (1002),
    // exfat mounted uid=1002 (saved to by 1001) and the overlay: kill points after which something is left
    // beside the picture, or the picture is neither the old one nor the new one.
    {
        struct AMount {
            const char* name;
            uid_t saver;
            std::vector<std::string> mount, unmount;
        };
        const std::string m = base + "/m", img = base + "/m.img", lower = base + "/m-lower", upper = base + "/m-upper";
        for (const std::string& f : {m, lower, upper})
            fs::create_directories(f);
        const AMount mounts[] = {
            {"ramfs", 1002, {"mount -t ramfs ramfs " + m}, {"umount " + m}},
            {"exfat", 1001,
             {"truncate -s 64M " + img, "mkfs.exfat " + img,
              "mount -t exfat-fuse -o loop,uid=1002,gid=1002,umask=0 " + img + " " + m},
             {"umount " + m, "rm -f " + img}},
            {"overlay", 1002,
             {"mount -t tmpfs tmpfs " + upper, "mkdir " + upper + "/data " + upper + "/work",
              "mount -t overlay overlay -o lowerdir=" + lower + ",upperdir=" + upper + "/data,workdir=" + upper + "/work " + m},
             {"umount " + m, "umount " + upper}},
        };
        for (const AMount& at : mounts) {
            bool mounted = true;
            for (const std::string& cmd : at.mount)
                mounted = mounted && Run(cmd) == 0;
            int wrong = 0, tries = 0;
            const std::string f = m + "/b", target = f + "/p.bmp";
            fs::create_directories(f);
            if (mounted && (chown(f.c_str(), at.saver, at.saver) == 0 || std::string(at.name) == "exfat")) {
                const auto save = [&](const std::string& text) {
                    UseOwnState();
                    return Replace(target, text) ? 0 : 1;
                };
                As(at.saver, [&] { return save("old"); });
                for (int call = 1; call < 400; ++call) {
                    const replaced::AKill kill = replaced::KilledAtCall(at.saver, call, [&] { return save("new"); });
                    if (!kill.killed)
                        break;
                    ++tries;
                    const std::string after = Text(target);
                    As(at.saver, [&] { return save("old"); });
                    const bool bad = (after != "old" && after != "new") || Text(target) != "old" || Entries(f) != 1;
                    wrong += bad;
                    if (bad) { // the next kill starts from one file again
                        for (const auto& e : fs::directory_iterator(f))
                            if (e.path().filename() != "p.bmp")
                                fs::remove_all(e.path());
                    }
                }
            }
            for (const std::string& cmd : at.unmount)
                Run(cmd);
            Row((std::string("8 killed at each call, next save: left or wrong, ") + at.name).c_str(), tries, wrong);
        }
    }
    // 8b. The same on an overlay whose picture lies in its lower layer (on this disk), mounted afresh for each
    // kill: the save's rename copies the file up, and the upper layer numbers it anew.
    {
        const std::string m = base + "/lm", lower = base + "/lm-lower", upper = base + "/lm-upper";
        for (const std::string& f : {m, lower, upper})
            fs::create_directories(f);
        Put(lower + "/p.bmp", "old");
        if (chown(lower.c_str(), 1002, 1002) != 0 || chown((lower + "/p.bmp").c_str(), 1002, 1002) != 0)
            return 1;
        int wrong = 0, tries = 0;
        for (int call = 1; call < 400; ++call) {
            if (Run("mount -t tmpfs tmpfs " + upper) != 0 || Run("mkdir " + upper + "/data " + upper + "/work") != 0 ||
                Run("chown 1002:1002 " + upper + "/data") != 0 ||
                Run("mount -t overlay overlay -o lowerdir=" + lower + ",upperdir=" + upper + "/data,workdir=" + upper +
                    "/work " + m) != 0)
                break;
            const std::string target = m + "/p.bmp";
            const auto save = [&](const std::string& text) {
                UseOwnState();
                return Replace(target, text) ? 0 : 1;
            };
            const replaced::AKill kill = replaced::KilledAtCall(1002, call, [&] { return save("new"); });
            const std::string after = Text(target);
            As(1002, [&] { return save("next"); });
            const bool bad = (after != "old" && after != "new") || Text(target) != "next" || Entries(m) != 1;
            Run("umount " + m);
            Run("umount " + upper);
            if (!kill.killed)
                break;
            ++tries;
            wrong += bad;
        }
        Row("8 killed at each call, next save: left or wrong, overlay's lower", tries, wrong);
    }
    // 9. A file put as "file" in a killed save's folder that gets a number the save listed (ext4 gives a
    // freed number again): removed by the next save.
    {
        int wrong = 0, tries = 0;
        for (int i = 0; i < 3; ++i) {
            fs::remove_all(d);
            fs::create_directories(d);
            Put(p, "old");
            SaveKilledAt(AStep::Replaced, p);
            std::string inside;
            for (const auto& e : fs::directory_iterator(d))
                if (e.is_directory())
                    inside = (e.path() / "file").string();
            struct stat st {};
            if (inside.empty() || stat(inside.c_str(), &st) != 0)
                continue;
            const ino_t listed = st.st_ino;
            unlink(inside.c_str());
            Put(inside, "own");
            if (stat(inside.c_str(), &st) != 0 || st.st_ino != listed)
                continue; // the number was not given again: not a try
            ++tries;
            Replace(p, "next");
            wrong += !AnyHolds(d, "own");
        }
        Row("9 file given a listed number in a killed save's folder: lost", tries, wrong);
    }
    // 10. Another account's file put at the name during 1002's save, which is killed as it would put it
    // back; then 1002's next save: the file not beside the target, where its owner reaches it.
    {
        int wrong = 0, tries = 0;
        for (int i = 0; i < 4; ++i, ++tries) {
            fs::remove_all(d);
            fs::create_directories(d);
            chmod(d.c_str(), 0777);
            Put(p, "old");
            Put(other, "theirs");
            if (chown(p.c_str(), 1002, 1002) != 0 || chmod(p.c_str(), 0640) != 0 || chown(other.c_str(), 1001, 1001) != 0 ||
                chmod(other.c_str(), 0644) != 0)
                return 1;
            As(1002, [&] {
                UseOwnState();
                AFileReplacement::UseUnnamedTemporaries(i % 2 == 0);
                SaveKilledBeforeTheExchangeBack(p);
                return 0;
            });
            As(1002, [&] {
                UseOwnState();
                return Replace(p, "next") ? 0 : 1;
            });
            wrong += !BesideHolds(d, "theirs");
        }
        Row("10 other account's file, saver killed at the swap back: kept", tries, wrong);
    }
    // 11. root saves on ramfs (which keeps no marks: a save keeps a record) with 1002's home as HOME, in
    // which nothing, .local, or .local/state/glimmerpress is there: anything root made in that home.
    {
        const std::string r = base + "/ram-home", home = base + "/home";
        fs::create_directories(r);
        int wrong = 0, tries = 0;
        if (Run("mount -t ramfs ramfs " + r) == 0) {
            for (const char* present : {"", "/.local", "/.local/state/glimmerpress"}) {
                ++tries;
                fs::remove_all(home);
                fs::create_directories(home + present);
                for (std::string f = home + present;; f = fs::path(f).parent_path().string()) {
                    if (chown(f.c_str(), 1002, 1002) != 0)
                        return 1;
                    if (f == home)
                        break;
                }
                const auto before = std::distance(fs::recursive_directory_iterator(home), {});
                Put(r + "/p", "old");
                Child([&] {
                    unsetenv("XDG_STATE_HOME");
                    setenv("HOME", home.c_str(), 1);
                    return Replace(r + "/p", "new") ? 0 : 1;
                });
                wrong += std::distance(fs::recursive_directory_iterator(home), {}) != before;
            }
            Run("umount " + r);
            fs::remove_all(home);
        }
        Row("11 root with 1002's HOME, ramfs: folders made in that home", tries, wrong);
    }
    // 12. ramfs: a save killed with its folder recorded, whose folder then goes by hand / with the
    // picture's folder; another picture's save there: the record left in the state folder.
    {
        const std::string r = base + "/ram-records", records = states + "/0/glimmerpress/saves";
        fs::create_directories(r);
        int wrong = 0, tries = 0;
        if (Run("mount -t ramfs ramfs " + r) == 0) {
            for (int i = 0; i < 4; ++i, ++tries) {
                const std::string sub = r + "/sub", picture = sub + "/p";
                fs::remove_all(records);
                fs::create_directories(sub);
                Put(picture, "old");
                AFileReplacement::UseUnnamedTemporaries(i % 2 == 0);
                SaveKilledAt(AStep::Named, picture);
                if (i < 2) {
                    for (const auto& e : fs::directory_iterator(sub))
                        if (e.is_directory())
                            fs::remove_all(e.path());
                } else {
                    fs::remove_all(sub);
                }
                Put(r + "/q", "old");
                Replace(r + "/q", "new");
                std::error_code none;
                wrong += std::distance(fs::directory_iterator(records, none), {}) != 0;
                fs::remove_all(records);
                fs::remove_all(sub);
            }
            Run("umount " + r);
        }
        Row("12 ramfs: record whose folder went, after another save: left", tries, wrong);
    }
    fs::remove_all(base);
    return 0;
}
