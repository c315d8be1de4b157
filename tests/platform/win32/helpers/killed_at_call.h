// A save killed at any one of its system calls: the body runs in a child process, traced, that is killed
// as it enters its n-th system call after it is ready, so that a test can try a kill at every call in
// turn. Only root (or a process that may trace its children) can run it; the child may take another
// account's identity first.
#pragma once

#include <cerrno>
#include <csignal>
#include <functional>

#include <grp.h>
#include <sys/ptrace.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace replaced {

// The outcome of KilledAtCall: killed at the call asked, or ended by itself before it with `status`.
struct AKill {
    bool killed = false;
    int status = -1; // the body's result; 99 when the identity or the trace could not be taken
};

// Runs body in a child process as the user `uid` (its group of the same number; as this process when it is
// this process's user) and kills it as it enters its `call`-th system call (1 the first).
inline AKill KilledAtCall(uid_t uid, int call, const std::function<int()>& body)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0)
            ::_exit(99);
        if (uid != ::geteuid()) {
            const gid_t gid = static_cast<gid_t>(uid);
            if (::setgroups(0, nullptr) != 0 || ::setresgid(gid, gid, gid) != 0 || ::setresuid(uid, uid, uid) != 0)
                ::_exit(99);
        }
        ::raise(SIGSTOP); // the calls are counted from here
        ::_exit(body());
    }
    AKill kill;
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid)
        return kill;
    if (!WIFSTOPPED(status)) {
        kill.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return kill;
    }
    ::ptrace(PTRACE_SETOPTIONS, pid, nullptr, reinterpret_cast<void*>(PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL));
    int entered = 0, signal = 0;
    bool inCall = false;
    for (;;) {
        if (::ptrace(PTRACE_SYSCALL, pid, nullptr, reinterpret_cast<void*>(static_cast<long>(signal))) != 0)
            break;
        signal = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        if (WIFEXITED(status) || WIFSIGNALED(status)) {
            kill.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            return kill;
        }
        if (WSTOPSIG(status) == (SIGTRAP | 0x80)) {
            inCall = !inCall;
            if (inCall && ++entered == call)
                break;
        } else if (WSTOPSIG(status) != SIGSTOP && WSTOPSIG(status) != SIGTRAP) {
            signal = WSTOPSIG(status);
        }
    }
    ::kill(pid, SIGKILL);
    while (::waitpid(pid, &status, 0) != pid && errno == EINTR) {
    }
    kill.killed = true;
    return kill;
}

} // namespace replaced
