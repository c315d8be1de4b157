// An X server of a test's own (Xvfb), ended with it, and optionally a window manager (openbox) on it.
// The display number is drawn from a range far from the usual ones, since servers of other users of this
// machine may share /tmp; a number in use makes the server end at once, and another is tried.
#pragma once

#include "platform/win32/process_support.h"

#include <fcntl.h>
#include <string>
#include <unistd.h>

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
        Stop(manager_);
        Stop(server_);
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

    static std::string FindProgram(const char* name)
    {
        for (const char* dir : {"/usr/bin", "/usr/local/bin", "/bin"})
            if (access((std::string(dir) + "/" + name).c_str(), X_OK) == 0)
                return std::string(dir) + "/" + name;
        return {};
    }

private:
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
        if (written.empty())
            Stop(server_);
        else
            display_ = ":" + written;
    }
    static void Stop(pid_t& pid)
    {
        if (pid > 0)
            testproc::Kill(pid);
        pid = -1;
    }

    pid_t server_ = -1;
    pid_t manager_ = -1;
    std::string display_;
};
