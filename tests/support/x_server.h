// An X server of a test's own (Xvfb), ended with it, and optionally a window manager (openbox) on it.
// The display number is drawn from a range far from the usual ones, since servers of other users of this
// machine may share /tmp; a number in use makes the server end at once, and another is tried.
#pragma once

#include "platform/win32/process_support.h"
#include "support/wait_until.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

class AXServer {
public:
    explicit AXServer(const std::string& screen = "1280x1024x24")
    {
        const std::string xvfb = FindProgram("Xvfb");
        for (int attempt = 0; attempt < 5 && !xvfb.empty() && display_.empty(); ++attempt)
            Start(xvfb, screen, 2000 + static_cast<int>((getpid() * 7919L + attempt * 104729L) % 8000));
    }
    ~AXServer()
    {
        if (manager_ > 0)
            End(manager_, {manager_});
        // The server keeps no lock file: its number is told.
        if (server_ > 0)
            End(server_, {server_}, {{std::atoi(display_.c_str() + 1), server_}});
    }
    AXServer(const AXServer&) = delete;
    AXServer& operator=(const AXServer&) = delete;

    // ":n", or empty when no server could start.
    const std::string& Display() const { return display_; }

    // Starts openbox on the display; false when there is none or it could not start. The manager takes
    // the screen a moment later: the caller waits for its announcement.
    bool StartWindowManager()
    {
        const std::string openbox = FindProgram("openbox");
        if (display_.empty() || openbox.empty())
            return false;
        manager_ = testproc::Start({openbox, "--sm-disable"}, {{"DISPLAY", display_}}, quiet);
        return manager_ > 0;
    }

    // The display number an X server holds, and the server's process.
    struct AHeldNumber {
        int number;
        pid_t pid;
    };
    // Ends a process, or every process of a group (a negative `target`), as a desktop ends: each is asked to
    // end and has its time to clean up (not only the first, which may end before an X server it started has
    // removed its files), then is killed; the `children` are reaped. The lock files and sockets that X
    // servers among them left go too: those of the numbers their lock files name and of the `servers` named
    // (a server told to write its number where the caller reads it keeps no lock file), while the lock still
    // names the server that held the number, or, without a lock, while no server answers on the socket:
    // another server may have taken the number meanwhile, and what that one holds stays.
    static void End(pid_t target, const std::vector<pid_t>& children, std::vector<AHeldNumber> servers = {})
    {
        const std::vector<AHeldNumber> locked = HeldBy(target);
        servers.insert(servers.end(), locked.begin(), locked.end());
        kill(target, SIGTERM);
        int status = 0;
        WaitUntil(
            [&] {
                for (pid_t child : children)
                    waitpid(child, &status, WNOHANG);
                return kill(target, 0) != 0;
            },
            5000);
        kill(target, SIGKILL);
        for (pid_t child : children)
            waitpid(child, &status, 0);
        for (const AHeldNumber& server : servers) {
            const pid_t holder = LockHolder(server.number);
            if (holder == server.pid || (holder == 0 && !Answers(server.number))) {
                // The socket first: once the lock is gone another server may take the number.
                unlink(Socket(server.number).c_str());
                if (holder)
                    unlink(LockFile(server.number).c_str());
            }
        }
    }

    // The lock file and socket of an X server's display number, and the process the lock names (0 without
    // one).
    static std::string LockFile(int number) { return "/tmp/.X" + std::to_string(number) + "-lock"; }
    static std::string Socket(int number) { return "/tmp/.X11-unix/X" + std::to_string(number); }
    static pid_t LockHolder(int number)
    {
        std::ifstream in(LockFile(number));
        pid_t holder = 0;
        return (in >> holder) && holder > 0 ? holder : 0;
    }

    static std::string FindProgram(const char* name)
    {
        for (const char* dir : {"/usr/bin", "/usr/local/bin", "/bin"})
            if (access((std::string(dir) + "/" + name).c_str(), X_OK) == 0)
                return std::string(dir) + "/" + name;
        return {};
    }

private:
    // The display numbers that the process, or processes of the group, hold (by their lock files), with the
    // process that holds each.
    static std::vector<AHeldNumber> HeldBy(pid_t target)
    {
        std::vector<AHeldNumber> held;
        std::error_code failed;
        for (const auto& entry : std::filesystem::directory_iterator("/tmp", failed)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind(".X", 0) != 0 || name.size() < 8 || name.substr(name.size() - 5) != "-lock")
                continue;
            const int number = std::atoi(name.c_str() + 2);
            const pid_t holder = LockHolder(number);
            if (holder > 0 && (target > 0 ? holder == target : getpgid(holder) == -target))
                held.push_back({number, holder});
        }
        return held;
    }

    // Whether a server takes connections on the number's socket.
    static bool Answers(int number)
    {
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string path = Socket(number);
        path.copy(address.sun_path, sizeof address.sun_path - 1);
        const bool answers = fd >= 0 && connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        if (fd >= 0)
            close(fd);
        return answers;
    }

    static void quiet(posix_spawn_file_actions_t& actions)
    {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    }

    void Start(const std::string& xvfb, const std::string& screen, int number)
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        server_ = testproc::Start({xvfb, ":" + std::to_string(number), "-displayfd", std::to_string(fds[1]),
                                   "-nolisten", "tcp", "-screen", "0", screen},
                                  {}, [](posix_spawn_file_actions_t& actions) {
                                      posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
                                  });
        close(fds[1]);
        // The server writes its display number once it takes clients; it ends without a word when it
        // cannot have the number.
        std::string written;
        char c = 0;
        while (server_ > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
            written += c;
        close(fds[0]);
        if (!written.empty()) {
            display_ = ":" + written;
        } else if (server_ > 0) {
            End(server_, {server_});
            server_ = -1;
        }
    }

    pid_t server_ = -1;
    pid_t manager_ = -1;
    std::string display_;
};
