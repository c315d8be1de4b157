// A desktop session of a test's own, as users run one: an X server (Xvfb) with an X window manager on it,
// or a Wayland compositor with its own X server for X programs (XWayland). Each runs in a process group of
// its own with a private session bus and runtime folder, and ends with the session.
#pragma once

#include "platform/win32/process_support.h"
#include "support/wait_until.h"
#include "support/x_server.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

// How a desktop is started. The command's words may hold {display}, {width}, {height}, {folder}, {name}
// (the session's own, for a compositor's socket), {session}
// (a script that writes the X display it is given and its key file into {folder}/display, then waits),
// {copy} (a copy of the first program named, without the file capabilities of the installed one) and
// {config} (a file that holds the recipe's config, its words replaced as the command's).
struct ADesktopRecipe {
    enum AKind {
        kOnXvfb,         // the command manages the Xvfb display it is given
        kSessionCommand, // the compositor runs {session} on its XWayland display
        // As kSessionCommand, the compositor showing its screen in a window on the Xvfb display it is given
        // and taking its mouse and keyboard from there: what is clicked and typed there reaches it as a
        // user's input.
        kNestedOnXvfb,
    };
    AKind kind;
    std::vector<std::string> command;
    // The programs the desktop needs, and the Debian package that has them (named when one is missing).
    std::vector<std::string> programs;
    std::string package;
    bool copied = false;
    std::string config = {};
};

