// Running part of a test in a child process: for limits that must not touch the test program itself
// (a small file-size limit, a memory limit) and for file permissions that root would pass over.
#pragma once

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <thread>

#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs body in a forked child, which ends with body's result as its exit status without running any
// destructor of the test program. The result: that status, or -1 when the child did not exit normally.
// A child that has not ended within timeoutMs is killed and counts as not having exited normally.
inline int RunInChild(const std::function<int()>& body, int timeoutMs = -1)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        int code = 1;
        try {
            code = body();
        } catch (...) {
        }
        ::_exit(code);
    }
    if (pid < 0)
        return -1;
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const pid_t ended = ::waitpid(pid, &status, timeoutMs < 0 ? 0 : WNOHANG);
        if (ended == pid)
            break;
        if (ended < 0 && errno != EINTR)
            return -1;
        if (ended == 0 && std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            return -1;
        }
        if (ended == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The address space this process maps now (0 when it cannot be read).
inline std::size_t MappedBytes()
{
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    unsigned long pages = 0;
    if (statm) {
        if (std::fscanf(statm, "%lu", &pages) != 1)
            pages = 0;
        std::fclose(statm);
    }
    return pages * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

// Limits this process's address space to what it maps now plus extra bytes (RLIMIT_AS). Meant for a
// child process; false when the size cannot be read or the limit not set.
inline bool LimitAddressSpace(std::size_t extra)
{
    const std::size_t mapped = MappedBytes();
    if (mapped == 0)
        return false;
    const rlimit limit{static_cast<rlim_t>(mapped + extra), static_cast<rlim_t>(mapped + extra)};
    return ::setrlimit(RLIMIT_AS, &limit) == 0;
}

// The sanitizers reserve terabytes of address space for their shadow memory: no address-space limit
// can hold them.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kUnderAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kUnderAddressSanitizer = true;
#else
inline constexpr bool kUnderAddressSanitizer = false;
#endif
#else
inline constexpr bool kUnderAddressSanitizer = false;
#endif

// Makes file permissions count for this process also when it runs as root, by giving up the
// capabilities that pass over them. Meant for a child process; false when they cannot be dropped.
inline bool HonourFilePermissions()
{
    if (::geteuid() != 0)
        return true;
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    if (::syscall(SYS_capget, &header, data) != 0)
        return false;
    data[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
    return ::syscall(SYS_capset, &header, data) == 0;
}
