// Helpers for tests that run other processes: a private runtime folder per test, starting a helper
// program, waiting for its ready file and ending it. Every wait is bounded.
#pragma once

#include "support/program_temp_dir.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <spawn.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace testproc {

// The runtime folder of the whole test program. A process keeps its message socket and its window
// handles for its life, so every test of one program (and every process it starts) shares one folder.
inline const std::string& ProgramRuntimeFolder()
{
    static const std::string dir = ProgramTempDir("gp-ipc-run") + "/run";
    return dir;
}

// A fresh folder for the test's own files; the runtime folder is the program's, and the processes the
// test starts inherit it.
class RuntimeFolder {
public:
    RuntimeFolder()
    {
        char pattern[] = "/tmp/gp-ipc-test-XXXXXX";
        root = mkdtemp(pattern);
        dir = ProgramRuntimeFolder();
        setenv("GLIMMERPRESS_RUNTIME_DIR", dir.c_str(), 1);
    }
    ~RuntimeFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    std::string File(const std::string& name) const { return root + "/" + name; }

    std::string root;
    std::string dir;
};

// Starts the program arguments[0] with this process's environment, less the variables named in dropped, the
// given variables set over it; setup, when given, adds file actions (output files, a working folder), and
// attributes sets the spawn's attributes (a process group). The process id, or -1.
inline pid_t Start(const std::vector<std::string>& arguments, const std::map<std::string, std::string>& variables = {},
                   const std::function<void(posix_spawn_file_actions_t&)>& setup = {},
                   const std::vector<std::string>& dropped = {},
                   const std::function<void(posix_spawnattr_t&)>& attributes = {})
{
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        if (!variables.count(name) && std::find(dropped.begin(), dropped.end(), name) == dropped.end())
            environment.push_back(entry);
    }
    for (const auto& [name, value] : variables)
        environment.push_back(name + "=" + value);
    std::vector<char*> argv;
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (setup)
        setup(actions);
    posix_spawnattr_t spawnAttributes;
    posix_spawnattr_init(&spawnAttributes);
    if (attributes)
        attributes(spawnAttributes);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, &spawnAttributes, argv.data(), envp.data()) != 0)
        pid = -1;
    posix_spawnattr_destroy(&spawnAttributes);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Waits up to ten seconds for a file to appear and returns its text ("" on time-out).
inline std::string WaitForFile(const std::string& path, int milliseconds = 10000)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < deadline) {
        std::ifstream in(path);
        if (in) {
            std::stringstream text;
            text << in.rdbuf();
            return text.str();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return {};
}

// Waits up to the time for the process to end; its exit status, or -1 when it had to be killed.
inline int WaitForExit(pid_t pid, int milliseconds = 10000)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    int status = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
}

inline void Kill(pid_t pid)
{
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
}

// Ends the process when the test leaves, however it leaves.
class Child {
public:
    explicit Child(const std::vector<std::string>& arguments, const std::map<std::string, std::string>& variables = {})
        : pid(Start(arguments, variables))
    {
    }
    ~Child()
    {
        if (pid > 0)
            Kill(pid);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    void KillNow()
    {
        Kill(pid);
        pid = -1;
    }
    int Wait(int milliseconds = 10000)
    {
        int status = WaitForExit(pid, milliseconds);
        pid = -1;
        return status;
    }
    pid_t pid;
};

} // namespace testproc
