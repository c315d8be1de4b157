// File systems of other kinds, mounted for a test in a folder of its own and unmounted (their image
// removed) when the object ends, also when the test fails: tmpfs; ramfs, which keeps no extended
// attributes; ext2 on a loop image; exfat through FUSE, mounted for one owner with a mode that lets every
// user write, as a desktop mounts a stick; bindfs, a FUSE file system without unnamed files or the
// exchanging rename, over a folder of the machine's; an overlay whose lower layer is a folder beside it (on
// the file system of `base`) and whose upper layer lies on a tmpfs of its own, as a live system's, where
// folders and files report different devices. Only root mounts; where a mount cannot be made the object
// says why, for the test to skip.
#pragma once

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

enum class AFsKind { tmpfs, ramfs, ext2, exfat, bindfs, overlay };

class AMountedFs {
public:
    // Mounts a file system of `kind` in a new folder under `base` (which must be reachable by the users
    // that the test acts as).
    AMountedFs(AFsKind kind, const std::string& base) : name_(Name(kind))
    {
        namespace fs = std::filesystem;
        path_ = base + "/" + name_;
        image_ = base + "/" + name_ + ".img";
        source_ = base + "/" + name_ + ".source";
        if (::geteuid() != 0) {
            why_ = "only root mounts file systems";
            return;
        }
        std::error_code ec;
        fs::create_directories(path_, ec);
        std::vector<std::string> mount;
        switch (kind) {
        case AFsKind::tmpfs:
        case AFsKind::ramfs:
            mount = {"mount", "-t", name_, name_, path_};
            break;
        case AFsKind::ext2:
            if (!MakeImage("mkfs.ext2", {"-q", "-F"}))
                return;
            mount = {"mount", "-o", "loop", image_, path_};
            break;
        case AFsKind::exfat:
            if (!MakeImage("mkfs.exfat", {}))
                return;
            mount = {"mount", "-t", "exfat-fuse", "-o", "loop,uid=1002,gid=1002,umask=0", image_, path_};
            break;
        case AFsKind::bindfs:
            fs::create_directories(source_, ec);
            ::chmod(source_.c_str(), 0755);
            mount = {"bindfs", source_, path_};
            break;
        case AFsKind::overlay:
            fs::create_directories(source_ + "/lower", ec);
            fs::create_directories(source_ + "/upper", ec);
            if (Run({"mount", "-t", "tmpfs", "tmpfs", source_ + "/upper"}) != 0) {
                why_ = "could not mount the overlay's upper tmpfs";
                return;
            }
            upperMounted_ = true;
            fs::create_directories(source_ + "/upper/data", ec);
            fs::create_directories(source_ + "/upper/work", ec);
            mount = {"mount", "-t", "overlay", "overlay", "-o",
                     "lowerdir=" + source_ + "/lower,upperdir=" + source_ + "/upper/data,workdir=" + source_ + "/upper/work",
                     path_};
            break;
        }
        if (Run(mount) != 0) {
            why_ = "could not mount " + name_ + " (" + mount[0] + " failed or is not installed)";
            return;
        }
        mounted_ = true;
        ::chmod(path_.c_str(), 0755);
    }
    ~AMountedFs()
    {
        if (mounted_ && Run({"umount", path_}) != 0)
            Run({"umount", "-l", path_});
        if (upperMounted_ && Run({"umount", source_ + "/upper"}) != 0)
            Run({"umount", "-l", source_ + "/upper"});
        std::error_code ec;
        std::filesystem::remove(path_, ec);
        std::filesystem::remove(image_, ec);
        std::filesystem::remove_all(source_, ec);
    }
    AMountedFs(const AMountedFs&) = delete;
    AMountedFs& operator=(const AMountedFs&) = delete;

    // Why it is not mounted; empty when it is.
    const std::string& Unavailable() const { return why_; }
    const std::string& Path() const { return path_; }

    static std::string Name(AFsKind kind)
    {
        switch (kind) {
        case AFsKind::tmpfs: return "tmpfs";
        case AFsKind::ramfs: return "ramfs";
        case AFsKind::ext2: return "ext2";
        case AFsKind::exfat: return "exfat";
        case AFsKind::bindfs: return "bindfs";
        case AFsKind::overlay: return "overlay";
        }
        return "";
    }

private:
    // Runs a command quietly; its exit status (127 when it could not run).
    static int Run(const std::vector<std::string>& args)
    {
        const pid_t pid = ::fork();
        if (pid == 0) {
            const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
            ::dup2(null, 1);
            ::dup2(null, 2);
            std::vector<char*> argv;
            for (const std::string& a : args)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execvp(argv[0], argv.data());
            ::_exit(127);
        }
        int status = 0;
        while (pid > 0 && ::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        return pid > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : 127;
    }

    bool MakeImage(const std::string& mkfs, std::vector<std::string> options)
    {
        const int fd = ::open(image_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        const bool sized = fd >= 0 && ::ftruncate(fd, 64 << 20) == 0;
        if (fd >= 0)
            ::close(fd);
        options.insert(options.begin(), mkfs);
        options.push_back(image_);
        if (!sized || Run(options) != 0) {
            why_ = "could not make the image (" + mkfs + " failed or is not installed)";
            return false;
        }
        return true;
    }

    std::string name_, path_, image_, source_, why_;
    bool mounted_ = false;
    bool upperMounted_ = false;
};