class ADesktopSession {
public:
    ADesktopSession(const ADesktopRecipe& recipe, int width, int height)
    {
        char pattern[] = "/tmp/gp-session-XXXXXX";
        folder_ = mkdtemp(pattern);
        chmod(folder_.c_str(), 0700);
        for (const std::string& program : recipe.programs)
            if (AXServer::FindProgram(program.c_str()).empty()) {
                skip = program + " is missing (package " + recipe.package + "; scripts/install-deps installs it)";
                return;
            }
        if (recipe.kind != ADesktopRecipe::kSessionCommand) {
            // Below a compositor's window, a strip where the pointer can leave it (x11 compositors take the
            // pointer's place as it enters their window, and follow its moves from there).
            const int below = recipe.kind == ADesktopRecipe::kNestedOnXvfb ? kRoomBelow : 0;
            server_ = std::make_unique<AXServer>(std::to_string(width) + "x" + std::to_string(height + below) + "x24");
            input_ = server_->Display();
            if (input_.empty()) {
                skip = "Xvfb could not start (scripts/install-deps installs it)";
                return;
            }
            if (recipe.kind == ADesktopRecipe::kOnXvfb)
                display_ = input_;
        }
        if (recipe.kind != ADesktopRecipe::kOnXvfb) {
            // Where X servers keep their sockets, as every X server leaves it (a compositor refuses one it
            // made itself under the process's umask).
            mkdir("/tmp/.X11-unix", 01777);
            struct stat sockets {};
            if (stat("/tmp/.X11-unix", &sockets) == 0 && sockets.st_uid == getuid())
                chmod("/tmp/.X11-unix", 01777);
        }
        // No command: the X server alone, a manager to come later (StartManager).
        if (recipe.command.empty())
            return;
        std::ofstream(folder_ + "/session") << "#!/bin/sh\nprintf '%s\\n%s\\n' \"$DISPLAY\" \"$XAUTHORITY\" > " << folder_
                                            << "/display.new && mv " << folder_ << "/display.new " << folder_
                                            << "/display\nexec sleep 600\n";
        chmod((folder_ + "/session").c_str(), 0700);
        // Named as the installed one: a program may check its own name.
        const std::string copy = folder_ + "/" + recipe.programs.front();
        std::error_code copyFailed;
        if (recipe.copied)
            std::filesystem::copy_file(AXServer::FindProgram(recipe.programs.front().c_str()), copy, copyFailed);
        std::vector<std::string> words;
        // Desktops of this kind talk to their parts over a session bus.
        if (!AXServer::FindProgram("dbus-run-session").empty())
            words = {AXServer::FindProgram("dbus-run-session"), "--"};
        auto expand = [&](std::string word) {
            replace(word, "{display}", input_);
            replace(word, "{width}", std::to_string(width));
            replace(word, "{height}", std::to_string(height));
            replace(word, "{folder}", folder_);
            replace(word, "{session}", folder_ + "/session");
            replace(word, "{copy}", copy);
            replace(word, "{config}", folder_ + "/config");
            replace(word, "{name}", std::filesystem::path(folder_).filename().string());
            return word;
        };
        std::ofstream(folder_ + "/config") << expand(recipe.config);
        for (const std::string& word : recipe.command)
            words.push_back(expand(word));
        if (words.front().front() != '/')
            words.front() = AXServer::FindProgram(words.front().c_str());
        std::map<std::string, std::string> variables{{"XDG_RUNTIME_DIR", folder_}, {"HOME", folder_}};
        if (!input_.empty())
            variables["DISPLAY"] = input_;
        group_ = start(words, variables, folder_ + "/output");
        if (group_ <= 0) {
            skip = recipe.command.front() + " could not start";
            return;
        }
        if (recipe.kind != ADesktopRecipe::kOnXvfb)
            waitForDisplay();
        if (display_.empty())
            skip = recipe.command.front() + " did not start its X server (see " + folder_ + "/output)";
    }
    ~ADesktopSession()
    {
        // The desktop cleans up after itself when asked to end; whatever is left of it then goes, the
        // lock files and sockets of its X servers with it.
        if (group_ > 0) {
            std::vector<pid_t> children = later_;
            children.push_back(group_);
            AXServer::End(-group_, children);
        }
        server_.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    ADesktopSession(const ADesktopSession&) = delete;
    ADesktopSession& operator=(const ADesktopSession&) = delete;

    // ":n" of the X server the session's programs use, and the file of the key it asks them for (empty
    // where it asks for none).
    const std::string& Display() const { return display_; }
    // ":n" of the X server where the user's mouse and keyboard are: the session's own, or the one the
    // compositor takes them from.
    const std::string& InputDisplay() const { return input_.empty() ? display_ : input_; }
    const std::string& Authority() const { return authority_; }
    const std::string& Folder() const { return folder_; }
    // What the desktop said on its way (for a failure's message).
    std::string Output() const
    {
        std::ifstream in(folder_ + "/output");
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    // Starts the manager of a recipe of kind kOnXvfb (its words as they are) on the session's X server while
    // the session runs: one that comes after the programs, or one that replaces the running one. It ends
    // with the session. False where it could not start.
    bool StartManager(const ADesktopRecipe& recipe)
    {
        std::vector<std::string> words;
        if (!AXServer::FindProgram("dbus-run-session").empty())
            words = {AXServer::FindProgram("dbus-run-session"), "--"};
        words.insert(words.end(), recipe.command.begin(), recipe.command.end());
        if (words.front().front() != '/')
            words.front() = AXServer::FindProgram(words.front().c_str());
        const pid_t pid = start(words, {{"XDG_RUNTIME_DIR", folder_}, {"HOME", folder_}, {"DISPLAY", input_}},
                                folder_ + "/output", std::max(group_, pid_t(0)));
        if (pid <= 0)
            return false;
        if (group_ <= 0)
            group_ = pid;
        else
            later_.push_back(pid);
        return true;
    }
    // Why the session could not be had; empty when it runs.
    std::string skip;
    static constexpr int kRoomBelow = 16;

private:
    static void replace(std::string& word, const std::string& from, const std::string& to)
    {
        for (size_t at = word.find(from); at != std::string::npos; at = word.find(from, at + to.size()))
            word.replace(at, from.size(), to);
    }

    // In a group of its own, or in the session's (`group`), where a later start adds to the output.
    static pid_t start(const std::vector<std::string>& arguments, const std::map<std::string, std::string>& variables,
                       const std::string& output, pid_t group = 0)
    {
        return testproc::Start(
            arguments, variables,
            [&](posix_spawn_file_actions_t& actions) {
                posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
                posix_spawn_file_actions_addopen(&actions, 1, output.c_str(),
                                                 O_WRONLY | O_CREAT | (group ? O_APPEND : O_TRUNC), 0600);
                posix_spawn_file_actions_adddup2(&actions, 1, 2);
            },
            // A desktop of the test's own: nothing of the one the test may run in.
            {"WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "DISPLAY"},
            [group](posix_spawnattr_t& attributes) {
                // A group of its own, so that the session's end reaches every process it started.
                posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
                posix_spawnattr_setpgroup(&attributes, group);
            });
    }

    void waitForDisplay()
    {
        // A compositor takes some seconds to start on a busy machine; one that ends has given up.
        WaitUntil(
            [&] {
                std::ifstream in(folder_ + "/display");
                if (in) {
                    std::getline(in, display_);
                    std::getline(in, authority_);
                    return true;
                }
                return waitpid(group_, nullptr, WNOHANG) != 0;
            },
            90000);
    }

    std::string folder_;
    std::unique_ptr<AXServer> server_;
    std::string display_;
    // The Xvfb display the desktop runs on (empty for a compositor on its own).
    std::string input_;
    std::string authority_;
    pid_t group_ = -1;
    // The managers started later (StartManager), in the group.
    std::vector<pid_t> later_;
};
